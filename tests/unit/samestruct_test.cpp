// Equivalence of STRUCTURE and derived-type definitions, local against local, global against local
// and global against global: types that point at each other, long chains and wide sharing of
// nested types end without recursion trouble; any differing component makes them unequal.
#include "glofixture.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedesc scalar(int code)
{
  typedesc t;
  t.code = (int8_t)code;
  return t;
}

typedesc local(locsym *def)
{
  typedesc t;
  t.code = DT_REC90;
  PSetQStructsym(&t, def);
  return t;
}

typedesc global(uint32_t n)
{
  typedesc t;
  t.code = DT_REC90;
  PSetQGlostruct(&t, n);
  return t;
}

struct Samestruct : ::testing::Test {
  void SetUp() override
  {
    unitreset();
    gloclear();
  }
  void TearDown() override { gloclear(); }

  static locsym *def(int cls = SC_STRUCT90)
  {
    locsym *d = (locsym *)qcalloc(localpool, sizeof(locsym));
    d->sclass = (uint8_t)cls;
    d->name = (char *)"T";
    return d;
  }

  // Appends a component of that type and size to a definition.
  static locsym *comp(locsym *d, typedesc type, int64_t size = 4)
  {
    locsym *c = (locsym *)qcalloc(localpool, sizeof(locsym));
    c->sclass = SC_VAR;
    c->qual = SQ_STRUCTFLD;
    c->type = type;
    c->size = size;
    c->link = d;
    symnode **tail = &d->members.list;
    while (*tail) tail = &(*tail)->next;
    *tail = (symnode *)qcalloc(localpool, sizeof(symnode));
    (*tail)->sym = c;
    return c;
  }

  // Two types whose second components point at each other.
  static void pointingpair(locsym **a, locsym **b)
  {
    *a = def(), *b = def();
    comp(*a, scalar(DT_R4));
    comp(*a, local(*b));
    comp(*b, scalar(DT_R4));
    comp(*b, local(*a));
  }

  // A chain of n types, each holding the next, the last an INTEGER of that code.
  static locsym *chain(int n, int last)
  {
    locsym *inner = def();
    comp(inner, scalar(last));
    for (int i = 1; i < n; i++) {
      locsym *outer = def();
      comp(outer, local(inner));
      inner = outer;
    }
    return inner;
  }

  // Global records: type n with components n+1.. given by their types, named by prefix and index.
  static void glotype(uint32_t n, const char *name, const std::vector<typedesc> &types, const char *prefix)
  {
    std::vector<uint32_t> entries;
    for (size_t i = 0; i < types.size(); i++) {
      uint32_t c = n + 1 + (uint32_t)i;
      gloadd(c, (std::string(prefix) + std::to_string(i)).c_str(), SC_VAR, types[i], 4);
      entries.push_back(c);
    }
    gloadd(n, name, SC_STRUCT90, scalar(0), 8, entries);
  }
};

TEST_F(Samestruct, LocalTypesPointingAtEachOther)
{
  locsym *a, *b, *a2, *b2;
  pointingpair(&a, &b);
  pointingpair(&a2, &b2);
  EXPECT_EQ(samestruct_LL(a, a2), 1);
  EXPECT_EQ(samestruct_LL(a, b), 1);
  EXPECT_EQ(samestruct_LL(a, a), 1);
  // A component of its own type.
  locsym *s1 = def(), *s2 = def();
  comp(s1, local(s1));
  comp(s2, local(s2));
  EXPECT_EQ(samestruct_LL(s1, s2), 1);
}

TEST_F(Samestruct, LocalDifferences)
{
  locsym *a, *b;
  pointingpair(&a, &b);
  locsym *c = def();
  comp(c, scalar(DT_R4));
  EXPECT_EQ(samestruct_LL(a, c), 0); // fewer components
  locsym *d = def();
  comp(d, scalar(DT_I4));
  comp(d, local(b));
  EXPECT_EQ(samestruct_LL(a, d), 0); // a type code differs
  locsym *e = def(), *f = def();
  locsym *arr = comp(e, scalar(DT_R4));
  comp(f, scalar(DT_R4));
  arr->dims = (dimnode *)qcalloc(localpool, sizeof(dimnode));
  arr->dims->lower = 1, arr->dims->upper = 3;
  EXPECT_EQ(samestruct_LL(e, f), 0); // element counts differ
  comp(f, scalar(DT_R4), 8);
  EXPECT_EQ(samestruct_LL(c, f), 0);
  // Kind and character length are not compared.
  locsym *g = def(), *h = def();
  typedesc c5 = scalar(DT_CHAR), c9 = scalar(DT_CHAR);
  c5.charsize = 5, c9.charsize = 9, c9.kind = 2;
  comp(g, c5);
  comp(h, c9);
  EXPECT_EQ(samestruct_LL(g, h), 1);
  EXPECT_EQ(samestruct_LL(def(SC_STRUCT), def(SC_STRUCT90)), 0);
  EXPECT_EQ(samestruct_LL(def(SC_VAR), def(SC_VAR)), 0);
  EXPECT_EQ(samestruct_LL(a, nullptr), 0);
  // A pointing pair whose far ends differ.
  locsym *p = def(), *q = def(), *p2 = def(), *q2 = def();
  comp(p, local(q));
  comp(q, local(p));
  comp(q, scalar(DT_I4));
  comp(p2, local(q2));
  comp(q2, local(p2));
  comp(q2, scalar(DT_I2));
  EXPECT_EQ(samestruct_LL(p, p2), 0);
}

TEST_F(Samestruct, LongChainsAndWideSharing)
{
  EXPECT_EQ(samestruct_LL(chain(200, DT_I4), chain(200, DT_I4)), 1);
  EXPECT_EQ(samestruct_LL(chain(200, DT_I4), chain(200, DT_I8)), 0);
  EXPECT_EQ(samestruct_LL(chain(20000, DT_I4), chain(20000, DT_I4)), 1);
  // Each type holds two of the next: a walk that compared every path would never end.
  locsym *x = def(), *y = def();
  comp(x, scalar(DT_I4));
  comp(y, scalar(DT_I4));
  for (int i = 0; i < 200; i++) {
    locsym *ox = def(), *oy = def();
    comp(ox, local(x));
    comp(ox, local(x));
    comp(oy, local(y));
    comp(oy, local(y));
    x = ox, y = oy;
  }
  EXPECT_EQ(samestruct_LL(x, y), 1);
}

TEST_F(Samestruct, GlobalAgainstLocal)
{
  // Global A (1) holds a REAL and a pointer to B (10); B holds a REAL and a pointer to A.
  glotype(1, "A", {scalar(DT_R4), global(10)}, "A");
  glotype(10, "B", {scalar(DT_R4), global(1)}, "B");
  locsym *a, *b;
  pointingpair(&a, &b);
  EXPECT_EQ(samestruct_GL(1, a), 1);
  EXPECT_EQ(samestruct_GL(10, a), 1);
  a->members.list->sym->size = 8;
  EXPECT_EQ(samestruct_GL(1, a), 0);
  a->members.list->sym->size = 4;
  locsym *c = def();
  comp(c, scalar(DT_R4));
  EXPECT_EQ(samestruct_GL(1, c), 0);
  EXPECT_EQ(samestruct_GL(99, a), 0);
  EXPECT_EQ(samestruct_GL(0, a), 0);
  EXPECT_EQ(samestruct_GL(1, def(SC_VAR)), 0);
  // A chain of 200 nested global types against the same local chain.
  for (uint32_t i = 0; i < 200; i++)
    glotype(100 + 2 * i, "C", {i == 199 ? scalar(DT_I4) : global(102 + 2 * i)}, "X");
  EXPECT_EQ(samestruct_GL(100, chain(200, DT_I4)), 1);
  EXPECT_EQ(samestruct_GL(100, chain(199, DT_I4)), 0);
}

TEST_F(Samestruct, GlobalAgainstGlobal)
{
  glotype(1, "A", {scalar(DT_R4), global(10)}, "A");
  glotype(10, "B", {scalar(DT_R4), global(1)}, "B");
  glotype(20, "A", {scalar(DT_R4), global(30)}, "A");
  glotype(30, "B", {scalar(DT_R4), global(20)}, "B");
  glotype(40, "E", {scalar(DT_R4)}, "A");
  glotype(50, "E", {scalar(DT_I4), scalar(DT_R4)}, "A");
  EXPECT_EQ(samestruct_GG(1, 20), 2); // same layout, last components of one name
  EXPECT_EQ(samestruct_GG(1, 10), 1); // same layout, other names
  EXPECT_EQ(samestruct_GG(1, 1), 2);
  EXPECT_EQ(samestruct_GG(1, 40), 0);
  EXPECT_EQ(samestruct_GG(40, 50), 0);
  EXPECT_EQ(samestruct_GG(0, 1), 0);
  EXPECT_EQ(samestruct_GG(1, 99), 0);
  // Types without components.
  gloadd(60, "EMPTY", SC_STRUCT90, scalar(0), 0);
  gloadd(61, "EMPTY", SC_STRUCT90, scalar(0), 0);
  gloadd(62, "OTHER", SC_STRUCT90, scalar(0), 0);
  EXPECT_EQ(samestruct_GG(60, 61), 2);
  EXPECT_EQ(samestruct_GG(60, 62), 1);
  // Components that still hold local definitions are compared locally.
  locsym *a, *b;
  pointingpair(&a, &b);
  glotype(70, "L", {local(a)}, "L");
  glotype(80, "L", {local(b)}, "L");
  EXPECT_EQ(samestruct_GG(70, 80), 2);
  // Chains of 200 nested global types.
  for (uint32_t i = 0; i < 200; i++) {
    glotype(1000 + 2 * i, "C", {i == 199 ? scalar(DT_I4) : global(1002 + 2 * i)}, "X");
    glotype(2000 + 2 * i, "C", {i == 199 ? scalar(DT_I4) : global(2002 + 2 * i)}, "X");
  }
  EXPECT_EQ(samestruct_GG(1000, 2000), 2);
  EXPECT_EQ(samestruct_GG(1000, 1002), 0);
}

TEST_F(Samestruct, EmptyStoreFindsNothing)
{
  locsym *a, *b;
  pointingpair(&a, &b);
  EXPECT_EQ(samestruct_GL(1, a), 0);
  EXPECT_EQ(samestruct_GG(1, 2), 0);
}

} // namespace
