// Procedure prefixes and forward types: the PURE and ELEMENTAL rules on results and dummies,
// prefix flags moved onto a procedure, forward-typed derived types resolved or reported, and the
// small readers of headings: "*n" lengths, their notes, the optional "::" and a word that ends.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Calls the prefix, forward-type and heading routines directly on hand-built symbols and statement
// texts, then checks return values, symbol fields and messages by number. The fixture resets the
// shared compiler state before each test and opens one scoping level for the symbols. The
// table-driven tests clear the messages, or refill the statement and set stmtpos, for each row,
// because the routines work on these globals.
struct Prefixes : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    passno = 1;
    clearlevels();
    scopelevel = 0;
    unit_depth = 0;
    intf_state = INTF_NONE;
    stmt_section = SECT_SPEC;
    fillstmt("", "X=1");
    clrstmt();
    increase_scoping_level();
    ProcFwdClear();
    prefixreset();
    // Comes last, so that messages raised by the setup steps are not counted against a test.
    clearmsgs();
  }
  void TearDown() override
  {
    ProcFwdClear();
    clearlevels();
    scopelevel = 0;
  }

  // Sets just the class: a symbol that the lookup finds again keeps its other fields until the
  // caller overwrites them.
  static locsym *make(const char *name, int cls, int space = 0)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, space);
    s->sclass = (uint8_t)cls;
    return s;
  }

  // A procedure of that class and attributes with one dummy of the given attributes.
  static locsym *proc(int cls, uint32_t attrs, locsym *dummy)
  {
    locsym *p = make(cls == SC_SUB ? "S" : "F", cls);
    p->attrs = attrs;
    argnode *a = (argnode *)qcalloc(localpool, sizeof(argnode));
    // A null dummy still gets a node, which is how the alternate return case is built.
    a->sym = dummy;
    p->members.args = a;
    return p;
  }
};

} // namespace

TEST_F(Prefixes, PureDummyIntents)
{
  // A function's dummy must be INTENT(IN) alone: IN together with OUT still gives 805. A
  // subroutine's dummy needs just some intent, and none gives 806.
  struct {
    int cls;
    uint32_t intent;
    int msg; // 0 none
  } rows[] = {
    {SC_SUB, 0, 806},
    {SC_SUB, SA_INTENT_IN, 0},
    {SC_SUB, SA_INTENT_OUT, 0},
    {SC_FUNC, SA_INTENT_IN, 0},
    {SC_FUNC, SA_INTENT_IN | SA_INTENT_OUT, 805},
    {SC_FUNC, SA_INTENT_OUT, 805},
    {SC_FUNC, 0, 805},
  };
  for (auto &r : rows) {
    clearmsgs();
    locsym *a = make("A", SC_VAR);
    a->attrs = r.intent;
    chkpureelem(proc(r.cls, SA_PURE, a));
    // The sum also catches the other number: a row expecting 805 fails if 806 comes as well.
    EXPECT_EQ(countmsg(805) + countmsg(806), r.msg ? 1 : 0) << r.cls << " " << r.intent;
    if (r.msg) {
      EXPECT_EQ(countmsg(r.msg), 1);
    }
  }
}

TEST_F(Prefixes, PureSkipsDummyProceduresPointersAndAlternateReturns)
{
  locsym *a = make("A", SC_VAR);
  a->qual = SQ_DUMRTN;
  // No intent is set on these dummies, so an ordinary one would raise 806, as the first row of
  // PureDummyIntents shows.
  chkpureelem(proc(SC_SUB, SA_PURE, a));
  locsym *b = make("B", SC_VAR);
  b->attrs = SA_POINTER;
  chkpureelem(proc(SC_SUB, SA_PURE, b));
  chkpureelem(proc(SC_SUB, SA_PURE, nullptr));
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(Prefixes, ElementalResultAndDummies)
{
  dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
  locsym *x = make("X", SC_VAR);
  locsym *f = proc(SC_FUNC, SA_ELEMENTAL, x);
  locsym *r = make("R", SC_VAR);
  r->dims = d;
  // The array result is the separate variable R, reached through the extension of F, so the check
  // has to look there.
  getsymext(f)->unit.resultvar = r;
  chkpureelem(f);
  EXPECT_EQ(countmsg(793), 1);
  EXPECT_EQ(countmsg(794), 0);
  clearmsgs();
  // The dimensions move from the result to the dummy, so the two messages must swap.
  x->dims = d;
  r->dims = nullptr;
  chkpureelem(f);
  EXPECT_EQ(countmsg(793), 0);
  EXPECT_EQ(countmsg(794), 1);
  EXPECT_EQ(std::string(findmsg(794)->text0), "X");
}

TEST_F(Prefixes, FlagsGoOntoProceduresOnly)
{
  prefixflags = PF_PURE | PF_ELEMENTAL | PF_RECURSIVE;
  locsym *v = make("V", SC_VAR);
  setprefix(v);
  EXPECT_EQ(v->attrs, 0u);
  EXPECT_NE(prefixflags, 0u); // no procedure took them
  locsym *s = make("S", SC_SUB);
  setprefix(s);
  EXPECT_EQ(s->attrs & (SA_PURE | SA_ELEMENTAL), SA_PURE | SA_ELEMENTAL);
  EXPECT_EQ(prefixflags, 0u);
}

TEST_F(Prefixes, ForwardTypesFoundOrReported)
{
  // Two placeholders recorded in a contained level: one type is defined in the host.
  locsym *def = make("DEFINED", SC_STRUCT90, SC_STRUCT90);
  // Finding this size in the placeholder later shows that the host's definition was taken over.
  def->size = 8;
  increase_scoping_level();
  locsym *a = make("DEFINED", SC_STRUCT90, SC_STRUCT90);
  // If both levels shared one symbol, the definition would be resolved against itself.
  ASSERT_NE(a, def);
  a->workflags = WF_FWDTYPE;
  locsym *b = make("MISSING", SC_STRUCT90, SC_STRUCT90);
  b->workflags = WF_FWDTYPE;
  ProcFwdAdd(a);
  ProcFwdAdd(b);
  ProcFwdTypes(0);
  EXPECT_EQ(a->size, 8);
  EXPECT_EQ(a->workflags & WF_FWDTYPE, 0);
  EXPECT_EQ(b->sclass, SC_STRUCT90);
  ASSERT_EQ(countmsg(853), 1);
  EXPECT_EQ(std::string(findmsg(853)->text0), "MISSING");
}

TEST_F(Prefixes, ForwardTypeListGrowsAndSkipsRenamedEntries)
{
  std::vector<locsym *> phs;
  for (int i = 0; i < 80; i++) {
    std::string n = "T" + std::to_string(i);
    locsym *s = make(n.c_str(), SC_STRUCT90, SC_STRUCT90);
    s->workflags = WF_FWDTYPE;
    ProcFwdAdd(s);
    phs.push_back(s);
  }
  phs[3]->sclass = SC_FUNC; // became a statement function
  ProcFwdTypes(1);
  // 80 entries less the renamed one leave 79 reports; an entry lost while the list grows would
  // lower the count.
  EXPECT_EQ(countmsg(853), 79);
  EXPECT_EQ(phs[3]->sclass, SC_FUNC);
  EXPECT_EQ(phs[79]->sclass, SC_STRUCT90);
}

TEST_F(Prefixes, WordEnds)
{
  struct {
    const char *text;
    int pos; // of the word
    int ends;
  } rows[] = {
    {"IF(X)THEN", 6, 1},
    {"IF(X)THENA=1", 6, 0},
    {"IF(X)THEN A=1", 6, 1},
    {"IF(X)THE", 6, 0},
  };
  for (auto &r : rows) {
    fillstmt("", r.text);
    // pos counts from 1, so 6 puts stmtpos on the T of THEN, after the five characters of IF(X).
    stmtpos = stmtbody + r.pos - 1;
    // A blank ends the word where a letter directly after it does not: "THEN A=1" gives 1,
    // "THENA=1" gives 0.
    EXPECT_EQ(wordends("THEN"), r.ends) << r.text;
    EXPECT_EQ(stmtpos, stmtbody + r.pos - 1);
  }
}

TEST_F(Prefixes, LengthNotes)
{
  struct {
    int code, form, flag, f2003;
    int msg; // the one message or conditional message raised, 0 none
  } rows[] = {
    {TK_CHARACTER, 1, 0, 1, 0},       {TK_CHARACTER, 3, 0, 1, 9067}, {TK_CHARACTER, 3, 1, 1, 9068},
    {TK_INTEGER, 1, 0, 1, 9063},      {TK_INTEGER, 3, 0, 1, 9065},   {TK_REAL, 3, 1, 1, 9066},
    {TK_REAL, 1, 1, 1, 0},            {TK_REAL, 1, 1, 0, 9064},      {TK_DBLECOMPLEX, 1, 0, 1, 285},
    {TK_BYTE, 2, 0, 1, 285},
  };
  for (auto &r : rows) {
    clearmsgs();
    // REAL with form 1 and flag 1 is silent when this is 1 and raises 9064 when it is 0.
    f2003rules = r.f2003;
    lennote(3, r.code, r.form, r.flag);
    if (!r.msg) EXPECT_TRUE(raisedmsgs().empty()) << r.code << " " << r.form;
    else EXPECT_EQ(countmsg(r.msg), 1) << r.code << " " << r.form << " " << r.msg;
  }
  f2003rules = 1;
}

TEST_F(Prefixes, StarLengths)
{
  struct {
    const char *text;
    // -2 marks text that is no complete length. "(*)" and a CHARACTER length below 1 both give 0,
    // so the result alone does not tell them apart.
    int len;
  } rows[] = {
    {"*8", 8}, {"*0", 0}, {"*(*)", 0}, {"*(4)", 4}, {"*(0)", 0}, {"*(-3)", 0}, {"*(4", -2}, {"*,", -2},
  };
  for (auto &r : rows) {
    fillstmt("", r.text);
    stmtpos = stmtbody;
    gettok(); // the "*"
    EXPECT_EQ(starlen(TK_CHARACTER), r.len) << r.text;
  }
  // A length below 1 is a string of no characters from Fortran 90 on, and refused before; a
  // length of another type below 1 is refused at every level.
  int level = langlevel;
  for (const char *text : {"*0", "*(0)", "*(-3)"}) {
    fillstmt("", text);
    stmtpos = stmtbody;
    gettok();
    EXPECT_EQ(starlen(TK_INTEGER), -1) << text;
    langlevel = 1;
    // The first call has already worked through the text, so it is filled in and the star read
    // again.
    fillstmt("", text);
    stmtpos = stmtbody;
    gettok();
    EXPECT_EQ(starlen(TK_CHARACTER), -1) << text;
    // Restored inside the loop, so that the next text's INTEGER check does not run at level 1.
    langlevel = level;
  }
}

TEST_F(Prefixes, OptionalDoubleColon)
{
  struct {
    const char *text;
    // -2 covers a single colon and a "::" with no name after it; 0 means there was no colon at
    // all.
    int result;
  } rows[] = {{"::A", 1}, {"A", 0}, {":A", -2}, {"::1", -2}};
  for (auto &r : rows) {
    fillstmt("", r.text);
    stmtpos = stmtbody;
    // optdcolon starts from the current token, so the first one is read before the call.
    gettok();
    EXPECT_EQ(optdcolon(), r.result) << r.text;
  }
}
