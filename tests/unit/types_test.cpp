// Data types: types built from keywords on the normal and Cray tables, type names, constant
// conversion between value classes, integer values of constants and the type families.
#include "msgtrace.h"

#include "driver/driver.h"
#include "global/global.h"
#include "reader/reader.h"
#include "symbols/symbols.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The default sizes, dialect and level are globals that steer the conversions, so they are set
// again for each test. An existing localpool is kept, and glocount 0 leaves the global store
// without records.
struct Types : ::testing::Test {
  void SetUp() override
  {
    dialect = 2;
    langlevel = 2;
    unitintsize = unitlogsize = 4;
    funglo = false;
    glocount = 0;
    if (!localpool) localpool = qcreate(0, "local");
    clearmsgs();
  }
};

// The code can be overridden so that a test can leave a character size on a type that should have
// none.
typedesc chartype(int32_t len, int8_t code = DT_CHAR)
{
  typedesc t;
  t.code = code;
  PSetQCharsize(&t, len);
  return t;
}

typedesc plaintype(int code)
{
  typedesc t;
  t.code = (int8_t)code;
  return t;
}

// No row expects INT64_MIN as a real result, so it can stand for a refusal. A conversion that
// truly gave this value could not be told from one.
constexpr int64_t REFUSED = INT64_MIN; // the conversion answered 0

// A real converted to the type; REFUSED when not convertible.
int64_t realto(double r, int code)
{
  typedesc from = plaintype(DT_R8), to = plaintype(code);
  cvalue v{};
  v.r[0] = r;
  // cvtconst works in place: the integer replaces the real in v, and v.i means something only when
  // the answer is nonzero.
  return cvtconst(&v, &from, &to) ? v.i : REFUSED;
}

// A character constant converted to an integer type.
int64_t textto(const char *text, int code)
{
  // The length travels in the type and not in the value, so it is taken from the text here.
  typedesc from = chartype((int32_t)strlen(text)), to = plaintype(code);
  cvalue v{};
  v.text = text;
  return cvtconst(&v, &from, &to) ? v.i : REFUSED;
}

// An integer converted to CHARACTER*len, its first character.
int64_t inttochar(int64_t n, int32_t len)
{
  typedesc from = plaintype(DT_I4), to = chartype(len);
  cvalue v{};
  v.i = n;
  // The cast keeps character codes above 127 from turning negative where char is signed.
  return cvtconst(&v, &from, &to) ? (unsigned char)v.text[0] : REFUSED;
}

int64_t realvalue(double r)
{
  typedesc t = plaintype(DT_R4);
  cvalue v{};
  v.r[0] = r;
  int64_t out;
  // out has no initial value and is read only when intvalr accepts the constant.
  return intvalr(&t, &v, &out) ? out : REFUSED;
}

} // namespace

TEST_F(Types, EdgeCases)
{
  struct Case { const char *what; int64_t got; int64_t expect; };
  // Text packs from the left with blanks behind it: A is 0x41, B is 0x42 and two blanks 0x20 give
  // 0x41422020. Reals are cut toward zero. intvalr has a narrower range than cvtconst: 999999999.5
  // passes and gives 999999999, while 1e9 is refused.
  const Case cases[] = {
    { "'AB' to INTEGER*4",    textto("AB", DT_I4),    0x41422020 },
    { "65 to CHARACTER*1",    inttochar(65, 1),       'A' },
    { "3.7 to INTEGER",       realto(3.7, DT_I4),     3 },
    { "-3.7 to INTEGER",      realto(-3.7, DT_I4),    -3 },
    { "NaN to INTEGER",       realto(NAN, DT_I4),     REFUSED },
    { "1e300 to INTEGER",     realto(1e300, DT_INT),  REFUSED },
    { "intvalr 1e9",          realvalue(1e9),         REFUSED },
    { "intvalr 999999999.5",  realvalue(999999999.5), 999999999 },
    { "typcommon I*2 I*8",    typcommon(DT_I2, DT_I8), DT_INT },
    { "typcommon I*4 R*4",    typcommon(DT_I4, DT_R4), 0 },
    { "typcommon type type",  typcommon(DT_REC90, DT_REC90), 0 },
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
}

TEST_F(Types, KeywordWithSize)
{
  struct Case { bool cray; int kw; int size; int8_t kind; int ok; int code; int msg12; int msg283; };
  // The same size can mean another type on the Cray table: INTEGER*4 gives DT_I4 normally and
  // DT_I8 there, and COMPLEX*32 exists only on the normal one. A refusal leaves DT_UNK and raises
  // 12, with 283 added for size -1. TK_UNDEFINED with -1 is the exception, accepted with 283
  // alone.
  static const Case cases[] = {
    { false, TK_REAL,        3,  -1, 0, DT_UNK,   1, 0 }, // not a power of two
    { false, TK_LOGICAL,     8,  -1, 0, DT_UNK,   1, 0 },
    { false, TK_COMPLEX,     32, -1, 1, DT_C32,   0, 0 },
    { false, TK_INTEGER,     4,  -1, 1, DT_I4,    0, 0 },
    { false, TK_INTEGER,     1,  -1, 1, DT_I1,    0, 0 },
    { false, TK_REAL,        64, -1, 0, DT_UNK,   1, 0 }, // past the tables
    { false, TK_DOUBLE,      8,  -1, 1, DT_R8,    0, 0 },
    { false, TK_DBLECOMPLEX, 16, -1, 1, DT_C16,   0, 0 },
    { true,  TK_LOGICAL,     8,  -1, 1, DT_L8,    0, 0 },
    { true,  TK_INTEGER,     4,  -1, 1, DT_I8,    0, 0 },
    { true,  TK_INTEGER,     1,  -1, 0, DT_UNK,   1, 0 },
    { true,  TK_COMPLEX,     32, -1, 0, DT_UNK,   1, 0 },
    { true,  TK_DOUBLE,      16, -1, 1, DT_R16,   0, 0 },
    { false, TK_INTEGER,     -4, -1, 1, DT_I4,    0, 0 }, // default size
    { true,  TK_REAL,        -4, -1, 1, DT_R8,    0, 0 },
    { false, TK_CHARACTER,   -4, -1, 1, DT_CHAR,  0, 0 },
    { false, TK_CHARACTER,   0,  -1, 1, DT_CHAR,  0, 0 }, // assumed length
    { false, TK_CHARACTER,   -1, -1, 0, DT_UNK,   1, 1 },
    { false, TK_INTEGER,     -1, -1, 0, DT_UNK,   1, 1 }, // INTEGER*(*)
    { false, TK_BYTE,        7,  -1, 1, DT_B,     0, 0 },
    { false, TK_UNDEFINED,   -1, -1, 1, DT_UNK,   0, 1 },
    { false, TK_TYPE,        1,  -1, 1, DT_REC90, 0, 0 },
    { false, TK_TYPE,        0,  -1, 0, DT_UNK,   1, 0 },
    { false, 9,              4,  -1, 0, DT_UNK,   1, 0 }, // STATIC
    { false, 10,             4,  -1, 0, DT_UNK,   1, 0 }, // AUTOMATIC
    { false, 0,              4,  -1, 0, DT_UNK,   1, 0 },
    { false, 13,             -4, -1, 0, DT_UNK,   1, 0 },
    { false, -2,             4,  -1, 0, DT_UNK,   1, 0 },
  };
  for (const Case &c : cases) {
    dialect = c.cray ? 2 | DIA_CRAY : 2;
    clearmsgs();
    // The descriptor starts with a wrong code and a size of 99, so the checks below show that
    // settypekw overwrites both even when it refuses the keyword.
    typedesc t = chartype(99, DT_R8);
    SCOPED_TRACE(std::to_string(c.kw) + " size " + std::to_string(c.size) + (c.cray ? " cray" : ""));
    EXPECT_EQ(settypekw(&t, c.kw, c.size, c.kind), c.ok);
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(t.tag, 'p');
    EXPECT_EQ(t.kind, c.kind < 0 ? 0 : c.kind);
    // Only CHARACTER keeps a size. The default -4 becomes length 1 and an assumed length stays 0,
    // while other types and refused rows must have lost the 99.
    EXPECT_EQ(PGetQCharsize(&t), c.code == DT_CHAR ? (c.size < 0 ? 1 : c.size) : 0);
    EXPECT_EQ(countmsg(12), c.msg12);
    EXPECT_EQ(countmsg(283), c.msg283);
  }
  EXPECT_EQ(settypekw(nullptr, TK_INTEGER, 4, -1), 0);
}

TEST_F(Types, DefaultSizesFollowTheUnit)
{
  typedesc t;
  unitintsize = unitlogsize = 2;
  EXPECT_EQ(settypekw(&t, TK_INTEGER, SIZE_DEFAULT, -1), 1);
  EXPECT_EQ(t.code, DT_I2);
  EXPECT_EQ(settypekw(&t, TK_LOGICAL, SIZE_DEFAULT, -1), 1);
  EXPECT_EQ(t.code, DT_L2);
  // The Cray table wins over the unit's sizes: unitlogsize is still 2, but LOGICAL becomes DT_L8.
  dialect |= DIA_CRAY;
  EXPECT_EQ(settypekw(&t, TK_LOGICAL, SIZE_DEFAULT, -1), 1);
  EXPECT_EQ(t.code, DT_L8);
  langlevel = 1; // a kind is kept but chooses nothing before Fortran 90
  // DIA_CRAY is still set, so size 4 already means DT_R8 and the kind 8 is merely stored.
  EXPECT_EQ(settypekw(&t, TK_REAL, 4, 8), 1);
  EXPECT_EQ(t.code, DT_R8);
  EXPECT_EQ(t.kind, 8);
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(Types, Names)
{
  char point[] = "POINT";
  locsym pt{};
  pt.name = point;
  typedesc local = plaintype(DT_REC), type90 = plaintype(DT_REC90), glob = plaintype(DT_REC);
  // The first two descriptors refer to a local symbol, while glob refers to the global store by
  // number. gettypname has to tell the two apart.
  PSetQStructsym(&local, &pt);
  PSetQStructsym(&type90, &pt);
  PSetQGlostruct(&glob, 7);
  // The copy is made first so that glob keeps record 7 when glob0 is set to 0.
  typedesc glob0 = glob;
  PSetQGlostruct(&glob0, 0);
  struct Case { typedesc t; int flags; const char *text; };
  const Case cases[] = {
    { chartype(0),         0, "CHAR*(*)" },
    { chartype(0),         4, "character*(*)" },
    { chartype(10),        0, "CHAR*10" },
    { plaintype(DT_UNK),   0, "(**0**)" },
    { plaintype(27),       1, "(**27**)" },
    { plaintype(-3),       4, "(**-3**)" },
    { plaintype(DT_I4),    4, "integer*4" },
    { plaintype(DT_CPX),   0, "COMPLEX" },
    { local,               1, "struct POINT" },
    { local,               0, "struct " },
    { local,               5, "structure/POINT/" },
    { local,               4, "structure/" },
    { type90,              1, "type POINT" },
    { glob,                0, "struct ???" }, // the store has no record 7
    { glob0,               4, "structure/??" "?/" }, // split: no trigraph
    { plaintype(DT_REC),   1, "struct " },    // no structure yet
  };
  for (const Case &c : cases) EXPECT_STREQ(gettypname(&c.t, c.flags), c.text) << c.text;
  EXPECT_STREQ(typshortname(DT_L1), "L*1");
  EXPECT_STREQ(typshortname(DT_UNK), "(**UNK**)");
  // Unlike gettypname, which prints such codes as numbers, this returns null for codes off the
  // table, so callers must test the result.
  EXPECT_EQ(typshortname(27), nullptr);
  EXPECT_EQ(typshortname(-1), nullptr);
}

TEST_F(Types, NamesEchoedUnderFunGlo)
{
  char point[] = "POINT";
  locsym pt{};
  pt.name = point;
  typedesc t = plaintype(DT_REC90);
  PSetQStructsym(&t, &pt);
  // SetUp puts funglo back to false, so the echo does not reach the tests that follow.
  funglo = true;
  testing::internal::CaptureStderr();
  gettypname(&t, 0);
  gettypname(&t, 1);
  gettypname(&t, 4);
  // Turns the same descriptor into a global one. Four calls are made but three lines come out, as
  // the call after this one echoes nothing.
  PSetQGlostruct(&t, 0);
  gettypname(&t, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Function1:type .\nFunction2:POINT.\nFunction1:structure/.\n");
}

TEST_F(Types, ConversionToInteger)
{
  const char ab[] = "AB";
  typedesc i4 = plaintype(DT_I4), i8 = plaintype(DT_I8), gen = plaintype(DT_INT);
  typedesc bhol = plaintype(DT_BHOL), r8 = plaintype(DT_R8), c8 = plaintype(DT_C8);
  typedesc src = chartype(2);
  struct Case { const typedesc *to; int64_t expect; };
  // The target decides how many bytes are filled: DT_I8 takes eight, six of them blanks, while
  // DT_INT follows unitintsize.
  const Case packs[] = {
    { &i8,   0x4142202020202020 },
    { &gen,  0x41422020 }, // default INTEGER size
    { &bhol, 0x41422020 },
  };
  for (const Case &c : packs) {
    // A fresh value is needed in each round because the conversion replaces the text pointer with
    // the integer.
    cvalue v{};
    v.text = ab;
    EXPECT_EQ(cvtconst(&v, &src, c.to), 1);
    EXPECT_EQ(v.i, c.expect);
  }
  // The descriptor stays the same and only the unit's size changes, so DT_INT now packs eight
  // bytes.
  unitintsize = 8;
  cvalue v{};
  v.text = ab;
  EXPECT_EQ(cvtconst(&v, &src, &gen), 1);
  EXPECT_EQ(v.i, 0x4142202020202020);

  struct Real { const typedesc *from; double r; int ok; int64_t expect; };
  // The limit is that of 64 bits, not of the INTEGER*4 target, so -9.2e18 passes.
  // 9223372036854775808.0 is 2 to the power 63, the first positive value that no longer fits. A
  // complex source gives its real part.
  const Real reals[] = {
    { &c8, -2.5,      1, -2 },
    { &r8, -9.2e18,   1, -9200000000000000000 },
    { &r8, INFINITY,  0, 0 },
    { &r8, -INFINITY, 0, 0 },
    { &r8, 1e30,      0, 0 },
    { &r8, 9223372036854775808.0, 0, 0 },
  };
  for (const Real &c : reals) {
    cvalue w{};
    w.r[0] = c.r;
    EXPECT_EQ(cvtconst(&w, c.from, &i4), c.ok) << c.r;
    if (c.ok) {
      EXPECT_EQ(w.i, c.expect) << c.r;
    }
  }
}

TEST_F(Types, ConversionToCharacter)
{
  typedesc i4 = plaintype(DT_I4), r4 = plaintype(DT_R4), c8 = plaintype(DT_C8);
  typedesc c1 = chartype(1);
  cvalue v{};
  v.i = 0x4142;
  typedesc c3 = chartype(3);
  EXPECT_EQ(cvtconst(&v, &i4, &c3), 1);
  // The integer's low bytes go to the right end: 0x4142 in three characters is a zero byte, A and
  // B. The count in the constructor is needed because the text begins with that zero.
  EXPECT_EQ(std::string(v.text, 3), std::string("\0AB", 3));

  const char abcd[] = "ABCD";
  typedesc src = chartype(4), c2 = chartype(2), c6 = chartype(6), c0 = chartype(0);
  v.text = abcd;
  EXPECT_EQ(cvtconst(&v, &src, &c2), 1);
  // Shortening relies on the target type's length 2 and leaves all four characters behind the same
  // pointer.
  EXPECT_EQ(v.text, abcd); // already long enough: nothing changes
  EXPECT_EQ(cvtconst(&v, &src, &c6), 1);
  EXPECT_EQ(std::string(v.text, 6), "ABCD  ");
  // A target of assumed length gives no length to convert to, so it is refused.
  EXPECT_EQ(cvtconst(&v, &src, &c0), 0);
  v.r[0] = 1.5;
  EXPECT_EQ(cvtconst(&v, &r4, &c1), 0);
  EXPECT_EQ(cvtconst(&v, &c8, &c1), 0);
}

TEST_F(Types, ConversionBetweenNumbers)
{
  typedesc i4 = plaintype(DT_I4), r4 = plaintype(DT_R4), r8 = plaintype(DT_R8), c16 = plaintype(DT_C16);
  typedesc l4 = plaintype(DT_L4), rec = plaintype(DT_REC90), ic = plaintype(DT_IC), ch = chartype(2);
  // One value passes through the whole chain and each step starts from what the step before left,
  // so the order of these calls matters.
  cvalue v{};
  v.i = -7;
  EXPECT_EQ(cvtconst(&v, &i4, &l4), 1); // same class: untouched
  EXPECT_EQ(v.i, -7);
  EXPECT_EQ(cvtconst(&v, &i4, &c16), 1);
  EXPECT_EQ(v.r[0], -7.0);
  EXPECT_EQ(v.r[1], 0.0);
  // A nonzero imaginary part is planted so that the later conversion from DT_R4 to DT_C16 has to
  // clear it.
  v.r[1] = 4.0;
  EXPECT_EQ(cvtconst(&v, &c16, &r8), 1);
  EXPECT_EQ(v.r[0], -7.0);
  EXPECT_EQ(cvtconst(&v, &r4, &c16), 1);
  EXPECT_EQ(v.r[1], 0.0);
  v.i = 3;
  EXPECT_EQ(cvtconst(&v, &i4, &r4), 1);
  EXPECT_EQ(v.r[0], 3.0);
  // Text converts to integers but not to reals or complex numbers.
  EXPECT_EQ(cvtconst(&v, &ch, &r4), 0);
  EXPECT_EQ(cvtconst(&v, &ch, &c16), 0);
  EXPECT_EQ(cvtconst(&v, &i4, &rec), 0);
  EXPECT_EQ(cvtconst(&v, &i4, &ic), 0); // class 0 target
  // Equal classes succeed without a change, even for structures, whereas the integer above could
  // not become one.
  EXPECT_EQ(cvtconst(&v, &rec, &rec), 1);
  EXPECT_EQ(cvtconst(nullptr, &i4, &r4), 0);
  EXPECT_EQ(cvtconst(&v, nullptr, &r4), 0);
}

TEST_F(Types, IntegerValue)
{
  struct Case { int code; double r; int64_t i; int ok; int64_t expect; };
  // Truncation is toward zero, so -2.9 gives -2, and the bound is open on the negative side too,
  // as -1e9 is refused. Logicals divide: DT_L1 has an integer value and DT_L4 has none.
  static const Case cases[] = {
    { DT_R8,   -1e9,         0,  0, 0 },
    { DT_R8,   -999999999.5, 0,  1, -999999999 },
    { DT_REAL, -2.9,         0,  1, -2 },
    { DT_R8,   NAN,          0,  0, 0 },
    { DT_I8,   0,            -5, 1, -5 },
    { DT_B,    0,            7,  1, 7 },
    { DT_L1,   0,            -1, 1, -1 }, // its mask carries the integer bit
    { DT_BHOL, 0,            9,  1, 9 },
    { DT_L4,   0,            -1, 0, 0 },
    { DT_C8,   1.0,          0,  0, 0 },
    { DT_CHAR, 0,            0,  0, 0 },
  };
  for (const Case &c : cases) {
    typedesc t = plaintype(c.code);
    cvalue v{};
    // The value has to go into the member that its class is read from; class 1 uses the integer.
    if (dtinfo[c.code].vclass == 1) v.i = c.i;
    else v.r[0] = c.r;
    int64_t out = 0;
    EXPECT_EQ(intvalr(&t, &v, &out), c.ok) << c.code << " " << c.r;
    // The refused rows expect the 0 that out was given, so a refusal must not leave another value
    // in it.
    EXPECT_EQ(out, c.expect) << c.code << " " << c.r;
  }
  cvalue v{};
  int64_t out;
  EXPECT_EQ(intvalr(nullptr, &v, &out), 0);
}

TEST_F(Types, Families)
{
  struct Common { int a, b, expect; };
  // Two equal numeric codes stay as they are, and two sizes of one family give its general type,
  // so DT_R8 with DT_DBLE is DT_REAL. Equality is not enough for structures or DT_UNK, and 28
  // fails where 27 passes because it lies past the table.
  static const Common commons[] = {
    { DT_I4,   DT_I4,   DT_I4   }, { DT_R8,   DT_DBLE, DT_REAL }, { DT_THOL, DT_CHAR, DT_CHAR },
    { DT_C8,   DT_C32,  DT_CPX  }, { DT_L1,   DT_L8,   DT_LOG  }, { DT_B,    DT_I1,   0       },
    { DT_UNK,  DT_UNK,  0       }, { 27,      27,      27      }, { 28,      28,      0       },
    { DT_REC,  DT_REC,  0       }, { DT_BHOL, DT_IC,   0       },
  };
  for (const Common &c : commons) EXPECT_EQ(typcommon(c.a, c.b), c.expect) << c.a << " " << c.b;
  EXPECT_EQ(typgeneric(DT_B), DT_B);
  EXPECT_EQ(typgeneric(27), 27);
  EXPECT_EQ(typgeneric(0), 0);
  EXPECT_EQ(typgeneric(-1), 0);
  EXPECT_EQ(typgeneric(DT_R16), DT_REAL);
  int numerics = 0;
  // Counts the codes that typnumeric returns unchanged. The loop goes one code beyond the table at
  // both ends, and 0 is left out because an answer of 0 means not numeric.
  for (int c = -1; c <= 28; c++) numerics += typnumeric(c) == c && c != 0;
  EXPECT_EQ(numerics, 14);
  EXPECT_EQ(typnumeric(DT_B), 0);
  EXPECT_EQ(typkwcode(DT_B), TK_BYTE);
  EXPECT_EQ(typkwcode(DT_REC90), TK_TYPE);
  EXPECT_EQ(typkwcode(DT_BHOL), 0);
}

// The table keeps its irregular rows as they are.
TEST_F(Types, TableRowsKeptAsTabled)
{
  // This mask lets DT_B and DT_L1 pass as integers in intvalr, so changing it would change which
  // constants have an integer value.
  EXPECT_EQ(dtinfo[DT_B].mask, 3);
  EXPECT_EQ(dtinfo[DT_L1].mask, 3);
  EXPECT_EQ(dtinfo[DT_CPX].mask, dtinfo[DT_C8].mask);
  // The two structure types differ in class: DT_REC has none, while DT_REC90 has class 5 and can
  // therefore be converted to itself.
  EXPECT_EQ(dtinfo[DT_REC].vclass, 0);
  EXPECT_EQ(dtinfo[DT_REC90].vclass, 5);
  EXPECT_EQ(dtinfo[DT_IC].vclass, 0);
  EXPECT_EQ(dtinfo[DT_I1].rank, dtinfo[DT_B].rank);
  EXPECT_EQ(dtinfo[DT_C32].size, 32);
  EXPECT_STREQ(dtinfo[DT_REC90].longname, "structure");
}

TEST(TypesDeath, WrongTagIsInternalError)
{
  typedesc t;
  // Each EXPECT_EXIT runs its call in a child process, so the exit with code 4 does not end the
  // test program and t stays usable.
  EXPECT_EXIT(PGetQStructsym(&t), testing::ExitedWithCode(4), "PGetQStructsym");
  EXPECT_EXIT(PGetQGlostruct(&t), testing::ExitedWithCode(4), "PGetQGlostruct");
  EXPECT_EXIT(IsQStructsym(nullptr), testing::ExitedWithCode(4), "IsQStructsym1");
  // The parent sets the tag, and the children started after this see it. The digit in the expected
  // text tells a null descriptor from an unknown tag.
  t.tag = 'x';
  EXPECT_EXIT(IsQStructsym(&t), testing::ExitedWithCode(4), "IsQStructsym2");
  EXPECT_EXIT(PGetQCharsize(&t), testing::ExitedWithCode(4), "PGetQCharsize");
}
