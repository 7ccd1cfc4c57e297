// Intrinsic constant folding on hand-built argument chains: the value folds, the inquiry folds
// against the default kind tables, the callbacks' in-place changes and the table of names.
#include "driver/driver.h"
#include "expr/expr.h"
#include "msgtrace.h"
#include "opvals.h"
#include "statements/statements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// This value has no positive counterpart in 64 bits, so ABS, a division by -1 and a negated shift
// count would overflow on it. The cases below use it for that.
constexpr int64_t MINLL = std::numeric_limits<int64_t>::min();
constexpr int NOTFOLDED = 0x7fff0001; // the case expects no value

// A chain of argument records from operand values, the first at position 1, the next at 2, ...
struct chain {
  // The records point at each other inside this vector, so the links hold just as long as the
  // vector keeps its storage. Whoever adds a record later must call link() again.
  std::vector<actarg> recs;
  chain(std::initializer_list<opvalue> ops)
  {
    uint32_t pos = 1;
    for (const opvalue &o : ops) {
      actarg a{};
      a.cls = EX_VALUE;
      a.index = pos - 1; // in index order, as the folds see a reference's arguments
      a.pos = pos++;
      a.kind = AC_SCA;
      a.op = o;
      recs.push_back(a);
    }
    // The links are made after the last push_back, because a growing vector moves its records and
    // would leave earlier pointers dangling.
    link();
  }
  // A plain copy would keep next pointers into the records of the source. The case tables depend
  // on this: their vectors are filled by copying from an initializer list whose elements are gone
  // afterwards.
  chain(const chain &o) : recs(o.recs) { link(); }
  chain &operator=(const chain &o)
  {
    recs = o.recs;
    link();
    return *this;
  }
  void link()
  {
    // The last record is not touched and keeps the null next from its initialization, which ends
    // the chain. An empty chain makes no pass, since the test adds 1 to i instead of subtracting 1
    // from an unsigned size of 0.
    for (size_t i = 0; i + 1 < recs.size(); i++) recs[i].next = &recs[i + 1];
  }
  // An empty chain gives null, which is how a call without arguments reaches a fold.
  actarg *first() { return recs.empty() ? nullptr : &recs[0]; }
};

typedesc rtype(int code, int len = 0)
{
  typedesc t;
  t.code = (int8_t)code;
  PSetQCharsize(&t, len);
  return t;
}

struct Folds : ::testing::Test {
  void SetUp() override
  {
    clearmsgs();
    // The pool is made once and stays for later tests. The messages and the table of default
    // types, by contrast, are cleared for each test, so counts and kinds do not depend on the
    // order of the tests.
    if (!localpool) localpool = qcreate(0, "local");
    vendorset = 8;
    memset(default_types, 0, sizeof default_types);
  }
};

// Which expected value counts depends on the class of rescode: i for class 1, which covers
// integers and logicals, otherwise r, with im for complex results. In the real rows i is a mere
// filler, but NOTFOLDED in it is honoured for every type.
struct Case {
  const char *name;
  foldfn fold;
  chain args;
  int rescode;
  int64_t i;       // expected integer value, or NOTFOLDED
  double r = 0.0;  // expected real part when the result is real or complex
  double im = 0.0;
};

void runcases(std::vector<Case> &cases)
{
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The length matters for character results alone, and one character is enough for this use.
    typedesc rt = rtype(c.rescode, c.rescode == DT_CHAR ? 1 : 0);
    cvalue out{};
    int folded = c.fold(c.args.first(), &rt, &out);
    // This comes before the look at the result class, so a real or complex case can expect no
    // value too.
    if (c.i == NOTFOLDED) {
      EXPECT_EQ(folded, 0);
      continue;
    }
    // A failure here leaves runcases, and the remaining cases of the table are not run; a wrong
    // value further down does not stop them.
    ASSERT_EQ(folded, 1);
    int cls = valclass(c.rescode);
    if (cls == 1) {
      EXPECT_EQ(out.i, c.i);
    } else {
      EXPECT_DOUBLE_EQ(out.r[0], c.r);
      // A real result must leave the second part at 0, so a fold that writes there by mistake is
      // caught.
      EXPECT_DOUBLE_EQ(out.r[1], cls == 3 ? c.im : 0.0);
    }
  }
}

} // namespace

// The unfolded rows matter as much as the values: wrong types, unknown operands, shift counts
// beyond the width and conversions that do not fit must be declined and not answered with a
// made-up number.
TEST_F(Folds, ValueFolds)
{
  // Shifts work on the width of the type and fill with zeros: ISHFT(-1,-28) leaves the top 4 of 32
  // bits, which is 15, and a 1 moved into the sign bit gives -2147483648. A count equal to the
  // width gives 0; one more is declined. MOD takes the sign of the dividend and MODULO that of the
  // divisor, so -7 and 2 give -1 and 1. NINT rounds halves away from zero. A true logical is -1.
  std::vector<Case> cases = {
    {"IAND(12,10)",        foldiand,  {ival(12), ival(10)},              DT_INT, 8},
    {"IOR(12,10)",         foldior,   {ival(12), ival(10)},              DT_INT, 14},
    {"IEOR(12,10)",        foldieor,  {ival(12), ival(10)},              DT_INT, 6},
    {"IAND of reals",      foldiand,  {rval(1.0), rval(2.0)},            DT_INT, NOTFOLDED},
    {"NOT(0)",             foldnot,   {ival(0)},                         DT_INT, -1},
    {"ISHFT(-1,-28)",      foldishft, {ival(-1), ival(-28)},             DT_INT, 15},
    {"ISHFT(1,31)",        foldishft, {ival(1), ival(31)},               DT_INT, -2147483648LL},
    {"ISHFT(1,32) is 0",   foldishft, {ival(1), ival(32)},               DT_INT, 0},
    {"ISHFT(1,33)",        foldishft, {ival(1), ival(33)},               DT_INT, NOTFOLDED},
    {"ISHFT(1,-33)",       foldishft, {ival(1), ival(-33)},              DT_INT, NOTFOLDED},
    {"ISHFT(1,MIN)",       foldishft, {ival(1), ival(MINLL)},            DT_INT, NOTFOLDED},
    {"ISHFT(1_8,40)",      foldishft, {ival(1, DT_I8), ival(40)},        DT_I8, 1LL << 40},
    {"ISHFT(-1_8,-60)",    foldishft, {ival(-1, DT_I8), ival(-60)},      DT_I8, 15},
    {"ISHFT(1_8,63)",      foldishft, {ival(1, DT_I8), ival(63)},        DT_I8, MINLL},
    {"ISHFT(1_2,15)",      foldishft, {ival(1, DT_I2), ival(15)},        DT_I2, -32768},
    {"LEN('ABC')",         foldlen,   {sval("ABC", 3)},                  DT_INT, 3},
    {"LEN of CHAR*(*)",    foldlen,   {sval("", 0)},                     DT_INT, NOTFOLDED},
    {"ICHAR('A')",         foldichar, {sval("A", 1)},                    DT_INT, 65},
    {"INT(3.7)",           foldconv,  {rval(3.7)},                       DT_INT, 3},
    {"INT(-3.7)",          foldconv,  {rval(-3.7)},                      DT_INT, -3},
    {"REAL(2)",            foldconv,  {ival(2)},                         DT_REAL, 0, 2.0},
    {"INT(1.0D300)",       foldconv,  {rval(1e300, DT_DBLE)},            DT_INT, NOTFOLDED},
    {"INT(NaN)",           foldconv,  {rval(std::nan(""))},              DT_INT, NOTFOLDED},
    {"INUM('12')",         foldconv,  {sval("12", 2)},                   DT_INT, NOTFOLDED},
    {"INT(X)",             foldconv,  {unknown(DT_REAL)},                DT_INT, NOTFOLDED},
    {"CMPLX(1,2)",         foldcmplx, {ival(1), ival(2)},                DT_CPX, 0, 1.0, 2.0},
    {"CMPLX(1.5)",         foldcmplx, {rval(1.5)},                       DT_CPX, 0, 1.5, 0.0},
    {"AIMAG((1,2))",       foldaimag, {cval(1, 2)},                      DT_REAL, 0, 2.0},
    {"MAX(1,2.5,2)",       foldmax,   {ival(1), rval(2.5), ival(2)},     DT_REAL, 0, 2.5},
    {"MIN(3,-4,7)",        foldmin,   {ival(3), ival(-4), ival(7)},      DT_INT, -4},
    {"MIN with unknown",   foldmin,   {ival(3), unknown(DT_INT)},        DT_INT, NOTFOLDED},
    {"ABS(-3)",            foldabs,   {ival(-3)},                        DT_INT, 3},
    {"ABS(MIN) stays",     foldabs,   {ival(MINLL)},                     DT_INT, MINLL},
    {"ABS((3,4))",         foldabs,   {cval(3, 4)},                      DT_REAL, 0, 5.0},
    {"ABS(-2.5)",          foldabs,   {rval(-2.5)},                      DT_REAL, 0, 2.5},
    {"DIM(5,3)",           folddim,   {ival(5), ival(3)},                DT_INT, 2},
    {"DIM(3,5)",           folddim,   {ival(3), ival(5)},                DT_INT, 0},
    {"AINT(-2.7)",         foldaint,  {rval(-2.7)},                      DT_REAL, 0, -2.0},
    {"NINT(2.5)",          foldanint, {rval(2.5)},                       DT_INT, 3},
    {"NINT(-2.5)",         foldanint, {rval(-2.5)},                      DT_INT, -3},
    {"NINT(1.0D300)",      foldanint, {rval(1e300, DT_DBLE)},            DT_INT, NOTFOLDED},
    {"ANINT(2.4)",         foldanint, {rval(2.4)},                       DT_REAL, 0, 2.0},
    {"MOD(-7,2)",          foldmod,   {ival(-7), ival(2)},               DT_INT, -1},
    {"MOD(MIN,-1)",        foldmod,   {ival(MINLL), ival(-1)},           DT_INT, 0},
    {"AMOD(7.5,2.0)",      foldmod,   {rval(7.5), rval(2.0)},            DT_REAL, 0, 1.5},
    {"MODULO(-7,2)",       foldmodulo,{ival(-7), ival(2)},               DT_INT, 1},
    {"MODULO(7,-2)",       foldmodulo,{ival(7), ival(-2)},               DT_INT, -1},
    {"MODULO(-2147483647,10)", foldmodulo, {ival(-2147483647), ival(10)}, DT_INT, 3},
    {"MODULO(MIN,-1)",     foldmodulo,{ival(MINLL), ival(-1)},           DT_INT, 0},
    {"MODULO(-7.0,2.0)",   foldmodulo,{rval(-7.0), rval(2.0)},           DT_REAL, 0, 1.0},
    {"LGE('B','A')",       foldlge,   {sval("B", 1), sval("A", 1)},      DT_LOG, -1},
    {"LLT('B','A')",       foldllt,   {sval("B", 1), sval("A", 1)},      DT_LOG, 0},
    {"BLT(-1,2) signed",   foldblt,   {ival(-1), ival(2)},               DT_LOG, -1},
    {"BGE of one record",  foldbge,   {ival(1)},                         DT_LOG, NOTFOLDED},
  };
  runcases(cases);
  // Message 179 belongs to zero divisors. The divisions of the smallest integer by -1 must be
  // folded to 0 without raising it.
  EXPECT_EQ(countmsg(179), 0);
}

TEST_F(Folds, ZeroDivisorsOfModAndModulo)
{
  // Negative zero has to count as a zero divisor as well. Declining the fold is not enough, since
  // each row must also raise its message, which makes four.
  std::vector<Case> cases = {
    {"MOD(7,0)",        foldmod,    {ival(7), ival(0)},         DT_INT, NOTFOLDED},
    {"AMOD(7.0,-0.0)",  foldmod,    {rval(7.0), rval(-0.0)},    DT_REAL, NOTFOLDED},
    {"MODULO(7,0)",     foldmodulo, {ival(7), ival(0)},         DT_INT, NOTFOLDED},
    {"MODULO(7.0,0.0)", foldmodulo, {rval(7.0), rval(0.0)},     DT_REAL, NOTFOLDED},
  };
  runcases(cases);
  EXPECT_EQ(countmsg(179), 4);
  EXPECT_EQ(findmsg(179)->loc, 2); // at the divisor
}

TEST_F(Folds, InPlaceChanges)
{
  // The result type is REAL, so the integers 1 and 2 are converted inside their own records before
  // the comparison. Code that reads the chain after the fold sees 1.0 and 2.0, not the original
  // operands.
  chain mm = {ival(1), rval(2.5), ival(2)};
  typedesc r = rtype(DT_REAL);
  cvalue out{};
  ASSERT_EQ(foldmax(mm.first(), &r, &out), 1);
  EXPECT_EQ(mm.recs[0].op.type.code, DT_REAL);
  EXPECT_DOUBLE_EQ(mm.recs[2].op.value.r[0], 2.0);

  // Text operands are compared as text, and the answer is given through out.text and not through
  // the numeric parts.
  chain s = {sval("B", 1), sval("A", 1)};
  typedesc c1 = rtype(DT_CHAR, 1);
  ASSERT_EQ(foldmin(s.first(), &c1, &out), 1);
  EXPECT_EQ(std::string(out.text, 1), "A");

  // The two strings differ in the last character, C before D, so LGT is false. The fold still
  // answers 1, because a false result is a known value.
  chain l = {sval("ABC", 3), sval("ABD", 3)};
  typedesc lg = rtype(DT_LOG);
  ASSERT_EQ(foldlgt(l.first(), &lg, &out), 1);
  EXPECT_EQ(l.recs[0].op.type.code, DT_LOG); // the relation is kept in the first record
  EXPECT_EQ(l.recs[0].op.value.i, 0);

  // The rounded value stays in the record as a real, -3.0, although the result asked for is an
  // integer.
  chain n = {rval(-2.5)};
  typedesc i4 = rtype(DT_INT);
  ASSERT_EQ(foldanint(n.first(), &i4, &out), 1);
  EXPECT_DOUBLE_EQ(n.recs[0].op.value.r[0], -3.0);

  // The second argument becomes the imaginary part and is converted in its own record, from the
  // integer 2 to 2.0.
  chain cx = {ival(1), ival(2)};
  typedesc cp = rtype(DT_CPX);
  ASSERT_EQ(foldcmplx(cx.first(), &cp, &out), 1);
  EXPECT_DOUBLE_EQ(cx.recs[1].op.value.r[0], 2.0);

  // With a character result the conversion goes from code to character, so 65 gives the letter A.
  chain ch = {ival(65)};
  typedesc ch1 = rtype(DT_CHAR, 1);
  ASSERT_EQ(foldconv(ch.first(), &ch1, &out), 1);
  EXPECT_EQ(out.text[0], 'A');
}

TEST_F(Folds, InquiryFolds)
{
  // An inquiry needs the type of its argument and not the value, so unknown operands must fold
  // here, whereas the value folds decline them.
  opvalue r8var = unknown(DT_R8);
  opvalue iplus0 = unknown(DT_INT); // I+0: a value not known
  opvalue ch5 = sval("HELLO", 5);
  opvalue k8 = ival(1, DT_I8);
  // An explicit kind is carried beside the type code, as in the constant 1_8.
  k8.type.kind = 8;
  // A complex kind is that of one part, so COMPLEX*16 gives 8. Nine decimal digits fit in 4 bytes
  // and ten need 8, while 19 exceed even those, since the largest value is about 9.2E18.
  // SELECTED_CHAR_KIND ignores case and outer blanks. STORAGE_SIZE counts bits, so five characters
  // give 40. The last three rows depend on the running program and stay unfolded.
  std::vector<Case> cases = {
    {"KIND(0)",                 foldkind,    {ival(0)},                 DT_INT, 4},
    {"KIND(.TRUE.)",            foldkind,    {ival(-1, DT_LOG)},        DT_INT, 4},
    {"KIND(1.0)",               foldkind,    {rval(1.0)},               DT_INT, 4},
    {"KIND(1.0D0)",             foldkind,    {rval(1.0, DT_DBLE)},      DT_INT, 8},
    {"KIND(X) of REAL*8",       foldkind,    {r8var},                   DT_INT, 8},
    {"KIND of COMPLEX*16",      foldkind,    {cval(0, 0, DT_C16)},      DT_INT, 8},
    {"KIND of COMPLEX",         foldkind,    {cval(0, 0)},              DT_INT, 4},
    {"KIND of CHARACTER",       foldkind,    {ch5},                     DT_INT, 1},
    {"KIND(I+0)",               foldkind,    {iplus0},                  DT_INT, 4},
    {"KIND(1_8)",               foldkind,    {k8},                      DT_INT, 8},
    {"KIND of TYPELESS",        foldkind,    {ival(1, DT_BHOL)},        DT_INT, NOTFOLDED},
    {"SELECTED_INT_KIND(9)",    foldselik,   {ival(9)},                 DT_INT, 4},
    {"SELECTED_INT_KIND(10)",   foldselik,   {ival(10)},                DT_INT, 8},
    {"SELECTED_INT_KIND(19)",   foldselik,   {ival(19)},                DT_INT, -1},
    {"SELECTED_CHAR_KIND('ascii')", foldselck, {sval("ascii", 5)},      DT_INT, 1},
    {"SELECTED_CHAR_KIND(' Default ')", foldselck, {sval(" Default ", 9)}, DT_INT, 1},
    {"SELECTED_CHAR_KIND('ISO_10646')", foldselck, {sval("ISO_10646", 9)}, DT_INT, 2},
    {"SELECTED_CHAR_KIND('ASC')", foldselck, {sval("ASC", 3)},          DT_INT, -1},
    {"BIT_SIZE(0)",             foldbitsize, {ival(0)},                 DT_INT, 32},
    {"BIT_SIZE(0_8)",           foldbitsize, {ival(0, DT_I8)},          DT_INT, 64},
    {"DIGITS of INTEGER*4",     folddigits,  {ival(0, DT_I4)},          DT_INT, 31},
    {"DIGITS of REAL*4",        folddigits,  {rval(0, DT_R4)},          DT_INT, 24},
    {"DIGITS of DOUBLE",        folddigits,  {rval(0, DT_DBLE)},        DT_INT, 53},
    {"EPSILON of REAL*8",       foldepsilon, {rval(0, DT_R8)},          DT_R8, 0, std::ldexp(1.0, -52)},
    {"TINY of REAL",            foldtiny,    {rval(0)},                 DT_REAL, 0, std::ldexp(1.0, -126)},
    {"HUGE of INTEGER*4",       foldhuge,    {ival(0, DT_I4)},          DT_I4, 2147483647},
    {"HUGE of INTEGER*8",       foldhuge,    {ival(0, DT_I8)},          DT_I8, std::numeric_limits<int64_t>::max()},
    {"HUGE of REAL",            foldhuge,    {rval(0)},                 DT_REAL, 0, (double)3.40282347E38L},
    {"MAXEXPONENT of REAL*8",   foldmaxexp,  {rval(0, DT_R8)},          DT_INT, 1024},
    {"MINEXPONENT of REAL",     foldminexp,  {rval(0)},                 DT_INT, -125},
    {"RADIX(1.0)",              foldradix,   {rval(1.0)},               DT_INT, 2},
    {"STORAGE_SIZE of REAL*8",  foldstsize,  {rval(0, DT_R8)},          DT_INT, 64},
    {"STORAGE_SIZE of CHAR*5",  foldstsize,  {ch5},                     DT_INT, 40},
    {"SECNDS(0.0)",             foldsecnds,  {rval(0.0)},               DT_REAL, NOTFOLDED},
    {"ALLOCATED(A)",            foldallocated, {unknown(DT_REAL)},      DT_LOG, NOTFOLDED},
    {"NUMBER_OF_PROCESSORS()",  foldnproc,   {},                        DT_INT, NOTFOLDED},
  };
  runcases(cases);

  chain sz = {rval(0)};
  // A single REAL takes 4 bytes, so the answer 12 can come just from this count and not from the
  // type.
  sz.recs[0].count = 12;
  typedesc i4 = rtype(DT_INT);
  cvalue out{};
  ASSERT_EQ(foldsizeof(sz.first(), &i4, &out), 1);
  EXPECT_EQ(out.i, 12); // SIZEOF stays in bytes
}

TEST_F(Folds, SelectedRealKind)
{
  // P, R and RADIX as the argument list leaves them: a supplied argument has no position.
  auto srk = [](opvalue p, opvalue r, opvalue radix, int written) {
    chain c = {p, r, radix};
    // The bits of written stand for P, R and RADIX from the lowest up. The value 5 is 1 + 4: P and
    // RADIX were written, and R was supplied.
    for (int i = 0; i < 3; i++)
      if (!(written & (1 << i))) c.recs[i].pos = ARGSUPPLIED;
    typedesc i4 = rtype(DT_INT);
    cvalue out{};
    // Cleared first, so that the check below proves that this very call set it. A declined fold
    // returns before that check.
    kindfamily = 0;
    if (!foldselrk(c.first(), &i4, &out)) return (int64_t)NOTFOLDED;
    EXPECT_EQ(kindfamily, TK_REAL);
    return out.i;
  };
  // A negative answer names the request that cannot be met: -1 for the precision, -2 for the
  // range, -3 for both and -5 for the radix. The last row asks for the largest 64-bit precision,
  // which must end in -1 and not overflow on the way.
  struct { const char *name; int64_t p, r, radix; int written; int64_t expect; } cases[] = {
    {"P=6",            6,   0, 2, 1, 4},
    {"P=15",          15,   0, 2, 1, 8},
    {"P=16",          16,   0, 2, 1, 16},
    {"P=40",          40,   0, 2, 1, -1},
    {"R=10",           0,  10, 2, 2, 4},
    {"R=38",           0,  38, 2, 2, 8},
    {"P=6,R=400",      6, 400, 2, 3, -2},
    {"P=40,R=400",    40, 400, 2, 3, -3},
    {"RADIX=10",       6,   0, 10, 5, -5},
    {"RADIX=2",        6,   0, 2, 5, 4},
    {"P=MAX",  std::numeric_limits<int64_t>::max(), 0, 2, 1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(srk(ival(c.p), ival(c.r), ival(c.radix), c.written), c.expect);
  }
  SCOPED_TRACE("an unknown P");
  // P is marked as written but has no known value, so no kind may be chosen for it.
  EXPECT_EQ(srk(unknown(DT_INT), ival(0), ival(2), 1), NOTFOLDED);
}

TEST_F(Folds, SizeOfArraysAndSections)
{
  dimnode a2{0, 4, 0, 0, nullptr}, a1{1, 10, 0, 0, &a2};  // A(10, 0:4)
  // The first two numbers of a dimension are its lower and upper bound, and the last is the link
  // to the next dimension. That is why A has to be written from its last dimension to its first.
  dimnode b1{1, 1, 0x20, 0, nullptr};                       // B(*): extent-1 dummy, assumed size
  dimnode c1{5, 1, 0, 0, nullptr};                           // C(5:1)
  dimnode d1{1, 0, 0x1, 0, nullptr};                         // D(N)
  locsym a{}, b{}, c{}, d{};
  a.dims = &a1, b.dims = &b1, c.dims = &c1, d.dims = &d1;
  auto size = [](locsym *sym, int64_t dim, uint32_t cls, uint32_t count) {
    opvalue arr = unknown(DT_R4);
    arr.sym = sym;
    chain ch = {arr};
    // A dim of 0 means that the call has no DIM argument. The assignment replaces the records, so
    // cls and count have to be set after it.
    if (dim) ch = chain{arr, ival(dim)};
    ch.recs[0].cls = cls;
    ch.recs[0].count = count;
    typedesc i4 = rtype(DT_INT);
    cvalue out{};
    return foldsize(ch.first(), &i4, &out) ? out.i : NOTFOLDED;
  };
  // The extents are 10 and 4 - 0 + 1 = 5, whose product is 50. With DIM=2 the second extent alone
  // is the answer, and DIM=3 goes beyond the rank and is declined.
  EXPECT_EQ(size(&a, 0, EX_ARRAY, 200), 50);
  EXPECT_EQ(size(&a, 2, EX_ARRAY, 200), 5);
  EXPECT_EQ(size(&a, 3, EX_ARRAY, 200), NOTFOLDED);
  EXPECT_EQ(size(&a, 0, EX_SECTION, 24), 6);       // 24 bytes of REAL*4
  EXPECT_EQ(size(&a, 0, EX_SECTION, 0), NOTFOLDED); // a section of unknown size
  EXPECT_EQ(size(&b, 0, EX_ARRAY, 4), 1);           // flag 32 alone is a constant bound
  // The bounds 5:1 give 1 - 5 + 1 = -3, which is answered as 0 and not as a negative size.
  EXPECT_EQ(size(&c, 0, EX_ARRAY, 0), 0);           // an extent below 0 counts 0
  EXPECT_EQ(size(&d, 0, EX_ARRAY, 0), NOTFOLDED);
}

TEST_F(Folds, ContractAndHelpers)
{
  typedesc i4 = rtype(DT_INT);
  cvalue out{};
  chain absent = {ival(1)};
  // Class 0 marks an argument that is not there. Every routine in the table must decline it, just
  // like a null chain, before it looks at the operand.
  absent.recs[0].cls = 0;
  for (const foldname &f : foldnames) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.fold(nullptr, &i4, &out), 0);
    EXPECT_EQ(f.fold(absent.first(), &i4, &out), 0);
  }
  // A complex type counts the size of one part, so DT_C8 gives 4 and DT_C16 gives 8. Types without
  // a numeric kind size, such as the records, give 0.
  struct { int code, size; } sizes[] = {
    {DT_B, 1}, {DT_L1, 1}, {DT_CHAR, 1}, {DT_I1, 1}, {DT_L2, 2}, {DT_I2, 2}, {27, 2},
    {DT_L4, 4}, {DT_I4, 4}, {DT_R4, 4}, {DT_LOG, 4}, {DT_INT, 4}, {DT_REAL, 4}, {DT_CPX, 4},
    {DT_C8, 4}, {DT_R8, 8}, {DT_I8, 8}, {DT_L8, 8}, {DT_DBLE, 8}, {DT_C16, 8}, {DT_R16, 16},
    {DT_C32, 16}, {DT_THOL, 0}, {DT_REC90, 0},
  };
  for (const auto &s : sizes) EXPECT_EQ(kindsize(s.code), s.size) << s.code;
  EXPECT_EQ(pow10(0), 1.0);
  // Negative exponents give 0 and not a fraction, so a caller must not expect 0.001 here.
  EXPECT_EQ(pow10(-3), 0.0);
  EXPECT_EQ(pow10(3), 1000.0);
  EXPECT_TRUE(std::isinf(pow10(std::numeric_limits<int64_t>::max()))); // stops at infinity
}

TEST_F(Folds, NameTable)
{
  std::set<std::string> names;
  std::set<foldfn> routines;
  for (const foldname &f : foldnames) {
    // The insertion reports false for a name that is already in the set, so a duplicate is named
    // in the failure.
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    routines.insert(f.fold);
  }
  // Many names share a routine, which is why 182 names lead to 46 folds. Adding an intrinsic means
  // raising the first count, and the second as well if it brings a new routine.
  EXPECT_EQ(names.size(), 182u);
  EXPECT_EQ(routines.size(), 46u);
  struct { const char *name; foldfn fold; } spot[] = {
    {"KIQNNT", foldanint}, {"HIXOR", foldieor}, {"AKMIN0", foldmin}, {"KMAX1", foldmax},
    {"STORAGE_SIZE", foldstsize}, {"SIZEOF", foldsizeof}, {"BLT", foldblt}, {"EPPREC", folddigits},
  };
  for (const auto &s : spot) {
    bool found = false;
    // Name and routine must match in the same entry; a name that is present but bound to another
    // fold does not count as found.
    for (const foldname &f : foldnames) found |= !strcmp(f.name, s.name) && f.fold == s.fold;
    EXPECT_TRUE(found) << s.name;
  }
}
