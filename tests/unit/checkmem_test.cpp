// The pool-consistency walk: quiet on a valid table, and each kind of stray pointer stops the run
// with the number of the check that found it.
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Checkmem : ::testing::Test {
  qlist *saved = nullptr;
  void SetUp() override
  {
    unitreset();
    saved = localpool;
    qmsanemode = true;
    localpool = qcreate(1, "local");
    clearlevels();
    scopelevel = 0;
    intf_state = INTF_NONE;
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
    qdelete(localpool);
    localpool = saved;
    qmsanemode = false;
  }

  static locsym *sym(const char *name, int space, int cls)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, space);
    s->sclass = (uint8_t)cls;
    return s;
  }

  static locsym *freed()
  {
    locsym *s = (locsym *)qcalloc(localpool, sizeof(locsym));
    qfree(s);
    return s;
  }

  // A unit with a dummy, a derived type with a component, and a variable of that type.
  struct table { locsym *unit, *dummy, *type, *comp, *var; symnode *member; argnode *arg; };
  table build()
  {
    increase_scoping_level();
    table t{};
    t.unit = sym("U", 0, SC_SUB);
    t.unit->usage = QB_SET;
    setlevelunit(t.unit);
    t.dummy = sym("D", 0, SC_VAR);
    t.arg = (argnode *)qcalloc(localpool, sizeof(argnode));
    t.arg->sym = t.dummy;
    t.unit->members.args = t.arg;
    t.type = sym("T", SC_STRUCT90, SC_STRUCT90);
    t.comp = sym("C", NS_COMPONENT, SC_VAR);
    t.member = (symnode *)qcalloc(localpool, sizeof(symnode));
    t.member->sym = t.comp;
    t.type->members.list = t.member;
    t.var = sym("V", 0, SC_REC90);
    t.var->type.code = DT_REC90;
    PSetQStructsym(&t.var->type, t.type);
    return t;
  }
};

TEST_F(Checkmem, ValidTableAndStrays)
{
  table t = build();
  checkmem("valid");
  struct Case { const char *expect; void (*spoil)(table &, locsym *bad); } cases[] = {
    {"x: checkmem \\[004\\]", [](table &t, locsym *bad) { t.arg->sym = bad; }},
    {"x: checkmem \\[005\\]", [](table &t, locsym *bad) {
       bad->workflags = WF_FWDTYPE;
       PSetQStructsym(&t.var->type, bad);
     }},
    {"x: checkmem \\[006\\]", [](table &t, locsym *bad) { t.dummy->owner = bad; }},
    {"x: checkmem \\[007\\]", [](table &t, locsym *bad) { t.dummy->origin = bad; }},
    {"x: checkmem \\[008\\]", [](table &t, locsym *bad) { PSetQStructsym(&t.var->type, bad); }},
    {"x: checkmem \\[009\\]", [](table &t, locsym *) { t.type->globalnum = 20000000; }},
    {"x: checkmem \\[011\\]", [](table &t, locsym *bad) { t.member->sym = bad; }},
  };
  for (const Case &c : cases) {
    EXPECT_EXIT(
      {
        c.spoil(t, freed());
        checkmem("x");
        exit(0);
      },
      testing::ExitedWithCode(4), c.expect);
  }
  // Outside any level, or without -Z qmsane, nothing is walked.
  t.dummy->owner = freed();
  qmsanemode = false;
  checkmem("off");
  qmsanemode = true;
  scopelevel = 0;
  checkmem("closed");
}

} // namespace
