// Declarators: array specifications of every shape with their messages and 64-bit bounds, the
// dimension list a symbol gets (repeats, dummies, deferred shape), the entity declarator's class
// checks, and the bounded stack of open definitions.
#include "declfix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test feeds a short declarator text to the declaration parser and checks the bounds it
// records, the flags left on the symbol and the numbered messages raised. The base fixture
// supplies a clean specification part; the helpers here place the scan where arrayspec and entdecl
// start, and make symbols ahead of the parse. Messages pile up until clearmsgs, so a case either
// clears them first or counts on the running total.
struct Decl : SpecPart {
  void SetUp() override
  {
    loadcatalogue();
    SpecPart::SetUp();
  }

  // The statement text with the name token current and the scan position after it.
  static void at(const char *text)
  {
    fillstmt("", text);
    gettok();
  }

  static arrspec *spec(const char *text, int mode = 0)
  {
    at(text);
    return arrayspec(mode);
  }

  // Creates the symbol before the parser meets the name, so a test can preset class, type or
  // usage; the later lookup by the parser reaches the same symbol.
  static locsym *sym(const char *name)
  {
    return loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
  }
};

TEST_F(Decl, ShapesOfArraySpecifications)
{
  // lower, upper and flags describe the first dimension. A bound that is absent or not constant is
  // expected as 0 with a flag telling why: A(N:4) gives lower 0 with DF_LOWVAR and upper 4. A lone
  // upper bound gets lower bound 1.
  struct c { const char *text; int shape; uint32_t rank; int64_t lower, upper; uint8_t flags; };
  const c cases[] = {
    {"A(10)",         SHAPE_EXPLICIT,    1, 1, 10, 0},
    {"A(-2:3)",       SHAPE_EXPLICIT,    1, -2, 3, 0},
    {"A(0:*)",        SHAPE_ASSUMEDSIZE, 1, 0, 0, DF_ASSUMED},
    {"A(*)",          SHAPE_ASSUMEDSIZE, 1, 1, 0, DF_ASSUMED},
    {"A(2:)",         SHAPE_ASSUMED,     1, 2, 0, DF_NOUPPER},
    {"A(:,:)",        SHAPE_DEFERRED,    2, 0, 0, DF_DEFERRED},
    {"A(N)",          SHAPE_EXPLICIT,    1, 1, 0, DF_UPVAR},
    {"A(N:4)",        SHAPE_EXPLICIT,    1, 0, 4, DF_LOWVAR},
    {"A(3000000000)", SHAPE_EXPLICIT,    1, 1, 3000000000LL, 0},
  };
  // N is the bound in two rows that must raise no message, so it has an integer type before they
  // are parsed.
  sym("N")->type.code = DT_I4;
  for (const c &k : cases) {
    clearmsgs();
    arrspec *s = spec(k.text);
    ASSERT_NE(s, nullptr) << k.text;
    EXPECT_EQ(s->shape, k.shape) << k.text;
    EXPECT_EQ(s->rank, k.rank) << k.text;
    EXPECT_EQ(s->dims[0].lower, k.lower) << k.text;
    EXPECT_EQ(s->dims[0].upper, k.upper) << k.text;
    EXPECT_EQ(s->dims[0].flags, k.flags) << k.text;
    EXPECT_TRUE(raisedmsgs().empty()) << k.text << ": message " << raisedmsgs()[0].number;
    // arrayspec stops on the closing parenthesis and does not step past it.
    EXPECT_TRUE(tokkind == TT_OTHER && tokchar == ')') << k.text;
  }
}

TEST_F(Decl, MessagesOfArraySpecifications)
{
  // A star before the last dimension is reported, yet the shape still comes back as assumed-size.
  arrspec *s = spec("A(*, 10)");
  EXPECT_EQ(countmsg(537), 1);
  EXPECT_EQ(s->shape, SHAPE_ASSUMEDSIZE);

  // From Fortran 90 on an upper bound below the lower one makes an array of no elements.
  clearmsgs();
  s = spec("A(5:1)");
  EXPECT_EQ(countmsg(178), 0);
  EXPECT_EQ(s->dims[0].flags, 0);
  EXPECT_EQ(s->dims[0].upper, 1);

  // The language level is a global that the fixture does not visibly restore, so it is saved here
  // and put back after the last case that needs the older rule.
  int level = langlevel;
  langlevel = 1;
  clearmsgs();
  s = spec("A(5:1)");
  EXPECT_EQ(countmsg(178), 1);
  EXPECT_EQ(s->dims[0].flags, DF_BACKWARD);

  clearmsgs();
  // Both bounds lie above 2147483647, the largest signed 32-bit value. The larger one first is
  // backward; the same pair swapped below is in order.
  s = spec("A(3000000000:2147483648)");
  EXPECT_EQ(countmsg(178), 1) << "bounds compared in 64 bits";
  clearmsgs();
  s = spec("A(2147483648:3000000000)");
  EXPECT_EQ(countmsg(178), 0);
  langlevel = level;

  clearmsgs();
  // One dimension plus 22 more makes 23, above MAXDIMS: one message, and the rank stops at the
  // limit.
  std::string many = "A(1";
  for (int i = 0; i < 22; i++) many += ",1";
  s = spec((many + ")").c_str());
  EXPECT_EQ(countmsg(23), 1);
  EXPECT_EQ(s->rank, (uint32_t)MAXDIMS);

  clearmsgs();
  s = spec("A(10, 20)", DECL_DEFERRED);
  EXPECT_EQ(countmsg(623), 1);
  EXPECT_EQ(s->shape, SHAPE_DEFERRED);

  clearmsgs();
  s = spec("A(10, *)", DECL_EXPLICIT);
  EXPECT_EQ(countmsg(664), 1);

  clearmsgs();
  // A null type still counts as an open definition here: the variable bound N is reported and
  // flagged DF_UPREQ instead of DF_UPVAR.
  typedefpush(nullptr);
  s = spec("A(N)");
  EXPECT_EQ(countmsg(170), 1);
  EXPECT_EQ(s->dims[0].flags, DF_UPREQ);
  typedefpop();
}

TEST_F(Decl, DimensionListsOfSymbols)
{
  locsym *a = sym("A");
  setdims(1, a, spec("A(10)"));
  EXPECT_EQ(countmsg(242) + countmsg(11), 0);
  // Nothing is cleared between these calls. Repeating equal bounds raises 242, and different
  // bounds raise 11.
  setdims(1, a, spec("A(10)"));
  EXPECT_EQ(countmsg(242), 1);
  setdims(1, a, spec("A(20)"));
  EXPECT_EQ(countmsg(11), 1);
  ASSERT_NE(a->dims, nullptr);
  EXPECT_EQ(a->dims->upper, 20) << "the new bounds win";

  locsym *d = sym("D");
  setdims(1, d, spec("D(:,:)"));
  EXPECT_TRUE(d->attrs & SA_DEFSHAPE);
  // Explicit bounds replace the deferred shape, so the symbol flag must go with it.
  setdims(1, d, spec("D(5)"));
  EXPECT_FALSE(d->attrs & SA_DEFSHAPE);

  locsym *x = sym("X");
  x->usage |= QB_DUM;
  setdims(1, x, spec("X(N, 1)"));
  // The flag sits on the second dimension, the one whose upper bound is 1.
  EXPECT_EQ(x->dims->next->flags, DF_EXTENT1);
  locsym *y = sym("Y");
  y->usage |= QB_DUM;
  setdims(1, y, spec("Y(:)"));
  EXPECT_EQ(y->dims->lower, 1);
  EXPECT_EQ(y->dims->flags, DF_NOUPPER) << "a dummy that is no pointer is assumed-shape";
  locsym *p = sym("P");
  p->usage |= QB_DUM;
  // Set before setdims, which looks at it to choose between deferred and assumed shape.
  p->attrs |= SA_POINTER;
  setdims(1, p, spec("P(:)"));
  EXPECT_EQ(p->dims->flags, DF_DEFERRED);
}

// DECL_DEFERRED keeps a non-pointer dummy from becoming assumed-shape, as Y(:) does in the test
// above.
TEST_F(Decl, DeferredDummyOfAnAllocatableDeclarationStaysDeferred)
{
  locsym *q = sym("Q");
  q->usage |= QB_DUM;
  at("Q(:)");
  locsym *out = nullptr;
  EXPECT_EQ(entdecl(&out, DECL_DEFERRED), 0);
  ASSERT_EQ(out, q);
  EXPECT_EQ(q->dims->flags, DF_DEFERRED);
  EXPECT_TRUE(q->attrs & SA_DEFSHAPE);
}

TEST_F(Decl, EntityDeclaratorClassChecks)
{
  // result is 0 for an accepted entity and -1 for a refused one; msg 0 means that no message may
  // appear.
  struct c { const char *name; int cls; int qual; int flags; int result; int msg; };
  const c cases[] = {
    {"V1", SC_UNK,  0,           0,                             0, 0},
    {"S1", SC_SUB,  0,           DECL_TYPED,                    -1, 37},
    {"E1", SC_EXT,  0,           0,                             -1, 237},
    {"E2", SC_EXT,  0,           DECL_EXTERNAL,                 0, 0},
    {"P1", SC_PAR,  0,           0,                             -1, 22},
    {"P2", SC_PAR,  0,           DECL_TYPED,                    0, 0},
    {"F1", SC_FUNC, 0,           DECL_TYPED,                    0, 0},
    {"R1", SC_VAR,  SQ_FUNCVAR,  0,                             -1, 86},
    {"R2", SC_VAR,  SQ_FUNCVAR,  DECL_FUNCRES,                  0, 0},
    {"C1", SC_COM,  0,           0,                             0, 0}, // a COMMON block has its own name space
  };
  for (const c &k : cases) {
    clearmsgs();
    locsym *s = sym(k.name);
    // The COMMON row keeps the class the symbol was created with, since a block of that name must
    // not stop a variable from using it.
    if (k.cls != SC_COM) s->sclass = (uint8_t)k.cls;
    s->qual = (uint8_t)k.qual;
    at(k.name);
    locsym *out = nullptr;
    EXPECT_EQ(entdecl(&out, k.flags), k.result) << k.name;
    // The symbol is handed back even when the declaration is refused.
    EXPECT_EQ(out, s) << k.name;
    if (k.msg) {
      EXPECT_EQ(countmsg(k.msg), 1) << k.name;
      EXPECT_TRUE(s->usage & QB_BADUSE) << k.name;
    } else {
      EXPECT_TRUE(raisedmsgs().empty()) << k.name;
      EXPECT_TRUE(s->usage & QB_DECL) << k.name;
    }
  }
  locsym *dum = sym("DUM");
  dum->usage |= QB_DUM;
  at("DUM");
  locsym *out;
  EXPECT_EQ(entdecl(&out, DECL_NODUMMY), -1);
  EXPECT_EQ(countmsg(197), 1);

  clearmsgs();
  at("A(10)");
  EXPECT_EQ(entdecl(&out, 0), 0);
  at("A");
  EXPECT_EQ(entdecl(&out, DECL_DEFERRED), -1) << "an explicit array made deferred without bounds";
  EXPECT_EQ(countmsg(623), 1);

  clearmsgs();
  // A missing parenthesis gives -2, apart from the -1 of an entity refused by its class or shape.
  at("B(10");
  EXPECT_EQ(entdecl(&out, 0), -2);
  EXPECT_EQ(countmsg(7), 1);
}

TEST_F(Decl, DefinitionStackIsBounded)
{
  int ovfl = intovflcnt;
  locsym *t = sym("T");
  // The depth goes on counting past the bound so that pushes and pops stay paired: TYPEDEFMAX + 2
  // pushes in all need as many pops to reach 0, and a further pop leaves it there.
  for (int i = 0; i < TYPEDEFMAX + 1; i++) typedefpush(t);
  EXPECT_EQ(intovflcnt, ovfl + 1) << "one overflow line";
  EXPECT_EQ(typedefdepth, TYPEDEFMAX + 1);
  EXPECT_EQ(typedeftop(), nullptr) << "the entry past the bound reads as no definition";
  EXPECT_NE(typedefat(TYPEDEFMAX), nullptr);
  typedefpush(t);
  EXPECT_EQ(intovflcnt, ovfl + 1) << "once per unit";
  for (int i = 0; i < TYPEDEFMAX + 2; i++) typedefpop();
  EXPECT_EQ(typedefdepth, 0);
  typedefpop();
  EXPECT_EQ(typedefdepth, 0);
  typedefpush(nullptr);
  EXPECT_EQ(typedeftop(), nullptr) << "a null type is no definition";
}

} // namespace
