// Predicates about the current unit: function results, PURE scopes, data outside the procedure and
// pointer components at any depth of nested (and self-holding) types.
#include "unitdrive.h"

#include "expr/expr.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a function record as cur_unit and no host, then changes the sclass, qual,
// attrs or link that the predicate reads. The records are filled by hand, so no statement has to
// be parsed.
struct Unitpreds : ::testing::Test {
  locsym *unit = nullptr;
  void SetUp() override
  {
    unitreset();
    unit = rec(SC_FUNC);
    cur_unit = unit;
    host_unit = nullptr;
    langlevel = 2;
    expres = expresult{};
  }
  // Drops the globals that point at this test's records, so a later test can't reach them.
  void TearDown() override
  {
    cur_unit = host_unit = nullptr;
    expres = expresult{};
  }

  // A nameless record that no symbol table holds; a test sets whatever else it needs beyond the
  // class.
  static locsym *rec(int cls)
  {
    locsym *s = (locsym *)qcalloc(localpool, sizeof(locsym));
    s->sclass = (uint8_t)cls;
    return s;
  }

  // Pushes the new component at the head of the type's member list, so the list runs from newest
  // to oldest.
  static locsym *comp(locsym *type, int code, locsym *inner = nullptr)
  {
    locsym *c = rec(SC_VAR);
    c->type.code = (int8_t)code;
    if (inner) PSetQStructsym(&c->type, inner);
    symnode *n = (symnode *)qcalloc(localpool, sizeof(symnode));
    n->sym = c;
    n->next = type->members.list;
    type->members.list = n;
    return c;
  }
};

TEST_F(Unitpreds, FunctionResults)
{
  locsym *res = rec(SC_VAR), *other = rec(SC_VAR);
  getsymext(unit)->unit.resultvar = res;
  EXPECT_EQ(isfuncres(unit), 1);
  EXPECT_EQ(isfuncres(res), 1);
  EXPECT_EQ(isfuncres(other), 0);
  // Recorded as a variable, the unit still counts as a result through SQ_FUNCVAR; as a subroutine
  // without that qualifier it doesn't.
  unit->sclass = SC_VAR;
  unit->qual = SQ_FUNCVAR;
  EXPECT_EQ(isfuncres(unit), 1);
  unit->sclass = SC_SUB;
  unit->qual = 0;
  EXPECT_EQ(isfuncres(unit), 0);
  cur_unit = nullptr;
  EXPECT_EQ(isfuncres(res), 0);
}

TEST_F(Unitpreds, PureScopes)
{
  locsym *host = rec(SC_SUB);
  EXPECT_EQ(inpure(), 0);
  host_unit = host;
  host->attrs = SA_PURE;
  EXPECT_EQ(inpure(), 1);
  unit->attrs = SA_SCOPE2; // an interface body does not inherit its host's PURE
  EXPECT_EQ(inpure(), 0);
  unit->attrs = SA_SCOPE2 | SA_PURE;
  EXPECT_EQ(inpure(), 1);
  cur_unit = nullptr;
  EXPECT_EQ(inpure(), 0);
}

TEST_F(Unitpreds, NonLocalData)
{
  struct Case { int cls, qual; uint8_t flags; bool linked; int expect; } cases[] = {
    {SC_COM, 0, 0, false, 1},           {SC_PROG, 0, 0, false, 1},   {SC_BLKD, 0, 0, false, 1},
    {SC_MODULE, 0, 0, false, 1},        {SC_FUNC, 0, 0, false, 1},   {SC_FUNC, SQ_CONTAINED, 0, true, 0},
    {SC_VAR, SQ_FUNCVAR, 0, false, 1},  {SC_VAR, 0, CP_COMBLK, false, 1}, {SC_VAR, 0, 0, false, 0},
  };
  for (const Case &c : cases) {
    locsym *s = rec(c.cls);
    s->qual = (uint8_t)c.qual;
    s->flags = c.flags;
    // Linking the contained function to the current unit gives the one SC_FUNC row that counts as
    // local.
    if (c.linked) s->link = unit;
    EXPECT_EQ(isnonlocal(s), c.expect) << "class " << c.cls << " qualifier " << c.qual;
  }
  // A component is outside when the designator it came from has its base in COMMON.
  locsym *type = rec(SC_STRUCT90), *base = rec(SC_REC90);
  locsym *c = comp(type, DT_R4);
  c->qual = SQ_STRUCTFLD;
  c->link = type;
  // The component itself stays unchanged between the two checks; only the base's CP_COMBLK flag
  // turns the answer from 0 to 1.
  expres.base = base;
  EXPECT_EQ(isnonlocal(c), 0);
  base->flags = CP_COMBLK;
  EXPECT_EQ(isnonlocal(c), 1);
  EXPECT_EQ(isnonlocal(nullptr), 0);
}

TEST_F(Unitpreds, PointerComponentsAtAnyDepth)
{
  locsym *leaf = rec(SC_STRUCT90);
  locsym *p = comp(leaf, DT_R4);
  locsym *top = leaf;
  // A walk must remember the types it has visited: each level also holds itself, and that
  // component comes first in the list.
  for (int i = 0; i < 1000; i++) {
    locsym *outer = rec(SC_STRUCT90);
    comp(outer, DT_REC90, top);
    comp(outer, DT_REC90, outer); // a component of its own type
    top = outer;
  }
  EXPECT_EQ(hasptrcomp(top), 0);
  // The sole pointer lies 1000 levels below top, and the 0 just returned for the same type must
  // not be kept as its answer.
  p->attrs = SA_POINTER;
  EXPECT_EQ(hasptrcomp(top), 1);
  EXPECT_EQ(hasptrcomp(leaf), 1);
  langlevel = 1;
  EXPECT_EQ(hasptrcomp(top), 0);
  langlevel = 2;
  // Two types that hold each other and no pointer.
  locsym *a = rec(SC_STRUCT), *b = rec(SC_STRUCT);
  comp(a, DT_REC, b);
  comp(b, DT_REC, a);
  EXPECT_EQ(hasptrcomp(a), 0);
  EXPECT_EQ(hasptrcomp(rec(SC_VAR)), 0);
}

} // namespace
