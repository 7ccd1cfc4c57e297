// Argument checks on records built in the test: kinds outside the matrix end a pair silently, the
// kind names of message 250, omitted arguments, sizes beyond the 32-bit fields of a dummy entry,
// the two forms' differences, statement-function arguments, HPF mappings, and the relaxed-line
// test reading its line once per statement.
#include "driver/driver.h"
#include "expr/expr.h"
#include "global/global.h"
#include "msgtrace.h"
#include "reader/reader.h"
#include "statements/statements.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ArgCheck : ::testing::Test {
  void SetUp() override
  {
    loadcatalogue();
    reportpass = 1;
    unitquiet = msgsuspend = false;
    clearmsgs();
  }
  void TearDown() override
  {
    dialect = 2;
    hpflevel = 0;
  }

  static actarg actual(int kind, int code, uint32_t count = 4)
  {
    actarg a{};
    a.kind = (uint8_t)kind;
    a.op.type.code = (int8_t)code;
    a.count = count;
    return a;
  }
  static gloarg dummy(int cls, int code, int32_t size = 4)
  {
    gloarg d{};
    d.argclass = (uint8_t)cls;
    d.type.code = (int8_t)code;
    d.size = size;
    return d;
  }
  static std::vector<int> numbers()
  {
    std::vector<int> v;
    for (const raisedmsg &m : raisedmsgs()) v.push_back(m.number);
    return v;
  }
};

using list = std::vector<int>;

TEST_F(ArgCheck, KindsOutsideTheMatrixEndThePairSilently)
{
  EXPECT_EQ(argmatrix(AC_UNUSED, AC_SCA), -1);
  EXPECT_EQ(argmatrix(AC_SCA, -1), -1);
  for (int dk : {int(AC_UNUSED), int(GA_SPECIFIC), 200, 255}) {
    for (int ak : {int(AC_SCA), int(AC_NULL), int(AC_UNUSED), 200}) {
      actarg a = actual(ak, DT_I4);
      gloarg d = dummy(dk, DT_R4);
      chkarg(&a, 0, 0, &d, 0);
      chkarg_glo(&a, 0, 0, &d, 0);
    }
  }
  actarg a = actual(AC_UNUSED, DT_I4);
  gloarg d = dummy(GA_SCALAR, DT_R4);
  chkarg(&a, 0, 0, &d, 0);
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(ArgCheck, KindNamesAndArticles)
{
  const struct { int dk, ak; const char *actual, *article, *dummykind; } cases[] = {
    {GA_SCALAR, AC_SUB,    "SUBPROGRAM",   "a",  "SCALAR"},
    {GA_ARRAY,  AC_ALTRET, "ALT RETURN",   "an", "ARRAY"},
    {GA_PROC,   AC_ARRMEM, "ARRAY MEMBER", "a",  "SUBPROGRAM"},
    {GA_ALTRET, AC_VAL,    "IMMEDIATE VALUE", "an", "ALT RETURN"},
    {AC_VAL,    AC_AGG,    "RECORD",       "an", "IMMEDIATE VALUE"},
  };
  for (const auto &c : cases) {
    clearmsgs();
    actarg a = actual(c.ak, DT_R4);
    gloarg d = dummy(c.dk, DT_R4);
    if (c.dk == AC_VAL) d.argclass = GA_SCALAR, d.usage = 0x800; // passed by value
    chkarg(&a, 0, 0, &d, 0);
    ASSERT_EQ(numbers(), list{250}) << c.actual;
    EXPECT_STREQ(msgargs[0].text, c.actual);
    EXPECT_STREQ(msgargs[1].text, c.article);
    EXPECT_STREQ(msgargs[2].text, c.dummykind);
  }
}

TEST_F(ArgCheck, OmittedArguments)
{
  const struct { uint64_t usage; list expect; } cases[] = {
    {0, {258}}, {0x200, {}}, {0x400, {}}, {0x1000, {}},
  };
  for (const auto &c : cases) {
    clearmsgs();
    actarg a = actual(AC_NULL, 0, 0);
    gloarg d = dummy(GA_ARRAY, DT_R4);
    d.usage = c.usage;
    chkarg(&a, 0, 0, &d, 0);
    EXPECT_EQ(numbers(), c.expect) << c.usage;
  }
}

TEST_F(ArgCheck, SizesBeyondThirtyTwoBitsAreUnknown)
{
  const struct { uint32_t actual; int32_t dummy; list expect; int32_t diff; } cases[] = {
    {40, 80, {287}, 40},
    {80, 40, {279}, 40},
    {40, 40, {}, 0},
    {3000000000u, 40, {}, 0},          // an actual count no 32-bit signed field holds
    {40, INT32_MAX, {}, 0},            // a dummy size the merge saturated
    {UINT32_MAX, INT32_MAX - 1, {}, 0},
    {0, 40, {}, 0},
    {40, -2, {}, 0},
  };
  for (const auto &c : cases) {
    clearmsgs();
    actarg a = actual(AC_ARR, DT_R4, c.actual);
    a.op.rank = 1;
    gloarg d = dummy(GA_ARRAY, DT_R4, c.dummy);
    d.ndims = 1;
    chkarg(&a, 0, 0, &d, 0);
    EXPECT_EQ(numbers(), c.expect) << c.actual << " " << c.dummy;
    if (!c.expect.empty()) {
      EXPECT_EQ(msgargs[2].number, c.diff);
    }
  }
}

// The local form tells a family mismatch from any other; the global form gives 55 for both, and an
// actual structure without a global number ends its check.
TEST_F(ArgCheck, LocalAndGlobalForms)
{
  const struct { bool glo; int acode, dcode; list expect; } cases[] = {
    {false, DT_R8, DT_R4, {736}},
    {true,  DT_R8, DT_R4, {55}},
    {false, DT_I4, DT_R4, {55}},
    {false, DT_REAL, DT_R4, {}}, // a default REAL constant for a REAL dummy
    {false, DT_BHOL, DT_I4, {}},
    {false, DT_BHOL, DT_CHAR, {55}},
    {true,  DT_REC90, DT_R4, {}},
  };
  for (const auto &c : cases) {
    clearmsgs();
    actarg a = actual(AC_SCA, c.acode);
    gloarg d = dummy(GA_SCALAR, c.dcode);
    if (c.glo) chkarg_glo(&a, 0, 0, &d, 0);
    else chkarg(&a, 0, 0, &d, 0);
    EXPECT_EQ(numbers(), c.expect) << c.glo << " " << c.acode << " " << c.dcode;
  }
}

TEST_F(ArgCheck, ArrayForScalarUnlessElemental)
{
  actarg a = actual(AC_ARR, DT_R4, 40);
  gloarg d = dummy(GA_SCALAR, DT_R4);
  chkarg(&a, 0, 0, &d, 1);
  EXPECT_TRUE(raisedmsgs().empty());
  chkarg(&a, 0, 0, &d, 0);
  EXPECT_EQ(numbers(), list{254});
}

// Integers and logicals of other sizes and CHARACTER for other types: the conditional notes.
TEST_F(ArgCheck, ConditionalNotes)
{
  const struct { int acode, dcls, dcode; int isvalue, isconst; uint64_t usage; int expect; } cases[] = {
    {DT_I8,   GA_SCALAR, DT_I4, 0, 0, 0,      9078},
    {DT_I8,   GA_SCALAR, DT_I4, 0, 0, QB_SET, 9079},
    {DT_I2,   GA_SCALAR, DT_I4, 0, 0, QB_SET, 9076},
    {DT_I2,   GA_SCALAR, DT_I4, 0, 0, 0,      9080},
    {DT_I2,   GA_SCALAR, DT_I4, 1, 1, 0,      9074},
    {DT_I2,   GA_SCALAR, DT_I4, 1, 0, 0,      9075},
    {DT_L8,   GA_SCALAR, DT_L4, 0, 0, 0,      9087},
    {DT_L2,   GA_SCALAR, DT_L4, 0, 0, QB_SET, 9084},
    {DT_L2,   GA_SCALAR, DT_L4, 0, 0, 0,      9083},
    {DT_L2,   GA_SCALAR, DT_L4, 1, 1, 0,      9081},
    {DT_L2,   GA_SCALAR, DT_L4, 1, 0, 0,      9082},
    {DT_CHAR, GA_SCALAR, DT_I4, 1, 1, 0,      9077},
    {DT_CHAR, GA_ARRAY,  DT_B,  1, 1, 0,      9085},
    {DT_CHAR, GA_ARRAY,  DT_L1, 0, 0, 0,      9086},
  };
  for (const auto &c : cases) {
    clearmsgs();
    actarg a = actual(AC_SCA, c.acode);
    gloarg d = dummy(c.dcls, c.dcode);
    d.usage = c.usage;
    chkarg(&a, c.isvalue, c.isconst, &d, 0);
    std::vector<int> got = numbers();
    ASSERT_FALSE(got.empty()) << c.acode;
    EXPECT_EQ(got[0], c.expect) << c.acode << " " << c.usage;
  }
  // A CHARACTER variable keeps the note only for a dummy typed by the implicit rules; for a
  // declared one it is a mismatch.
  for (uint8_t attrs : {uint8_t(GA_TYPIMP), uint8_t(0)}) {
    clearmsgs();
    actarg a = actual(AC_SCA, DT_CHAR);
    gloarg d = dummy(GA_SCALAR, DT_I4);
    d.attrs = attrs;
    chkarg(&a, 0, 0, &d, 0);
    EXPECT_EQ(numbers(), list{attrs ? 9077 : 55}) << int(attrs);
  }
}

TEST_F(ArgCheck, StatementFunctionArguments)
{
  const struct { int acode, dcode; int isvalue, isconst, bodysets; list expect; } cases[] = {
    {DT_I4,   DT_I4, 0, 0, 0, {}},
    {DT_INT,  DT_I4, 1, 1, 0, {}},       // a default INTEGER constant
    {DT_I2,   DT_I4, 1, 1, 0, {9074}},
    {DT_I2,   DT_I4, 0, 0, 0, {736}},
    {DT_I8,   DT_I4, 1, 1, 0, {736}},
    {DT_L1,   DT_L4, 1, 1, 0, {9081}},
    {DT_CHAR, DT_I4, 1, 1, 0, {9077}},
    {DT_R4,   DT_I4, 0, 0, 0, {55}},
    {DT_BHOL, DT_I4, 1, 1, 0, {}},
    {DT_I4,   DT_I4, 1, 1, 1, {59}},
    {DT_I4,   DT_I4, 1, 0, 1, {63}},
  };
  for (const auto &c : cases) {
    clearmsgs();
    typedesc t{};
    t.code = (int8_t)c.acode;
    sftype d{};
    d.type.code = (int8_t)c.dcode;
    chksfarg(&t, &d, c.isvalue, c.isconst, c.bodysets);
    EXPECT_EQ(numbers(), c.expect) << c.acode << " " << c.dcode;
  }
}

TEST_F(ArgCheck, HpfMappings)
{
  dimnode dim{};
  dim.flags2 = 2; // CYCLIC
  locsym sym{};
  sym.dims = &dim;
  const struct { int hpf; uint8_t dummy; int explicitintf; int result; list expect; } cases[] = {
    {1, 2,    0, 0,  {}},
    {1, 1,    0, -1, {597}},
    {1, 0x21, 0, -2, {596}},
    {1, 0x21, 1, -1, {597}},
    {1, 0x11, 0, 0,  {}},
    {1, 0x41, 0, 0,  {}},
    {0, 1,    0, -2, {}},
  };
  for (const auto &c : cases) {
    clearmsgs();
    hpflevel = c.hpf;
    gloarg d = dummy(GA_ARRAY, DT_R4);
    d.ndims = 1;
    d.hpfdims[0] = c.dummy;
    EXPECT_EQ(chkargmap(&sym, &d, c.explicitintf), c.result) << int(c.dummy);
    EXPECT_EQ(numbers(), c.expect) << int(c.dummy);
  }
  EXPECT_EQ(chkargmap(nullptr, nullptr, 0), -2);
}

// The line is read from its file once: a second argument of the statement, even after the file
// changed, gets the answer of the first read; another line is read afresh.
TEST_F(ArgCheck, RelaxedLineReadOncePerStatement)
{
  std::string path = testing::TempDir() + "relaxed.f90";
  auto write = [&](const char *text) {
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fputs(text, fp);
    fclose(fp);
  };
  write("  call probe(a, b)\n  call other(a)\n");
  implistadd("PROBE");
  showglo = false;
  incdepth = 0;
  srcname = path.c_str();
  stmtline = 1;
  EXPECT_TRUE(relaxedline());
  write("  call other(a)\n  call probe(a)\n");
  EXPECT_TRUE(relaxedline());
  stmtline = 2;
  EXPECT_TRUE(relaxedline());
  stmtline = 1;
  EXPECT_FALSE(relaxedline());
  showglo = true;
  EXPECT_FALSE(relaxedline());
  showglo = false;
  srcname = nullptr;
}

} // namespace
