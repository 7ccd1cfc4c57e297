// Kind tables: every row of every target, the default-kind vectors, the type a kind gives, the
// kind check with its messages, the default kind of each type family and the named CHARACTER kinds.
#include "msgtrace.h"

#include "driver/driver.h"
#include "statements/statements.h"
#include "symbols/symbols.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Compares kind tables and kind lookups with expected values, using the vendor bit in vendorset to
// pick the target before a lookup. The fixture puts back the global state that the lookups depend
// on, since the tests change it freely, some of them once per case. Table checks walk the rows in
// order up to a row of kind 0, while the other tests call the lookup functions with good, missing
// and out-of-range kinds. Where messages matter, the list is cleared before each call so that a
// count belongs to that call alone.
struct Kinds : ::testing::Test {
  void SetUp() override
  {
    vendorset = 8;
    // An installed vector takes precedence over vendorset in dfltkind, and DefaultKindOfEachFamily
    // leaves one installed, so it has to be removed before the next test.
    dfltkindvec_p = nullptr;
    // TypeOfAKind expects these two types for TK_DOUBLE with kind 3 and TK_DBLECOMPLEX with kind
    // 99, although no table has a row for either pair.
    default_types[TK_DOUBLE] = DT_R8;
    default_types[TK_DBLECOMPLEX] = DT_C16;
    clearmsgs();
  }
  void TearDown() override { vendorset = 8; }
};

// One expected row, compared field by field with a kindrow. Here code is a DT_ type, unlike the
// code of tablecase, which is a TK_ statement code. The list needs no closing row of kind 0, as
// its size gives the end.
struct row {
  uint32_t kind;
  long double range;
  double precision;
  int code;
};

struct tablecase {
  const char *target;
  int vendor;
  int code; // type-statement code
  std::vector<row> rows;
};

// This is 2^63 - 1, which needs 63 significant bits. A plain double would round it to 2^63, hence
// the long double suffix and field.
constexpr long double I8MAX = 9223372036854775807.0L;
constexpr long double R8MAX = 1.797693134862315E308L;

// The expected tables, written from the target descriptions.
const std::vector<tablecase> &tablecases()
{
  // Built once, at the first call. The rows of a case are matched by position, so they must stand
  // in the order of the real table.
  static const std::vector<tablecase> cases = {
    {"default", 8, TK_CHARACTER, {{1, 0, 0, DT_CHAR}, {2, 0, 0, DT_CHAR2}}},
    {"cray", 4, TK_CHARACTER, {{1, 0, 0, DT_CHAR}, {2, 0, 0, DT_CHAR2}}},
    {"default", 8, TK_LOGICAL, {{1, 0, 0, DT_L1}, {2, 0, 0, DT_L2}, {4, 0, 0, DT_L4}, {8, 0, 0, DT_L8}}},
    {"sgi", 16, TK_LOGICAL, {{1, 0, 0, DT_L1}, {2, 0, 0, DT_L2}, {4, 0, 0, DT_L4}, {8, 0, 0, DT_L8}}},
    {"cvf", 64, TK_LOGICAL, {{1, 0, 0, DT_L1}, {2, 0, 0, DT_L2}, {4, 0, 0, DT_L4}, {8, 0, 0, DT_L8}}},
    {"cray", 4, TK_LOGICAL, {{1, 0, 0, DT_L8}, {2, 0, 0, DT_L8}, {4, 0, 0, DT_L8}, {8, 0, 0, DT_L8}}},
    {"sun", 2, TK_LOGICAL, {{1, 0, 0, DT_L4}, {2, 0, 0, DT_L4}, {4, 0, 0, DT_L4}, {8, 0, 0, DT_L8}}},
    {"lahey", 32, TK_LOGICAL, {{1, 0, 0, DT_L1}, {4, 0, 0, DT_L4}, {8, 0, 0, DT_L8}}},
    {"default", 8, TK_INTEGER,
     {{1, 127, 0, DT_I1}, {2, 32767, 0, DT_I2}, {4, 2147483647, 0, DT_I4}, {8, I8MAX, 0, DT_I8}}},
    {"lahey", 32, TK_INTEGER,
     {{1, 127, 0, DT_I1}, {2, 32767, 0, DT_I2}, {4, 2147483647, 0, DT_I4}, {8, I8MAX, 0, DT_I8}}},
    {"cray", 4, TK_INTEGER,
     {{1, 2147483647, 0, DT_I8}, {2, 2147483647, 0, DT_I8}, {4, 2147483647, 0, DT_I8},
      {6, 35184372090000.0L, 0, DT_I8}, {8, I8MAX, 0, DT_I8}}},
    {"sun", 2, TK_INTEGER,
     {{1, 2147483647, 0, DT_I4}, {2, 2147483647, 0, DT_I4}, {4, 2147483647, 0, DT_I4}, {8, I8MAX, 0, DT_I8}}},
    {"default", 8, TK_REAL,
     {{4, 3.40282347E38L, 8388608, DT_R4}, {8, R8MAX, 4.503599627E15, DT_R8}, {16, R8MAX, 5.192296859E33, DT_R16}}},
    {"cvf", 64, TK_REAL,
     {{4, 3.40282347E38L, 8388608, DT_R4}, {8, R8MAX, 4.503599627E15, DT_R8}, {16, 1, 3.402823669E38, DT_R16}}},
    {"sgi", 16, TK_REAL,
     {{4, 3.40282347E38L, 16777216, DT_R4}, {8, R8MAX, 9.007199255E15, DT_R8}, {16, R8MAX, 1.622592768E32, DT_R16}}},
    {"lahey", 32, TK_REAL,
     {{4, 3.40282347E38L, 16777216, DT_R4}, {8, R8MAX, 9.007199255E15, DT_R8}, {16, 1, 3.402823669E38, DT_R16}}},
    {"sun", 2, TK_REAL,
     {{4, 1.701411835E38L, 4294967296.0, DT_R4}, {8, 8.988465674E307L, 1.844674407E19, DT_R8},
      {16, 1, 3.402823669E38, DT_R16}}},
    {"cray", 4, TK_REAL,
     {{4, 1, 1.844674407E19, DT_R8}, {8, 1, 1.844674407E19, DT_R8}, {16, 1, 3.402823669E38, DT_R16}}},
    {"default", 8, TK_COMPLEX,
     {{4, 3.40282347E38L, 8388608, DT_C8}, {8, R8MAX, 4.503599627E15, DT_C16}, {16, 1, 3.402823669E38, DT_C32}}},
    {"cvf", 64, TK_COMPLEX,
     {{4, 3.40282347E38L, 8388608, DT_C8}, {8, R8MAX, 4.503599627E15, DT_C16}, {16, 1, 3.402823669E38, DT_C32}}},
    {"sgi", 16, TK_COMPLEX,
     {{4, 3.40282347E38L, 16777216, DT_C8}, {8, R8MAX, 9.007199255E15, DT_C16}, {16, R8MAX, 1.622592768E32, DT_C32}}},
    {"lahey", 32, TK_COMPLEX,
     {{4, 3.40282347E38L, 16777216, DT_C8}, {8, R8MAX, 9.007199255E15, DT_C16}, {16, 1, 3.402823669E38, DT_C32}}},
    {"sun", 2, TK_COMPLEX,
     {{4, 1.701411835E38L, 4294967296.0, DT_C8}, {8, 8.988465674E307L, 1.844674407E19, DT_C16},
      {16, 1, 3.402823669E38, DT_C32}}},
    {"cray", 4, TK_COMPLEX,
     {{4, 1, 1.844674407E19, DT_C16}, {8, 1, 1.844674407E19, DT_C16}, {16, 1, 3.402823669E38, DT_C32}}},
    {"default", 8, TK_DOUBLE, {{8, R8MAX, 4.503599627E15, DT_R8}}},
    {"cvf", 64, TK_DOUBLE, {{8, R8MAX, 4.503599627E15, DT_R8}}},
    {"sgi", 16, TK_DOUBLE, {{8, R8MAX, 9.007199255E15, DT_R8}}},
    {"lahey", 32, TK_DOUBLE, {{8, R8MAX, 9.007199255E15, DT_R8}}},
    {"sun", 2, TK_DOUBLE, {{8, 8.988465674E307L, 1.844674407E19, DT_R8}}},
    {"cray", 4, TK_DOUBLE, {{16, 1, 3.402823669E38, DT_R16}}},
  };
  return cases;
}

TEST_F(Kinds, EveryTableRowOfEveryTarget)
{
  for (const tablecase &c : tablecases()) {
    vendorset = c.vendor;
    const kindrow *t = kindtable(c.code);
    // Fatal, because the loop below reads through the pointer.
    ASSERT_NE(t, nullptr) << c.target << " code " << c.code;
    size_t n = 0;
    // The counter lives outside the loop so that the number of rows found can be compared
    // afterwards.
    for (; t[n].kind; n++) {
      // Stops before c.rows is indexed past its end when the real table is longer than expected.
      ASSERT_LT(n, c.rows.size()) << c.target << " code " << c.code << ": extra row of kind " << t[n].kind;
      const row &r = c.rows[n];
      std::string where = std::string(c.target) + " code " + std::to_string(c.code) + " kind " + std::to_string(r.kind);
      EXPECT_EQ(t[n].kind, r.kind) << where;
      // Exact comparison of floating values: a bound written with other digits or rounded to
      // another type than in the table fails here.
      EXPECT_EQ(t[n].range, r.range) << where;
      EXPECT_EQ(t[n].precision, r.precision) << where;
      EXPECT_EQ(t[n].code, r.code) << where;
    }
    // Catches a table that is too short: with 3 rows found and 4 expected the loop ends quietly at
    // 3.
    EXPECT_EQ(n, c.rows.size()) << c.target << " code " << c.code;
  }
}

TEST_F(Kinds, FirstVendorBitWinsAndOtherCodesHaveNoTable)
{
  // Each index is chosen so that only the winning table can give the answer: row 3 of INTEGER is
  // kind 6 on Cray, but kind 8 on the others.
  vendorset = 4 | 2 | 16;
  EXPECT_EQ(kindtable(TK_INTEGER)[3].kind, 6u); // Cray
  vendorset = 2 | 16 | 32;
  EXPECT_EQ(kindtable(TK_REAL)[0].range, 1.701411835E38L); // Sun
  // Lahey has no LOGICAL kind 2, so its row 1 is kind 4, where the table for bit 64 would show
  // kind 2.
  vendorset = 32 | 64;
  EXPECT_EQ(kindtable(TK_LOGICAL)[1].kind, 4u); // Lahey
  vendorset = 8;
  for (int code : {0, (int)TK_DBLECOMPLEX, (int)TK_BYTE, 9, 12, -1}) EXPECT_EQ(kindtable(code), nullptr) << code;
}

TEST_F(Kinds, DefaultKindVectors)
{
  // The two vectors differ in entries 3 to 7 only, and vendor 4 alone uses the first.
  const uint8_t cray[NTYPEKW] = {0, 1, 4, 6, 8, 8, 16, 16, 1}, other[NTYPEKW] = {0, 1, 4, 4, 4, 4, 8, 8, 1};
  for (int v : {8, 2, 16, 32, 64, 4}) {
    vendorset = v;
    const uint8_t *want = v == 4 ? cray : other;
    for (int i = 0; i < NTYPEKW; i++) EXPECT_EQ(dfltkinds()[i], want[i]) << "vendor " << v << " entry " << i;
  }
}

TEST_F(Kinds, TypeOfAKind)
{
  // A type of 0 means that the target has no such kind. Kind 260 is 256 + 4, so its low byte finds
  // kind 4, while -4 becomes 252 and finds nothing. Kind 0 must not match the row that ends the
  // table.
  struct c { int vendor, code, kind, type; };
  const c cases[] = {
    {8, TK_INTEGER, 6, 0},        {4, TK_INTEGER, 6, DT_I8},  {8, TK_INTEGER, 4, DT_I4},
    {8, TK_REAL, 16, DT_R16},     {4, TK_REAL, 16, DT_R16},   {2, TK_REAL, 16, DT_R16},
    {8, TK_REAL, 2, 0},           {8, TK_INTEGER, 0, 0},      {8, TK_INTEGER, -4, 0},
    {8, TK_INTEGER, 260, DT_I4},  // the kind is taken as a byte
    {8, TK_DOUBLE, 3, DT_R8},     {8, TK_DBLECOMPLEX, 99, DT_C16}, {8, TK_BYTE, 1, 0},
    {8, TK_CHARACTER, 2, DT_CHAR2}, {2, TK_LOGICAL, 1, DT_L4},
  };
  for (const c &k : cases) {
    vendorset = k.vendor;
    EXPECT_EQ(kindtype(k.code, k.kind), k.type) << k.vendor << " " << k.code << " " << k.kind;
  }
}

TEST_F(Kinds, KindCheckComparesTheWholeValue)
{
  // The kind is 64 bits wide here so that (1LL << 32) + 4 reaches the check whole: cut to 32 bits
  // it would be 4 and pass. For the same reason 260 is refused here, though kindtype accepts it.
  struct c { int vendor, code; int64_t kind; int answer, msg; };
  const c cases[] = {
    {8, TK_INTEGER, 6, 0, 732},   {4, TK_INTEGER, 6, 6, 0},     {8, TK_REAL, 2, 0, 732},
    {8, TK_REAL, 16, 16, 0},      {8, TK_INTEGER, 260, 0, 732}, {8, TK_INTEGER, (1LL << 32) + 4, 0, 732},
    {8, TK_INTEGER, -1, 0, 638},  {8, TK_DOUBLE, 8, 8, 0},      {4, TK_DOUBLE, 8, 0, 732},
    {4, TK_DOUBLE, 16, 16, 0},    {8, TK_DBLECOMPLEX, 8, 8, 0}, {8, TK_BYTE, 1, 0, 732},
    {8, 0, 4, 0, 0},              {8, 9, 4, 0, 0},              {8, TK_CHARACTER, 1, 1, 0},
  };
  for (const c &k : cases) {
    vendorset = k.vendor;
    clearmsgs();
    EXPECT_EQ(chkkind(k.code, k.kind, 1), k.answer) << k.vendor << " " << k.code << " " << k.kind;
    // The total also exposes a second, unexpected message, which the count of one number would
    // miss.
    EXPECT_EQ(raisedmsgs().size(), k.msg ? 1u : 0u) << k.code << " " << k.kind;
    if (k.msg) {
      EXPECT_EQ(countmsg(k.msg), 1) << k.code << " " << k.kind;
    }
    // The last argument turns reporting on or off, so the same bad kind must now leave the list
    // empty.
    clearmsgs();
    chkkind(k.code, k.kind, 0);
    EXPECT_TRUE(raisedmsgs().empty()) << "unreported check of " << k.kind;
  }
}

TEST_F(Kinds, DefaultKindOfEachFamily)
{
  // The answer belongs to the family and not to the size of the type passed: DT_R8 gives 4 and
  // DT_I8 gives 4 on the default target.
  struct c { int type, dflt, cray; };
  const c cases[] = {
    {DT_UNK, 0, 0},  {DT_REC, 0, 0},  {DT_REC90, 0, 0}, {DT_DBLE, 8, 16}, {DT_R8, 4, 8},
    {DT_REAL, 4, 8}, {DT_C32, 4, 8},  {DT_CHAR, 1, 1},  {DT_THOL, 1, 1},  {DT_L1, 4, 4},
    {DT_LOG, 4, 4},  {DT_I8, 4, 6},   {DT_B, 4, 6},     {DT_BHOL, 4, 6},  {DT_IC, 0, 0}, {-3, 0, 0},
  };
  for (const c &k : cases) {
    vendorset = 8;
    EXPECT_EQ(dfltkind(k.type), k.dflt) << k.type;
    vendorset = 4;
    EXPECT_EQ(dfltkind(k.type), k.cray) << k.type;
  }
  vendorset = 8;
  // The order matters: the vector is taken while vendorset is 8. If dfltkind still looked at
  // vendorset, the answer would be 6.
  dfltkindvec_p = dfltkinds();
  vendorset = 4; // the vector unit begin installed stays in force
  EXPECT_EQ(dfltkind(DT_I8), 4);
}

TEST_F(Kinds, NamedCharacterKinds)
{
  EXPECT_EQ(kindname("ASCII", 5), 1);
  EXPECT_EQ(kindname("NIHONGO", 7), 5);
  EXPECT_EQ(kindname("UCS4", 4), 6);
  // The length is passed separately, and the whole name must match in length and in case: a
  // prefix, a longer name and lower case all give 0.
  EXPECT_EQ(kindname("UCS", 3), 0);
  EXPECT_EQ(kindname("ASCIIX", 6), 0);
  EXPECT_EQ(kindname("ascii", 5), 0);
}

} // namespace
