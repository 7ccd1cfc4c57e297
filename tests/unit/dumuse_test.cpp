// Dummy-argument use records across a unit, its ENTRY names and its host; the deferred queue of a
// statement-function body; private callee records; the record-name string table.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr uint64_t DUMMYBIT = 0x4000000; // a usage bit the records leave alone

struct Dumuse : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    clearlevels();
    scopelevel = 0;
    intf_state = INTF_NONE;
    stmt_section = SECT_EXEC;
    nenames = 0;
    dumusehead = dumusetail = nullptr;
    calleehead = calleetail = nullptr;
    defer_marks = false;
    deferhead = defertail = nullptr;
    ndumuse = 0;
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
    nenames = 0;
  }

  static locsym *sym(const char *name, int cls = SC_VAR)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = (uint8_t)cls;
    return s;
  }

  static argnode *args(std::initializer_list<locsym *> dummies)
  {
    argnode *head = nullptr, **tail = &head;
    for (locsym *d : dummies) {
      *tail = (argnode *)qcalloc(localpool, sizeof(argnode));
      (*tail)->sym = d;
      tail = &(*tail)->next;
    }
    return head;
  }

  // A FUNCTION or ENTRY name turned into its result variable, its dummies kept aside.
  static void resultvar(locsym *s, argnode *list)
  {
    s->members.args = list;
    funcresvar(s);
  }

  locsym *openunit(const char *name, int cls)
  {
    increase_scoping_level();
    locsym *u = sym(name, cls);
    setlevelunit(u);
    cur_unit_kind = cls;
    return u;
  }

  static int count(const argnode *n)
  {
    int k = 0;
    for (const dumuse *d = n->uses; d; d = d->nextsame) k++;
    return k;
  }
};

TEST_F(Dumuse, DummyOfUnitAndEntryGetsARecordInEach)
{
  locsym *sub = openunit("S", SC_SUB);
  locsym *a = sym("A"), *b = sym("B"), *callee = sym("P", SC_EXT);
  locsym *e = sym("E", SC_SUB);
  sub->members.args = args({a, b});
  e->members.args = args({b});
  ENAMES[0] = e;
  nenames = 1;
  b->usage = QB_SET | QB_REF | DUMMYBIT;
  loc_dumarg_use(callee, b, 2);
  loc_dumarg_use(callee, b, 3);
  argnode *inunit = sub->members.args->next, *inentry = e->members.args;
  EXPECT_EQ(count(inunit), 2);
  EXPECT_EQ(count(inentry), 2);
  EXPECT_EQ(count(sub->members.args), 0);
  // Numbers run on; each record names its successor; the node keeps its first.
  EXPECT_EQ(inunit->firstuse, 1u);
  EXPECT_EQ(inentry->firstuse, 2u);
  EXPECT_EQ(inunit->uses->nextnum, 3u);
  EXPECT_EQ(inunit->uses->nextsame->nextnum, 0u);
  EXPECT_EQ(inunit->uses->usage, QB_SET | QB_REF);
  EXPECT_EQ(inunit->uses->argpos, 2u);
  EXPECT_EQ(inunit->uses->callee, callee);
  EXPECT_EQ(b->usage, DUMMYBIT);
  int n = 0;
  for (dumuse *d = dumusehead; d; d = d->nextunit) EXPECT_EQ(d->number, (uint32_t)++n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ndumuse, 4);
}

TEST_F(Dumuse, FunctionAndEntryResultVariablesGiveTheirSavedLists)
{
  // FUNCTION F(A) / ENTRY G(B) / CALL SUB(B)
  locsym *f = openunit("F", SC_FUNC);
  locsym *a = sym("A"), *b = sym("B"), *g = sym("G", SC_FUNC), *callee = sym("SUB", SC_EXT);
  resultvar(f, args({a}));
  resultvar(g, args({b}));
  ENAMES[0] = g;
  nenames = 1;
  loc_dumarg_use(callee, b, 1);
  EXPECT_EQ(count(hiddenargs(g)), 1);
  EXPECT_EQ(count(hiddenargs(f)), 0);
  // A name found in no list makes no record and does not stop the run.
  loc_dumarg_use(callee, sym("LOCAL"), 1);
  EXPECT_EQ(ndumuse, 1);
}

TEST_F(Dumuse, HostListsAreTheSecondSweep)
{
  locsym *host = openunit("H", SC_SUB);
  locsym *d = sym("D"), *e = sym("HE", SC_SUB), *callee = sym("P", SC_EXT);
  e->members.args = args({d});
  locsym *entries[] = {e};
  scopes[1].entries = entries;
  scopes[1].nentries = 1;
  (void)host;
  openunit("INNER", SC_SUB);
  loc_dumarg_use(callee, d, 1);
  EXPECT_EQ(count(e->members.args), 1);
  // A generic name among the entry points ends the operation.
  e->attrs |= SA_SCOPE1;
  loc_dumarg_use(callee, d, 1);
  EXPECT_EQ(count(e->members.args), 1);
}

TEST_F(Dumuse, RefusedAndDeferredPasses)
{
  locsym *sub = openunit("S", SC_SUB);
  locsym *a = sym("A"), *callee = sym("P", SC_EXT);
  sub->members.args = args({a});
  loc_dumarg_use(nullptr, a, 1);
  loc_dumarg_use(callee, nullptr, 1);
  a->attrs = SA_SCOPE1;
  loc_dumarg_use(callee, a, 1);
  a->attrs = 0;
  EXPECT_EQ(ndumuse, 0);
  defer_marks = true;
  loc_dumarg_use(callee, a, 4);
  defer_marks = false;
  ASSERT_NE(deferhead, nullptr);
  EXPECT_EQ(deferhead, defertail);
  EXPECT_EQ(deferhead->kind, DM_DUMARG);
  EXPECT_EQ(deferhead->sym, a);
  EXPECT_EQ(deferhead->callee, callee);
  EXPECT_EQ(deferhead->argpos, 4u);
  EXPECT_EQ(ndumuse, 0);
  // A main program (one wrongly contained in a procedure sees its host's dummies) records nothing.
  cur_unit_kind = SC_PROG;
  loc_dumarg_use(callee, a, 1);
  EXPECT_EQ(ndumuse, 0);
}

TEST_F(Dumuse, PrivateCalleeRecords)
{
  openunit("S", SC_SUB);
  locsym *p = sym("P", SC_FUNC);
  p->type.code = DT_R8;
  locsym *c = loc_callee_copy(p);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, p);
  EXPECT_EQ(c->qual, SQ_INTRINSIC);
  EXPECT_EQ(c->sclass, SC_FUNC);
  EXPECT_EQ(c->type.code, DT_R8);
  EXPECT_EQ(loc_callee_copy(p), c);
  EXPECT_EQ(loc_find("P", 1, LK_NOLENCHK, 0), p);
  EXPECT_NE(loc_callee_copy(sym("Q", SC_SUB)), c);
  EXPECT_EQ(calleehead->sym, c);
  EXPECT_EQ(loc_callee_copy(nullptr), nullptr);
}

TEST(Rectbl, EqualTextsShareOneCopyAsTheTableGrows)
{
  if (!recordpool) recordpool = qcreate(0, "record");
  rectbl_init();
  const char *first = rectbl_intern("A%B%C", 5);
  EXPECT_STREQ(first, "A%B%C");
  EXPECT_EQ(rectbl_intern("A%B%C", 5), first);
  EXPECT_NE(rectbl_intern("A%B", 3), first);
  // Embedded zero bytes (encoded constants in a designator) are part of the text.
  const char withnul[] = {'X', '(', 0, ')'};
  const char *n = rectbl_intern(withnul, 4);
  EXPECT_EQ(memcmp(n, withnul, 4), 0);
  EXPECT_NE(rectbl_intern(withnul, 2), n);
  // More than one block of distinct texts: earlier copies stay where they are.
  std::string big(3000, 'T');
  const char *bigcopy = nullptr;
  for (int i = 0; i < 500; i++) {
    std::string t = big + std::to_string(i);
    const char *c = rectbl_intern(t.c_str(), (int)t.size());
    if (i == 0) bigcopy = c;
  }
  EXPECT_EQ(rectbl_intern("A%B%C", 5), first);
  EXPECT_STREQ(first, "A%B%C");
  std::string t0 = big + "0";
  EXPECT_EQ(rectbl_intern(t0.c_str(), (int)t0.size()), bigcopy);
  std::string huge(RECTBLSIZE + 10, 'H');
  const char *h = rectbl_intern(huge.c_str(), (int)huge.size());
  EXPECT_EQ(memcmp(h, huge.data(), huge.size()), 0);
  EXPECT_EQ(rectbl_intern(huge.c_str(), (int)huge.size()), h);
}

} // namespace
