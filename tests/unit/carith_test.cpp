// Constant arithmetic: balancing, the five operations and the relations on integer, real, complex
// and character operands, zero divisors, and extreme operands that must wrap rather than trap.
#include "expr/expr.h"
#include "msgtrace.h"
#include "opvals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The ends of the 64-bit range, where signed overflow in plain C++ would be undefined and MIN / -1
// can trap.
constexpr int64_t MINLL = std::numeric_limits<int64_t>::min();
constexpr int64_t MAXLL = std::numeric_limits<int64_t>::max();

struct Carith : ::testing::Test {
  void SetUp() override { clearmsgs(); }
};

enum op { ADD, MUL, DIV, POW };

// The operands come by value: the arithmetic functions take pointers that can be written through,
// and balancing may change a type, so the table rows must not be handed over directly. The 7 is
// the position that the zero-divisor test expects in the message.
void apply(op o, opvalue a, opvalue b, opvalue *r)
{
  switch (o) {
  case ADD: cadd(&a, &b, r, 7); break;
  case MUL: cmul(&a, &b, r, 7); break;
  case DIV: cdiv(&a, &b, r, 7); break;
  case POW: cpow(&a, &b, r, 7); break;
  }
}

} // namespace

TEST_F(Carith, OperationsFoldByValueClass)
{
  // The rows use class 1 for integer, 2 for real, 3 for complex and 4 for character. The class
  // decides which result is compared: i for integers, re for the others, and im for complex only.
  struct Case {
    const char *name;
    op o;
    opvalue a, b;
    int known, isconst, vclass;
    int64_t i;
    double re, im;
  };
  // The extreme rows follow from arithmetic modulo 2**64. MAX * 2 is 2**64 - 2, which reads as -2.
  // 3**MAX is the inverse of 3, since 3 * -6148914691236517205 leaves 1, and reaching it at once
  // takes repeated squaring, not one multiplication per exponent step.
  const Case cases[] = {
    {"-7/2 truncates",        DIV, ival(-7),      ival(2),       1, 1, 1, -3, 0, 0},
    {"7/2",                   DIV, ival(7),       ival(2),       1, 1, 1, 3, 0, 0},
    {"7.0/2 balances to REAL",DIV, rval(7.0),     ival(2),       1, 1, 2, 0, 3.5, 0},
    {"2**(-1) is integer 0",  POW, ival(2),       ival(-1),      1, 1, 1, 0, 0, 0},
    {"2.0**(-1)",             POW, rval(2.0),     ival(-1),      1, 1, 2, 0, 0.5, 0},
    {"2.0**0.5 not folded",   POW, rval(2.0),     rval(0.5),     0, 0, 2, 0, 0, 0},
    {"2**10",                 POW, ival(2),       ival(10),      1, 1, 1, 1024, 0, 0},
    {"3**3",                  POW, ival(3),       ival(3),       1, 1, 1, 27, 0, 0},
    {"x**0 is 1",             POW, rval(5.0),     ival(0),       1, 1, 2, 0, 1.0, 0},
    {"(-1)**(-3)",            POW, ival(-1),      ival(-3),      1, 1, 1, -1, 0, 0},
    {"(-1)**(-4)",            POW, ival(-1),      ival(-4),      1, 1, 1, 1, 0, 0},
    {"1**(-5)",               POW, ival(1),       ival(-5),      1, 1, 1, 1, 0, 0},
    {"(0,2)**2",              POW, cval(0, 2),    ival(2),       1, 1, 3, 0, -4.0, 0},
    {"(0,2)**(-1)",           POW, cval(0, 2),    ival(-1),      1, 1, 3, 0, 0.0, -0.5},
    {"2**N not known",        POW, ival(2),       unknown(DT_INT), 0, 0, 1, 0, 0, 0},
    {"complex product",       MUL, cval(1, 2),    cval(3, 4),    1, 1, 3, 0, -5.0, 10.0},
    {"complex quotient",      DIV, cval(-5, 10),  cval(3, 4),    1, 1, 3, 0, 1.0, 2.0},
    {"sum wraps",             ADD, ival(MAXLL),   ival(1),       1, 1, 1, MINLL, 0, 0},
    {"product wraps",         MUL, ival(MAXLL),   ival(2),       1, 1, 1, -2, 0, 0},
    {"MIN / -1 is MIN",       DIV, ival(MINLL),   ival(-1),      1, 1, 1, MINLL, 0, 0},
    {"2**63 wraps",           POW, ival(2),       ival(63),      1, 1, 1, MINLL, 0, 0},
    {"(-2)**63",              POW, ival(-2),      ival(63),      1, 1, 1, MINLL, 0, 0},
    {"3**MAX at once",        POW, ival(3),       ival(MAXLL),   1, 1, 1, -6148914691236517205LL, 0, 0},
    {"2**MIN is 0",           POW, ival(2),       ival(MINLL),   1, 1, 1, 0, 0, 0},
    {"2.0**MIN is 0.0",       POW, rval(2.0),     ival(MINLL),   1, 1, 2, 0, 0.0, 0},
    {"char sum not known",    ADD, sval("A", 1),  sval("B", 1),  0, 1, 4, 0, 0, 0},
    {"unknown operand",       ADD, unknown(DT_REAL), rval(1.0),  0, 0, 2, 0, 0, 0},
  };
  for (const Case &c : cases) {
    opvalue r{};
    apply(c.o, c.a, c.b, &r);
    SCOPED_TRACE(c.name);
    EXPECT_EQ((int)r.known, c.known);
    EXPECT_EQ((int)r.isconst, c.isconst);
    EXPECT_EQ(dtinfo[r.type.code].vclass, c.vclass);
    // A result without a value has nothing more to compare. The character sum still counts as
    // constant, so the two flags are separate.
    if (!r.known) continue;
    if (c.vclass == 1) {
      EXPECT_EQ(r.value.i, c.i);
    } else {
      EXPECT_DOUBLE_EQ(r.value.r[0], c.re);
      if (c.vclass == 3) {
        EXPECT_DOUBLE_EQ(r.value.r[1], c.im);
      }
    }
  }
  // Checked once for all rows: negative exponents are no zero divisors as long as the base is not
  // zero.
  EXPECT_EQ(countmsg(179), 0);
}

TEST_F(Carith, ZeroDivisorsGive179AndNoValue)
{
  struct Case {
    const char *name;
    op o;
    opvalue a, b;
  };
  // The powers belong here too: a zero base with a zero or negative exponent has no value, in
  // integer, real and complex alike.
  const Case cases[] = {
    {"1/0",          DIV, ival(1),         ival(0)},
    {"1.0/0.0",      DIV, rval(1.0),       rval(0.0)},
    {"1.0/-0.0",     DIV, rval(1.0),       rval(-0.0)},
    {"complex",      DIV, cval(1, 1),      cval(0, 0)},
    {"0**0",         POW, ival(0),         ival(0)},
    {"0**(-1)",      POW, ival(0),         ival(-1)},
    {"0.0**(-2)",    POW, rval(0.0),       ival(-2)},
    {"(0,0)**0",     POW, cval(0, 0),      ival(0)},
  };
  for (const Case &c : cases) {
    clearmsgs();
    opvalue r{};
    apply(c.o, c.a, c.b, &r);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.known, 0u);
    // Fatal, because the next line dereferences the message found.
    ASSERT_EQ(countmsg(179), 1);
    EXPECT_EQ(findmsg(179)->loc, 7);
  }
}

// A variable over a zero constant is no constant expression: it may stand in code that a test of
// that constant never runs.
TEST_F(Carith, ZeroDivisorOfAVariableIsNoFault)
{
  const opvalue dividends[] = {unknown(DT_INT), unknown(DT_REAL), unknown(DT_CPX)};
  const opvalue divisors[] = {ival(0), rval(0.0), cval(0, 0)};
  for (const opvalue &a : dividends)
    for (const opvalue &b : divisors) {
      clearmsgs();
      // Both operands are copied for each of the nine pairs, because cdiv may balance them in
      // place and the loops use them again.
      opvalue x = a, y = b, r{};
      cdiv(&x, &y, &r, 7);
      EXPECT_EQ(r.known, 0u);
      EXPECT_EQ(r.isconst, 0u);
      EXPECT_EQ(countmsg(179), 0);
    }
}

TEST_F(Carith, ResultMayBeTheSecondOperand)
{
  opvalue a = ival(5), b = rval(2.0);
  // The result overwrites the divisor, so both operands must be read before anything is stored: 5
  // becomes 5.0, divided by 2.0 gives 2.5, and b ends up real.
  cdiv(&a, &b, &b, 1);
  EXPECT_EQ(b.type.code, DT_REAL);
  EXPECT_DOUBLE_EQ(b.value.r[0], 2.5);
  opvalue x = ival(3), y = ival(4);
  cadd(&x, &y, &y, 1);
  EXPECT_EQ(y.value.i, 7);
  // MIN has no positive counterpart in 64 bits, so its negation wraps back to MIN.
  opvalue m = ival(MINLL);
  cneg(&m);
  EXPECT_EQ(m.value.i, MINLL);
  opvalue c = cval(1, -2);
  cneg(&c);
  EXPECT_DOUBLE_EQ(c.value.r[1], 2.0);
}

TEST_F(Carith, RelationsAreDefaultLogical)
{
  struct Case {
    const char *name;
    int op;
    opvalue a, b;
    int known;
    int64_t value;
  };
  // True is -1 and false is 0. The shorter string is compared as if filled up with blanks, so
  // "ABC" equals "ABC  ". Complex operands get no value even when they are equal.
  const Case cases[] = {
    {"blank padding",    OP_EQ, sval("ABC", 3),   sval("ABC  ", 5), 1, -1},
    {"ABC < ABD",        OP_LT, sval("ABC", 3),   sval("ABD", 3),   1, -1},
    {"ABC > ABD",        OP_GT, sval("ABC", 3),   sval("ABD", 3),   1, 0},
    {"1 < 2.5 balanced", OP_LT, ival(1),          rval(2.5),        1, -1},
    {"2 >= 2",           OP_GE, ival(2),          ival(2),          1, -1},
    {"2 <= 1",           OP_LE, ival(2),          ival(1),          1, 0},
    {"1.0 /= 1.0",       OP_NE, rval(1.0),        rval(1.0),        1, 0},
    {"complex never",    OP_EQ, cval(1, 0),       cval(1, 0),       0, 0},
    {"unknown operand",  OP_EQ, unknown(DT_INT),  ival(1),          0, 0},
  };
  for (const Case &c : cases) {
    opvalue r{};
    ccompare(c.op, &c.a, &c.b, &r, 1);
    SCOPED_TRACE(c.name);
    // The type is logical even when the outcome is not known, so it is checked for every row.
    EXPECT_EQ(r.type.code, DT_LOG);
    EXPECT_EQ((int)r.known, c.known);
    if (c.known) {
      EXPECT_EQ(r.value.i, c.value);
    }
  }
  double nan = std::nan("");
  // NaN is not equal even to itself, so the result must not be the 0 of equality.
  EXPECT_EQ(dblcmp(&nan, &nan), 1);
}

TEST_F(Carith, DigitStringsInABase)
{
  int64_t v = -1;
  EXPECT_EQ(basetoll("1A", 2, 16, &v), 0);
  EXPECT_EQ(v, 26);
  EXPECT_EQ(basetoll("1a", 2, 16, &v), 0);
  EXPECT_EQ(v, 26);
  // 9 is no digit in base 8, so the call fails after the 1 has been taken in.
  EXPECT_EQ(basetoll("19", 2, 8, &v), 2);
  EXPECT_EQ(v, 1); // the value so far stays
  EXPECT_EQ(basetoll("ZZ", 2, 36, &v), 0);
  // Z stands for 35, the highest digit in base 36.
  EXPECT_EQ(v, 35 * 36 + 35);
  EXPECT_EQ(basetoll("1-", 2, 10, &v), 2);
  // A 1 with sixteen zeros is 16**16, or 2**64. The overflow is not reported: the call succeeds
  // with the wrapped value.
  EXPECT_EQ(basetoll("10000000000000000", 17, 16, &v), 0); // 2**64 wraps to 0
  EXPECT_EQ(v, 0);
  // The same wrapping quotient as in the DIV table, here asked of the integer helper directly.
  int64_t a = MINLL, b = -1, q = 0;
  EXPECT_EQ(lldiv(&q, &a, &b), 0);
  EXPECT_EQ(q, MINLL);
  EXPECT_EQ(llcmp(&a, &b), -1);
}
