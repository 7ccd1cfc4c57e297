// Actual argument lists on statement text: intrinsic references checked and folded by keyword
// and position with their result types and ranks, the intrinsic semantic checks, the argument
// forms of other callees (omitted, alternate return, %VAL), the argument texts and the counts.
#include "expr/expr.h"
#include "global/global.h"
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test declares its symbols with var, then hands source text to run, which analyses it with
// expr, or to call, which reads the callee's name and passes its arguments to arglist. The outcome
// is left in shared globals: expres holds the type, rank and folded value, raisedmsgs the
// messages, and the callee's symbol the call record. run and call both empty the message list
// first, so a test must read the messages of one statement before it starts the next. SetUp opens
// a fresh subroutine for the symbols, and TearDown drops the scopes and restores the switches.
struct Args : ::testing::Test {
  void SetUp() override
  {
    loadcatalogue();
    stmtdefaults();
    unitreset();
    reportpass = 1;
    passno = 1;
    hpflevel = 0;
    ansimaxloc = true;
    porttargets = 0x800;
    unitquiet = msgsuspend = false;
    cur_unit = opensubroutine();
    expsp = 0;
    clearmsgs();
  }
  void TearDown() override
  {
    cur_unit = nullptr;
    clearlevels();
    scopelevel = 0;
    dialect = 2;
    langlevel = 2;
    hpflevel = 0;
    ansimaxloc = true;
  }

  // Bounds come in lower, upper pairs, one pair per dimension: {1, 3, 1, 4} declares (1:3, 1:4).
  // An empty list leaves a new symbol scalar, and a len of 0 leaves the character length unset.
  static locsym *var(const char *name, int code, std::vector<int> bounds = {}, int len = 0)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = SC_VAR;
    s->type = typedesc{};
    s->type.code = (int8_t)code;
    if (len) PSetQCharsize(&s->type, len);
    dimnode **link = &s->dims;
    for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
      dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
      d->lower = bounds[i];
      d->upper = bounds[i + 1];
      *link = d;
      // Appending at the tail keeps the dimensions in the order written.
      link = &d->next;
    }
    if (s->dims) varsize(s);
    return s;
  }

  // The statement is the expression itself; answers its class.
  static uint32_t run(const char *text)
  {
    fillstmt("", text);
    clrstmt();
    // Cleared after the text is loaded, so that only messages from expr itself are counted.
    clearmsgs();
    return expr(EX_VALUE | EX_ARRAYEXPR | EXO_CONSTVAL);
  }

  // The statement is "name(arguments)" called as a subroutine; answers arglist's result.
  static int call(const char *text, locsym **callee = nullptr)
  {
    fillstmt("", text);
    clrstmt();
    clearmsgs();
    // Reads the callee's name, whose position and length in stmtbuf then give the lookup key.
    gettok();
    locsym *s = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
    // Only a name without a class becomes a subroutine; one that already has a class keeps it.
    if (s->sclass == SC_UNK) s->sclass = SC_SUB;
    if (callee) *callee = s;
    locsym *subst;
    return arglist(s, 0, &subst);
  }

  static std::vector<int> numbers()
  {
    std::vector<int> v;
    for (const raisedmsg &m : raisedmsgs()) v.push_back(m.number);
    return v;
  }

  // Reads only the record at calltail. The result is empty both when there is no record and when
  // the call had no arguments, so a test that must tell these apart has to look at ext itself.
  static std::vector<std::string> texts(const locsym *s)
  {
    std::vector<std::string> v;
    const callrec *c = s->ext ? s->ext->data.calltail : nullptr;
    for (const argtext *t = c ? c->args : nullptr; t; t = t->next) v.push_back(std::string(t->text, t->len));
    return v;
  }
};

using ints = std::vector<int>;

// An intrinsic reference analysed as a value without messages: its result type and folded value.
struct foldcase {
  const char *text;
  int type;
  bool known;
  int64_t value;
};

// dfltcode turns default types into sized ones before the comparison, so MAX(I, 2) with a DT_INT
// variable matches DT_I4. The value of a row counts only when known is true.
template <size_t N> void expectfolds(const foldcase (&cases)[N])
{
  for (const foldcase &c : cases) {
    EXPECT_EQ(Args::run(c.text), EX_VALUE) << c.text;
    EXPECT_TRUE(raisedmsgs().empty()) << c.text;
    EXPECT_EQ(dfltcode(expres.type.code), c.type) << c.text;
    EXPECT_EQ(expres.known != 0, c.known) << c.text;
    if (c.known) {
      EXPECT_EQ(expres.value.i, c.value) << c.text;
    }
  }
}

TEST_F(Args, TypeRulesOfIntrinsicArguments)
{
  var("R", DT_REAL);
  var("D", DT_DBLE);
  // The MOD rows cover argument matching: an unknown keyword gives 718, a keyword given twice 716,
  // a positional argument after a keyword 705, and too few or too many arguments 198. Keywords in
  // reverse order are accepted.
  struct { const char *text; ints msgs; } cases[] = {
    {"SQRT(4)", {292}},          {"MOD(7, 2.0)", {293}},     {"SIGN(1.0, 1.0D0)", {737}},
    {"MOD(Q=3, A=7)", {718}},    {"MOD(A=3, A=7)", {716}},   {"MOD(A=3, 7)", {705}},
    {"MOD(3)", {198}},           {"MOD(3, 4, 5)", {198}},    {"MOD(P=3, A=7)", {}},
    {"MAX(1, 2, 3, 4, 5)", {}},  {"SQRT(D)", {}},            {"BGE(1, R)", {293}},
  };
  for (const auto &c : cases) {
    run(c.text);
    EXPECT_EQ(numbers(), c.msgs) << c.text;
  }
}

TEST_F(Args, AvailabilityByDialectAndLevel)
{
  // The type check gives the same answer under all four dialects.
  for (int d : {2, 0x40000, 0x4, 0x80}) {
    dialect = d;
    run("SIN(1)");
    EXPECT_EQ(numbers(), ints{292}) << d;
  }
  dialect = 2;
  langlevel = 1;
  var("A", DT_REAL, {1, 4});
  run("SIZE(A)");
  // At language level 1 the name SIZE is not taken as the intrinsic.
  EXPECT_NE(loc_lookup("SIZE", 4, 0, 0)->qual, SQ_INTRINSIC);
  langlevel = 2;
  hpflevel = 1;
  struct { int dialect; bool ansi; bool intrinsic; } hpf[] = {{0x1000, false, false}, {0x1000, true, true}, {2, false, true}};
  for (const auto &h : hpf) {
    // MAXLOC must be looked up afresh for each row, or the qualifier set by the row before could
    // decide this one. Dropping the scopes also drops A, which is why it is declared again.
    clearlevels();
    scopelevel = 0;
    increase_scoping_level();
    var("A", DT_REAL, {1, 4});
    dialect = h.dialect;
    ansimaxloc = h.ansi;
    run("MAXLOC(A)");
    EXPECT_EQ(loc_lookup("MAXLOC", 6, 0, 0)->qual == SQ_INTRINSIC, h.intrinsic) << h.dialect << h.ansi;
  }
}

TEST_F(Args, FoldsAndResultTypes)
{
  var("S", DT_CHAR, {}, 12);
  var("I", DT_INT);
  var("K8", DT_I8);
  var("X", DT_REAL);
  var("D", DT_DBLE);
  var("C", DT_CPX);
  // The reordered MOD must fold as 7 mod 3 = 1; taken in written order it would be 3.
  // LEN(ADJUSTL(S)) folds to 12 although S has no known value, because adjusting keeps the
  // declared length, while the length after TRIM depends on the contents.
  const foldcase cases[] = {
    {"MOD(P=3, A=7)", DT_I4, true, 1},      {"LEN(ADJUSTL(S))", DT_I4, true, 12},
    {"LEN(TRIM(S))", DT_I4, false, 0},      {"MAX(I, 2)", DT_I4, false, 0},
    {"MAX(1.0D0, D)", DT_R8, false, 0},     {"MIN(3, 1, 2)", DT_I4, true, 1},
    {"ABS(K8)", DT_I8, false, 0},           {"ABS(C)", DT_R4, false, 0},
    {"DBLE(X)", DT_R8, false, 0},           {"SQRT(D)", DT_R8, false, 0},
    {"MOD(I, 3)", DT_I4, false, 0},         {"SIGN(X, 2.0)", DT_R4, false, 0},
    {"CONJG(C)", DT_C8, false, 0},          {"DCMPLX(X, X)", DT_C16, false, 0},
    {"MAX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, "
     "26, 27, 28, 29, 30, 31, 32)", DT_I4, true, 32},
  };
  expectfolds(cases);
  // Character results are folded into value.text, not value.i, so they cannot be rows of the
  // table.
  run("MIN('B', 'A')");
  ASSERT_TRUE(expres.known);
  EXPECT_EQ(std::string(expres.value.text, 1), "A");
  run("CHAR(66)");
  ASSERT_TRUE(expres.known);
  EXPECT_EQ(PGetQCharsize(&expres.type), 1);
  EXPECT_EQ(std::string(expres.value.text, 1), "B");
}

// Intrinsics referenced one after another, twice over, each find their own rows.
TEST_F(Args, IntrinsicsMetInTurnKeepTheirOwnRows)
{
  var("I", DT_INT);
  var("D", DT_DBLE);
  var("C", DT_CPX);
  const foldcase cases[] = {
    {"MAX(3, 5)", DT_I4, true, 5},  {"EXP(D)", DT_R8, false, 0},   {"IAND(6, 3)", DT_I4, true, 2},
    {"MOD(7, 4)", DT_I4, true, 3},  {"CONJG(C)", DT_C8, false, 0}, {"ABS(-4)", DT_I4, true, 4},
    {"NINT(D)", DT_I4, false, 0},   {"SIGN(D, D)", DT_R8, false, 0}, {"ICHAR('A')", DT_I4, true, 65},
  };
  // The second round meets names that the first has already entered, each after a different
  // intrinsic was handled.
  for (int round = 0; round < 2; round++) expectfolds(cases);
}

// The call records serve the listings: a pass that reports nothing keeps none, and the
// reference is checked as in the reporting pass.
TEST_F(Args, CollectionPassKeepsNoCallRecords)
{
  var("X", DT_REAL);
  locsym *s;
  reportpass = 0;
  EXPECT_EQ(call("SUB(X, 'ab')", &s), 1);
  // The symbol's extension is made even in this pass, so the empty text list below means that no
  // record was kept.
  EXPECT_NE(s->ext, nullptr);
  EXPECT_TRUE(texts(s).empty());
  reportpass = 1;
  EXPECT_EQ(call("SUB(X, 'ab')", &s), 1);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"X", "ab"}));
}

TEST_F(Args, StatementFunctionArgumentsTakeTheBodysMarks)
{
  locsym *a = var("A", DT_REAL);
  fillstmt("", "F(A)=A+1.0");
  clrstmt();
  gettok();
  locsym *f = loc_lookup("F", 1, LK_INSERT, 0);
  f->type.code = DT_REAL;
  // Moves past the name, because shstmtfunc starts from the token after it.
  gettok();
  shstmtfunc(f);
  ASSERT_EQ(f->qual, SQ_STATFUN);
  // The A in the body is the dummy argument, so the variable A must not be marked as referenced.
  EXPECT_EQ(a->usage & QB_REF, 0u);
  locsym *x = var("X", DT_REAL);
  run("F(X)");
  EXPECT_EQ(numbers(), ints{});
  // The body references its dummy, and that mark passes to the actual argument X.
  EXPECT_EQ(x->usage & (QB_REF | QB_ACT), QB_REF | QB_ACT);
  run("F(X, X)");
  EXPECT_EQ(numbers(), ints{57});
  run("F()");
  EXPECT_EQ(numbers(), ints{56});
}

TEST_F(Args, SelectedRealKindIsPaddedAsNotWritten)
{
  run("SELECTED_REAL_KIND(R=10)");
  ASSERT_TRUE(expres.known);
  int64_t padded = expres.value.i;
  run("SELECTED_REAL_KIND(0, 10)");
  ASSERT_TRUE(expres.known);
  // An omitted P must act as 0. Comparing the two folds avoids tying the test to a particular kind
  // number.
  EXPECT_EQ(padded, expres.value.i);
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(Args, ElementalAndArrayResults)
{
  var("W", DT_REAL, {1, 3, 1, 4});
  var("V", DT_REAL, {1, 5});
  var("M", DT_LOG, {1, 5});
  var("X", DT_REAL);
  EXPECT_EQ(run("SIN(W)"), EX_ARRAYEXPR);
  EXPECT_EQ(expres.rank, 2);
  for (const char *ok : {"SIZE(2.0*V)", "SIZE(PACK(V, M))", "CSHIFT(V+1.0, 1)"}) {
    run(ok);
    EXPECT_EQ(numbers(), ints{}) << ok;
  }
  run("SIZE(X)");
  EXPECT_EQ(numbers(), ints{738});
  // Three arguments ask for the orders 1 to 3 and give a rank 1 array; the two-argument form below
  // is elemental and stays scalar for a scalar X.
  EXPECT_EQ(run("BESSEL_JN(1, 3, X)"), EX_ARRAYEXPR);
  EXPECT_EQ(expres.rank, 1);
  EXPECT_EQ(run("BESSEL_JN(2, X)"), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(dfltcode(expres.type.code), DT_R4);
}

TEST_F(Args, IntrinsicSemanticChecks)
{
  var("V7", DT_INT, {1, 7});
  var("V8", DT_INT, {1, 8});
  var("P", DT_REAL);
  var("A", DT_REAL);
  var("J", DT_INT);
  locsym *f = var("F", DT_REAL, {1, 4});
  locsym *t = var("T", DT_REAL, {1, 4});
  locsym *t2 = var("T2", DT_REAL, {1, 4, 1, 4});
  f->attrs = t->attrs = t2->attrs = SA_ALLOCATABLE;
  var("N", DT_REAL, {1, 4});
  // VALUES needs at least eight elements, so V7 fails and V8 passes. For MOVE_ALLOC, N is not
  // allocatable, and T2 has rank 2 against the rank 1 of F. MVBITS is given a negative bit
  // position.
  struct { const char *text; ints msgs; } cases[] = {
    {"DATE_AND_TIME(VALUES=V7)", {727}}, {"DATE_AND_TIME(VALUES=V8)", {}},
    {"MOVE_ALLOC(F, T)", {}},            {"MOVE_ALLOC(N, T)", {883}},
    {"MOVE_ALLOC(F, T2)", {676}},        {"GET_COMMAND()", {867}},
    {"MVBITS(1, -1, 2, J, 0)", {638}},
  };
  for (const auto &c : cases) {
    call(c.text);
    EXPECT_EQ(numbers(), c.msgs) << c.text;
  }
  EXPECT_EQ(call("GET_COMMAND()"), 0);
  EXPECT_EQ(findmsg(867)->arg0, 1);
  run("ASSOCIATED(P)");
  EXPECT_EQ(numbers(), ints{666});
  run("PRESENT(A)");
  EXPECT_EQ(numbers(), ints{704});
}

TEST_F(Args, MoveAllocHandsOverTheStateOnly)
{
  locsym *f = var("F", DT_REAL, {1, 4});
  locsym *t = var("T", DT_REAL, {1, 4});
  locsym twin{};
  f->attrs = t->attrs = SA_ALLOCATABLE;
  f->copy = &twin; // FROM's module-table twin
  f->usage |= QB_INIT;
  call("MOVE_ALLOC(F, T)");
  EXPECT_EQ(numbers(), ints{});
  EXPECT_EQ(f->copy, &twin);
  // QB_INIT comes from F, which was marked above; the call also leaves T set and allocated.
  EXPECT_EQ(t->usage & (QB_INIT | QB_SET | QB_ALLOC), QB_INIT | QB_SET | QB_ALLOC);
  EXPECT_EQ(t->attrs, SA_ALLOCATABLE);
  ASSERT_NE(t->dims, nullptr);
  EXPECT_EQ(t->dims->next, nullptr); // TO keeps its own single dimension
  EXPECT_STREQ(t->name, "T");
}

TEST_F(Args, AlternateReturnsAndArgumentForms)
{
  porttargets = 0x1000 | 0x800;
  var("X", DT_REAL);
  locsym *s;
  // Both spellings of an alternate return are accepted, and the recorded text keeps the leading *
  // or &.
  EXPECT_EQ(call("SUB(*10, &20)", &s), 1);
  EXPECT_EQ(numbers(), (ints{600, 9003}));
  EXPECT_EQ(texts(s), (std::vector<std::string>{"*10", "&20"}));
  // A name after the star is not a label, so 26 follows 600 and the list fails.
  EXPECT_EQ(call("SUB(*X)"), 0);
  EXPECT_EQ(numbers(), (ints{600, 26}));
  EXPECT_EQ(call("SUB(%VAL(X, 1)"), 0);
  EXPECT_EQ(countmsg(7), 1);
  // The trailing comma counts as an omitted third argument, recorded as an empty text.
  EXPECT_EQ(call("SUB(X, 'ab', )", &s), 1);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"X", "ab", ""}));
  const argtext *lit = s->ext->data.calltail->args->next;
  // The text is stored without its quotes, so this flag is what marks ab as a literal and not a
  // name.
  EXPECT_EQ(lit->literal, 1);
  EXPECT_EQ(call("SUB()", &s), 1);
  EXPECT_TRUE(texts(s).empty());
  // An empty list still leaves the scan on the closing parenthesis.
  EXPECT_EQ(tokchar, ')');
  var("FOO", DT_INT);
  run("MOD(7, 4) + FOO(1)");
  EXPECT_FALSE(expres.known); // a user function's value is not the last folded one
  EXPECT_EQ(call("SUB(X@)"), 0);
  EXPECT_EQ(numbers(), ints{108});
}

} // namespace
