// The expression analyser on statement text: grouping and folding, the syntax messages each at
// its own statement, the operand checks and the logical-operator table, constant concatenation,
// designators against their declarations, the result block under nested analyses, and the limits
// of the expression stack and of nesting.
#include "expr/expr.h"
#include "msgtrace.h"
#include "statements/statements.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fixture for the expression tests. The analyser answers through globals (the result block
// expres, the stack depth expsp, the reading position stmtpos, the raised messages), so a test
// calls run and reads those globals before the next run overwrites them. Symbols are built by hand
// with the helpers instead of through declaration statements, which lets a test give a symbol
// exactly the class, type, bounds and usage it needs.
struct Expr : ::testing::Test {
  void SetUp() override
  {
    loadcatalogue();
    stmtdefaults();
    unitreset();
    reportpass = 1;
    // A nonzero pass number is needed for any analysis to happen: with passno 0, expr answers 0
    // and leaves the statement unread, as DependencyScanReadsNothing shows.
    passno = 1;
    unitquiet = msgsuspend = false;
    opensubroutine();
    expsp = 0;
    // Cleared last, so that nothing raised by the steps above is counted against a test.
    clearmsgs();
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
  }

  static locsym *var(const char *name, int code, int len = 0)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = SC_VAR;
    // The whole type is reset before the code is set, so callers that add a length or a structure
    // definition must do so after var returns. A len of 0 leaves the length at its reset value;
    // ConstantConcatenation uses that for an operand whose length gives no total.
    s->type = typedesc{};
    s->type.code = (int8_t)code;
    if (len) PSetQCharsize(&s->type, len);
    return s;
  }

  // An array with constant bounds lo1, hi1, lo2, hi2, ...; flags go on the last dimension.
  static void adddims(locsym *s, const std::vector<int> &bounds, uint8_t lastflags = 0)
  {
    // Nodes are appended through a pointer to the last link, so the dimensions keep the order of
    // the bounds. The first node replaces whatever s->dims held, while an empty list leaves it
    // alone. Bounds are taken in pairs and an unpaired last one is ignored. With {1,2,1,3} the
    // first node gets flags 0, since 2 < 4, and the second gets lastflags, since 4 < 4 fails.
    dimnode **link = &s->dims;
    for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
      dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
      d->lower = bounds[i];
      d->upper = bounds[i + 1];
      d->flags = i + 2 < bounds.size() ? 0 : lastflags;
      *link = d;
      link = &d->next;
    }
  }

  static locsym *array(const char *name, int code, std::vector<int> bounds, uint8_t lastflags = 0)
  {
    locsym *s = var(name, code);
    adddims(s, bounds, lastflags);
    return s;
  }

  // A derived type (or a STRUCTURE) with the given members.
  static locsym *structdef(const char *name, bool record, std::vector<locsym *> members)
  {
    int cls = record ? SC_STRUCT : SC_STRUCT90;
    locsym *def = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, cls);
    def->sclass = (uint8_t)cls;
    // Members hang on separate list nodes, in the order given, so the members' own link fields
    // stay untouched; Components checks that an analysis leaves them null as well.
    symnode **link = &def->members.list;
    for (locsym *m : members) {
      symnode *n = (symnode *)qcalloc(localpool, sizeof(symnode));
      n->sym = m;
      *link = n;
      link = &n->next;
    }
    return def;
  }

  static locsym *member(const char *name, int code, std::vector<int> bounds = {})
  {
    // A member is allocated directly and not entered by loc_lookup. It is reached through its
    // definition's list, so a member N and a variable N can exist side by side.
    locsym *m = (locsym *)qcalloc(localpool, sizeof(locsym));
    m->name = qstrdup(localpool, name);
    m->sclass = SC_VAR;
    m->type.code = (int8_t)code;
    adddims(m, bounds);
    return m;
  }

  static locsym *object(const char *name, locsym *def, std::vector<int> bounds = {})
  {
    bool record = def->sclass == SC_STRUCT;
    locsym *s = bounds.empty() ? var(name, record ? DT_REC : DT_REC90)
                               : array(name, record ? DT_REC : DT_REC90, bounds);
    // var has just set SC_VAR and a bare type, so the class and the definition have to be stored
    // after it. The definition's own class decides between the STRUCTURE and the derived-type
    // codes, and type code and class must come from the same family.
    s->sclass = record ? SC_REC : SC_REC90;
    PSetQStructsym(&s->type, def);
    return s;
  }

  // The statement is the expression itself; answers the class.
  static uint32_t run(const char *text, uint32_t accepted)
  {
    // Messages are cleared on every run, just before expr, so counts refer to the latest text
    // alone. Symbol state is not reset: usage bits and classes changed by one run are still there
    // in the next, and several tests depend on that or zero the usage themselves.
    fillstmt("", text);
    clrstmt();
    clearmsgs();
    return expr(accepted);
  }

  static std::vector<int> numbers()
  {
    // Numbers come out in the order raised. Comparing the whole vector with a single number proves
    // that nothing else was raised, which countmsg alone does not.
    std::vector<int> v;
    for (const raisedmsg &m : raisedmsgs()) v.push_back(m.number);
    return v;
  }
};

// EXO_CONSTVAL asks for constant values to be kept. Without it 'AB'//'CD' still gets its length of
// 4, but expres.known is false.
constexpr uint32_t VALUE = EX_VALUE | EXO_CONSTVAL;
constexpr uint32_t ANY = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_SECTION | EX_ARRAYEXPR | EXO_CONSTVAL;

TEST_F(Expr, GroupsByPrecedenceAndFolds)
{
  // Most values would differ under the other grouping: 2**3**2 is 2**9 = 512 and not 8**2 = 64,
  // -2**2 is -(2**2) = -4 and not 4, 10-4-3 is 3 and not 9, 64/4/2 is 8 and not 32. The checks
  // below also require an empty stack and a statement read to its end.
  struct { const char *text; int64_t value; } cases[] = {
    {"2**3**2", 512}, {"-2**2", -4}, {"10-4-3", 3}, {"64/4/2", 8}, {"2+3*4", 14},
    {"(2+3)*4", 20}, {"2*(3+4)-1", 13}, {"-(2-5)", 3}, {"+7", 7}, {"((((1))))+1", 2},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(run(c.text, VALUE), EX_VALUE) << c.text;
    EXPECT_TRUE(expres.known) << c.text;
    EXPECT_EQ(expres.value.i, c.value) << c.text;
    EXPECT_EQ(expres.type.code, DT_INT) << c.text;
    EXPECT_TRUE(raisedmsgs().empty()) << c.text;
    EXPECT_EQ(expsp, 0) << c.text;
    EXPECT_EQ(stmtpos, stmtlen) << c.text;
  }
}

TEST_F(Expr, GroupingSeenThroughConstantSubscripts)
{
  // The upper bounds sit on either side of 2**(3**2) = 512, so A refuses the subscript and B takes
  // it. Grouped from the left it would be 64, which fits both, and no message would appear.
  array("A", DT_REAL, {1, 511});
  array("B", DT_REAL, {1, 512});
  EXPECT_EQ(run("A(2**3**2)", ANY), EX_SCALAR);
  ASSERT_EQ(countmsg(176), 1);
  EXPECT_EQ(findmsg(176)->arg1, 1);
  EXPECT_EQ(run("B(2**3**2)", ANY), EX_SCALAR);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(run("B(-2**2+5)", ANY), EX_SCALAR); // (-(2**2))+5 = 1
  EXPECT_TRUE(raisedmsgs().empty());
  // -(2**2)+4 = 0 lies just under the lower bound of 1, whereas (-2)**2+4 = 8 would be accepted.
  EXPECT_EQ(run("B(-2**2+4)", ANY), EX_SCALAR);
  EXPECT_EQ(countmsg(176), 1);
}

TEST_F(Expr, UnarySignAfterAnOperator)
{
  EXPECT_EQ(run("2*-3", VALUE), EX_VALUE);
  EXPECT_EQ(numbers(), std::vector<int>{635});
  // The message points at the sign itself, two characters into the text, and the expression is
  // still folded: 2*(-3) = -6.
  EXPECT_EQ(raisedmsgs()[0].loc, stmtbody + 2);
  EXPECT_EQ(expres.value.i, -6);
  EXPECT_EQ(run("2**-1", VALUE), EX_VALUE);
  EXPECT_EQ(countmsg(635), 1);
  EXPECT_EQ(run("1--1", VALUE), EX_VALUE);
  EXPECT_EQ(expres.value.i, 2);
  // A leading sign is no sign after an operator, so it raises nothing. It is applied before the
  // subtraction: (-1)-1 = -2, where -(1-1) would give 0.
  EXPECT_EQ(run("-1-1", VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(expres.value.i, -2);
}

TEST_F(Expr, LogicalGrouping)
{
  EXPECT_EQ(run(".NOT..TRUE..AND..FALSE.", VALUE), EX_VALUE);
  EXPECT_TRUE(expres.known);
  EXPECT_EQ(expres.value.i, 0); // (.NOT..TRUE.).AND..FALSE.; the other grouping is true
  EXPECT_EQ(run(".NOT..FALSE..OR..FALSE.", VALUE), EX_VALUE);
  // A folded true is -1, all bits set, and not 1.
  EXPECT_EQ(expres.value.i, -1);
  // A.EQ.B.EQ.X: the logical result of the first relation is the left operand of the second.
  EXPECT_EQ(run("1.EQ.2.EQ.3", VALUE), EX_VALUE);
  ASSERT_NE(findmsg(880), nullptr);
  EXPECT_EQ(findmsg(880)->loc, stmtbody);
}

TEST_F(Expr, SyntaxMessagesEachAtTheirOwnStatement)
{
  var("X", DT_REAL);
  var("A", DT_REAL);
  var("B", DT_REAL);
  // The accepted set is part of each case. "(X)" and "1" are refused because EX_SCALAR alone asks
  // for a designator, and X.MATCHES.A gets the same message as the unknown X.FOO.A because
  // EXO_MATCHOPS is not given. Every failure must answer 0, raise one message and bring the stack
  // back to empty, or the next expression would start on leftovers.
  struct { const char *text; uint32_t accepted; int msg; } cases[] = {
    {"(1+2", VALUE, 7},          {"(X)", EX_SCALAR, 3},      {"", VALUE, 42},
    {")", VALUE, 42},            {"1+", VALUE, 70},          {"1+*2", VALUE, 70},
    {".NOT(X)", VALUE, 29},      {"X.+2", VALUE, 71},        {"X.FOO.A", VALUE, 72},
    {"X.EQ+A", VALUE, 73},       {"A+B=X", VALUE, 869},      {"X.MATCHES.A", VALUE, 72},
    {"1", EX_SCALAR, 8},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(run(c.text, c.accepted), 0u) << c.text;
    EXPECT_EQ(numbers(), std::vector<int>{c.msg}) << c.text;
    EXPECT_EQ(expsp, 0) << c.text;
  }
  // The same statements written correctly raise nothing.
  for (const char *ok : {"(1+2)", "X", "1+2", ".NOT.(X.EQ.A)", "X.EQ.A", "A+B"}) {
    EXPECT_NE(run(ok, VALUE | EX_SCALAR), 0u) << ok;
    EXPECT_TRUE(raisedmsgs().empty()) << ok;
  }
  EXPECT_EQ(run("X.MATCHES.A", VALUE | EXO_MATCHOPS), EX_VALUE);
  EXPECT_EQ(expres.type.code, DT_LOG);
  EXPECT_FALSE(expres.known);
}

TEST_F(Expr, ParenthesisedDesignatorIsAValue)
{
  locsym *a = var("A", DT_REAL);
  fillstmt("", "(A),B");
  EXPECT_EQ(expr(EX_SCALAR | EX_VALUE), EX_VALUE);
  // Parentheses change the class to a value but keep the symbol in the result block. An operator
  // clears it, as A+0 shows below, so a caller can still tell a lone name in parentheses from a
  // computed value.
  EXPECT_EQ(expres.sym, a);
  EXPECT_EQ(stmtbuf[stmtpos], ','); // the ending token is left unread
  EXPECT_EQ(run("A", EX_SCALAR | EX_VALUE), EX_SCALAR);
  EXPECT_EQ(run("A+0", EX_SCALAR | EX_VALUE), EX_VALUE);
  EXPECT_EQ(expres.sym, nullptr);
  EXPECT_TRUE(a->usage & QB_REF);
}

TEST_F(Expr, OperandChecks)
{
  var("X", DT_REAL);
  var("I", DT_INT);
  var("C", DT_CHAR, 4);
  var("L", DT_LOG);
  array("V", DT_REAL, {1, 10});
  array("M", DT_REAL, {1, 2, 1, 2});
  EXPECT_EQ(run("X+I", VALUE), EX_VALUE);
  EXPECT_EQ(numbers(), std::vector<int>{76});
  EXPECT_EQ(findmsg(76)->loc, stmtbody + 1);
  run("X**I", VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  run("C+1", VALUE);
  EXPECT_EQ(countmsg(181), 1);
  run("L+1", VALUE);
  // The mismatch raises two messages together, one for the operand's type and one more; the
  // character constant below does the same with its own pair.
  EXPECT_EQ(countmsg(880), 1);
  EXPECT_EQ(countmsg(9027), 1);
  EXPECT_EQ(findmsg(880)->arg0, DT_LOG);
  run("'AB'+1", VALUE);
  EXPECT_EQ(countmsg(882), 1);
  EXPECT_EQ(countmsg(9029), 1);
  run("-C", VALUE);
  EXPECT_EQ(countmsg(181), 1);
  // After the message the refused CHARACTER operand is carried on as an INTEGER, so the analysis
  // continues with a numeric type.
  EXPECT_EQ(expres.type.code, DT_INT);
  run("C//1", VALUE);
  EXPECT_EQ(numbers(), std::vector<int>{34});
  // The position is that of the right operand, after the two slashes, and not that of the
  // operator.
  EXPECT_EQ(findmsg(34)->loc, stmtbody + 3);
  EXPECT_EQ(run("V+M", VALUE | EX_ARRAYEXPR), EX_ARRAYEXPR);
  ASSERT_EQ(countmsg(451), 1);
  // The arguments are the two ranks, left then right: V has 1 and M has 2. The result is still an
  // array expression. A scalar conforms with either array, and the rank then comes from the array,
  // on whichever side it stands.
  EXPECT_EQ(findmsg(451)->arg0, 1);
  EXPECT_EQ(findmsg(451)->arg1, 2);
  EXPECT_EQ(run("V+1.0", VALUE | EX_ARRAYEXPR), EX_ARRAYEXPR);
  EXPECT_EQ(expres.rank, 1);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(run("2.0*M", VALUE | EX_ARRAYEXPR), EX_ARRAYEXPR);
  EXPECT_EQ(expres.rank, 2);
}

// Operands of one type: CHARACTER and LOGICAL ones are still checked each, others need no check.
TEST_F(Expr, OperandChecksOfOneType)
{
  var("C", DT_CHAR, 4);
  var("L", DT_LOG);
  var("X", DT_REAL);
  // A count of 2 means one message for each operand, so a shortcut for equal types must not skip
  // or merge these checks. A number of 0 expects silence: comparing two CHARACTER operands is
  // allowed, while comparing two LOGICAL ones is not.
  struct { const char *text; int number; int count; } cases[] = {
    {"C+C", 181, 2}, {"L*L", 880, 2}, {"L.EQ.L", 880, 2}, {"C.EQ.C", 0, 0}, {"X-X", 0, 0}, {"X.LT.X", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text, VALUE), EX_VALUE);
    if (c.number) EXPECT_EQ(countmsg(c.number), c.count);
    else EXPECT_TRUE(raisedmsgs().empty());
  }
}

TEST(DotWords, EachWordAndNoOther)
{
  // The refused words lie close to real ones: NEQ between NE and NEQV, EQVV one letter past EQV,
  // MATCHEZ and CONTAINZ wrong in the last letter alone. Length and every letter therefore have to
  // match. TRUE also stands between dots but is no operator, and the empty word finds none.
  struct { const char *word; int op; } cases[] = {
    {"NEQV", OP_NEQV}, {"EQV", OP_EQV}, {"XOR", OP_XOR}, {"OR", OP_OR}, {"AND", OP_AND},
    {"NOT", OP_NOT}, {"LE", OP_LE}, {"LT", OP_LT}, {"NE", OP_NE}, {"EQ", OP_EQ}, {"GE", OP_GE},
    {"GT", OP_GT}, {"N", OP_N}, {"A", OP_A}, {"O", OP_O}, {"X", OP_X}, {"MATCHES", OP_MATCHES},
    {"CONTAINS", OP_CONTAINS}, {"EOR", OP_EOR}, {"", OP_NONE}, {"B", OP_NONE}, {"EQQ", OP_NONE},
    {"NEQ", OP_NONE}, {"EQVV", OP_NONE}, {"LG", OP_NONE}, {"GTE", OP_NONE}, {"ANDOR", OP_NONE},
    {"TRUE", OP_NONE}, {"MATCHEZ", OP_NONE}, {"CONTAINZ", OP_NONE}, {"OE", OP_NONE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(finddotword((const uint8_t *)c.word, (int)strlen(c.word)), c.op);
  }
}

TEST_F(Expr, BitwiseFoldCountsDecisions)
{
  // The counter starts at 1 and gains one for each .AND. or .OR.: 1.AND.3 takes it to 2, and the
  // .OR. with the .AND. in the next text to 4. .NEQV. leaves it at 4. Integer operands are folded
  // bit by bit: 1.AND.3 is 01 and 11 = 1, and 5.NEQV.3 is 101 and 011 = 110, which is 6.
  decisions = 1;
  EXPECT_EQ(run("1.AND.3", VALUE), EX_VALUE);
  EXPECT_EQ(numbers(), std::vector<int>{912});
  EXPECT_TRUE(expres.known);
  EXPECT_EQ(expres.value.i, 1);
  EXPECT_EQ(expres.type.code, DT_BHOL);
  EXPECT_EQ(decisions, 2);
  run(".TRUE..OR..FALSE..AND..TRUE.", VALUE);
  EXPECT_EQ(decisions, 4);
  EXPECT_EQ(expres.value.i, -1);
  run("5.NEQV.3", VALUE);
  EXPECT_EQ(expres.value.i, 6);
  EXPECT_EQ(decisions, 4);
}

TEST_F(Expr, LogicalOperatorTable)
{
  var("S4", DT_BHOL, 4);
  var("S16", DT_BHOL, 16);
  var("D", DT_DBLE);
  var("R", DT_REAL);
  // One operand of each category: logical, integer, default REAL, short and long typeless,
  // short and long CHARACTER constants.
  const char *ops[7] = {".TRUE.", "1", "R", "S4", "S16", "'AB'", "'ABCDEFGHIJ'"};
  // Rows are the left operand and columns the right, both in the order of ops; 0 stands for no
  // message. R.AND.S16 is row 2, column 4, so 917. The table is symmetric, and the integer and
  // short typeless rows are equal. Only logical with logical is silent, and that is also the one
  // pair whose result stays LOGICAL.
  static const int table[7][7] = {
    {  0, 910, 911, 910, 910, 910, 910}, {910, 912, 913, 912, 914, 915, 916},
    {911, 913, 913, 913, 917, 913, 918}, {910, 912, 913, 912, 914, 915, 916},
    {910, 914, 917, 914, 914, 919, 919}, {910, 915, 913, 915, 919, 915, 916},
    {910, 916, 918, 916, 919, 916, 916}};
  for (int l = 0; l < 7; l++)
    for (int r = 0; r < 7; r++) {
      std::string text = std::string(ops[l]) + ".AND." + ops[r];
      EXPECT_EQ(run(text.c_str(), VALUE), EX_VALUE) << text;
      std::vector<int> want;
      if (table[l][r]) want.push_back(table[l][r]);
      EXPECT_EQ(numbers(), want) << text;
      EXPECT_EQ(expres.type.code, table[l][r] ? DT_BHOL : DT_LOG) << text;
    }
  run("D.OR..TRUE.", VALUE);
  // D is in none of the seven categories. It gets this one message, and pairing it with .TRUE.
  // then adds none, just like entry [0][0] of the table.
  EXPECT_EQ(numbers(), std::vector<int>{461}); // the operand counts as logical
  run(".NOT.1", VALUE);
  EXPECT_EQ(numbers(), std::vector<int>{912});
  // The integer is complemented bit by bit: all bits of 1 inverted give -2.
  EXPECT_EQ(expres.value.i, -2);
}

TEST_F(Expr, ConstantConcatenation)
{
  EXPECT_EQ(run("'AB'//'CD'", VALUE), EX_VALUE);
  EXPECT_EQ(expres.type.code, DT_CHAR);
  EXPECT_EQ(PGetQCharsize(&expres.type), 4);
  ASSERT_TRUE(expres.known);
  EXPECT_EQ(std::string(expres.value.text, 4), "ABCD");
  EXPECT_TRUE(expres.charlit);
  // The type and length do not depend on EXO_CONSTVAL, but the joined text does: without the flag
  // the value is not known.
  EXPECT_EQ(run("'AB'//'CD'", EX_VALUE), EX_VALUE);
  EXPECT_EQ(PGetQCharsize(&expres.type), 4);
  EXPECT_FALSE(expres.known);
  var("C", DT_CHAR, 0);
  run("C//'X'", VALUE);
  // With no length for C the total is 0 and not 1, the length of 'X' alone, so 0 marks a length
  // that cannot be given.
  EXPECT_EQ(PGetQCharsize(&expres.type), 0);
  EXPECT_FALSE(expres.known);
}

TEST_F(Expr, SubscriptsAgainstDeclaredBounds)
{
  locsym *a = array("A", DT_REAL, {1, 10});
  locsym *d = array("D", DT_REAL, {1, 1}, 32);
  array("M", DT_REAL, {1, 2, 1, 3});
  // The subscript 4294967297 is 2**32+1; cut to 32 bits it would be 1 and pass, so the comparison
  // has to be made in 64 bits. The flag on D changes the message for passing its upper bound of 1
  // to 275, while falling below the lower bound stays 176. Both ends of a range are checked. A dim
  // of 0 or a null sym means that this argument is not compared.
  struct { const char *text; int msg; locsym *sym; int dim; } cases[] = {
    {"A(0)", 176, a, 1},         {"A(11)", 176, a, 1},        {"A(4294967297)", 176, a, 1},
    {"D(5)", 275, d, 1},         {"D(0)", 176, d, 1},         {"A(0:5)", 176, a, 1},
    {"A(2:11)", 176, a, 1},      {"D(1:5)", 275, d, 1},       {"M(1,4)", 176, nullptr, 2},
    {"A(1,2)", 445, nullptr, 0}, {"A(1:2:0)", 747, nullptr, 0},
  };
  for (const auto &c : cases) {
    run(c.text, ANY);
    EXPECT_EQ(numbers(), std::vector<int>{c.msg}) << c.text;
    if (c.dim && !raisedmsgs().empty()) {
      EXPECT_EQ(raisedmsgs()[0].arg1, c.dim) << c.text;
      if (c.sym) {
        EXPECT_EQ(msgargs[0].object, c.sym) << c.text;
      }
    }
  }
  // A(10:1) raises nothing: both ends lie within the bounds, and their order is not an error.
  for (const char *ok : {"A(1)", "A(10)", "A(1:10)", "A(:)", "D(1)", "M(2,3)", "A(10:1)"}) {
    run(ok, ANY);
    EXPECT_TRUE(raisedmsgs().empty()) << ok;
  }
  run("M(1)", ANY);
  EXPECT_EQ(numbers(), std::vector<int>{175});
}

TEST_F(Expr, SectionsCountTheirElements)
{
  array("A", DT_REAL, {1, 10});
  array("M", DT_REAL, {1, 4, 1, 5});
  array("Z", DT_REAL, {1, 10}, 8); // assumed size
  array("H", DT_REAL, {1, 2000000, 1, 2000000, 1, 2000000});
  array("G", DT_REAL, {1, 2000000000, 1, 2000000000, 1, 2000000000});
  var("I", DT_INT);
  locsym *sym;
  int32_t rank;
  uint32_t isconst, known;
  cvalue v;
  int64_t count;
  // A count of -1 means it cannot be known here: an assumed size, or a variable bound or stride.
  // Otherwise the extents are multiplied. A(1:10:3) takes 1, 4, 7, 10, so 4; M(4:1:-2,5:1:-5)
  // takes two by one, so 2; A(0:20) counts the 10 declared elements. H gives 2000000**3 =
  // 8*10**18, which still fits in 64 bits, while G would give 8*10**27 and is held at INT64_MAX.
  struct { const char *text; uint32_t cls; int32_t rank; int64_t count; } cases[] = {
    {"A(2:)", EX_SECTION, 1, 9},     {"A(:)", EX_SECTION, 1, 10},     {"A(3)", EX_SCALAR, 0, 1},
    {"A", EX_ARRAY, 1, 10},          {"M(2:3,:)", EX_SECTION, 2, 10}, {"M(1,2:4)", EX_SECTION, 1, 3},
    {"M", EX_ARRAY, 2, 20},          {"Z", EX_ARRAY, 1, -1},
    {"A(10:1:-1)", EX_SECTION, 1, 10}, {"A(1:10:3)", EX_SECTION, 1, 4}, {"A(9:2:-3)", EX_SECTION, 1, 3},
    {"A(::I)", EX_SECTION, 1, -1},   {"M(4:1:-2,5:1:-5)", EX_SECTION, 2, 2},
    {"Z(:)", EX_SECTION, 1, -1},     {"A(I:)", EX_SECTION, 1, -1},    {"A(I)", EX_SCALAR, 0, 1},
    {"A(0:20)", EX_SECTION, 1, 10},  {"A(5:2)", EX_SECTION, 1, 1},
    {"H(:,:,:)", EX_SECTION, 3, 8000000000000000000}, {"G(:,:,:)", EX_SECTION, 3, INT64_MAX},
  };
  for (const auto &c : cases) {
    fillstmt("", c.text);
    // expdesig expects the designator's first token to have been read already, a step that expr
    // does itself when called through run.
    gettok();
    EXPECT_EQ(expdesig(ANY, &sym, &rank, &isconst, &known, &v, &count), c.cls) << c.text;
    EXPECT_EQ(rank, c.rank) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  EXPECT_EQ(run("A(2:)", ANY), EX_SECTION);
  EXPECT_EQ(expres.nelems, 9);
}

TEST_F(Expr, Substrings)
{
  locsym *s = var("S", DT_CHAR, 10);
  // A missing bound is filled from the declaration: S(:4) starts at 1, and S(2:) runs to 10 and
  // has 10-2+1 = 9 characters. A refused or unclosed range leaves substrlen at 0, so a length from
  // the previous case must not survive.
  struct { const char *text; std::vector<int> msgs; int len; } cases[] = {
    {"S(3:2)", {822}, 0}, {"S(0:4)", {169}, 0}, {"S(:4)", {}, 4}, {"S(2:)", {}, 9},
    {"S(3:11)", {169}, 0}, {"S(2:5)", {}, 4}, {"S(2:5", {7}, 0},
  };
  for (const auto &c : cases) {
    run(c.text, EX_SCALAR | EX_VALUE);
    EXPECT_EQ(numbers(), c.msgs) << c.text;
    EXPECT_EQ(substrlen, c.len) << c.text;
  }
  EXPECT_EQ(run("S(0:4)", EX_SCALAR), EX_SCALAR);
  EXPECT_EQ(msgargs[0].object, s);
  // A substring taken as a value has the length of the range.
  EXPECT_EQ(run("S(2:5)//'X'", VALUE), EX_VALUE);
  // Four characters from the range plus one from 'X'.
  EXPECT_EQ(PGetQCharsize(&expres.type), 5);
}

TEST_F(Expr, FunctionReferenceOrSubstring)
{
  locsym *t = var("T", DT_CHAR, 8);
  // The order of these two runs matters. A range with a colon is a substring and leaves T a
  // variable; the single argument in T(I) turns T into a function for good, because the class is
  // changed in the symbol itself.
  EXPECT_EQ(run("T(1:2)", EX_SCALAR | EX_VALUE), EX_SCALAR);
  EXPECT_EQ(t->sclass, SC_VAR);
  EXPECT_EQ(substrflag, 1);
  EXPECT_EQ(run("T(I)", EX_SCALAR | EX_VALUE), EX_VALUE);
  EXPECT_EQ(t->sclass, SC_FUNC);
  EXPECT_TRUE(t->usage & QB_CALLED);
  EXPECT_EQ(expres.opflags, EF_FUNCVAL);
  // A variable already used is no function: its parentheses are refused.
  locsym *u = var("W", DT_REAL);
  u->usage |= QB_SET;
  // The parentheses are reported, yet the name still answers as a scalar and keeps its class. The
  // QB_SET mark is what stops the change to a function that T went through.
  EXPECT_EQ(run("W(1)", EX_SCALAR), EX_SCALAR);
  EXPECT_EQ(numbers(), std::vector<int>{27});
  EXPECT_EQ(u->sclass, SC_VAR);
  // A subroutine name taken as a function.
  locsym *sub = var("SUB", DT_UNK);
  sub->sclass = SC_SUB;
  run("SUB(1)+1", VALUE);
  EXPECT_EQ(countmsg(9024), 1);
  EXPECT_EQ(sub->sclass, SC_FUNC);
  EXPECT_EQ(run("SUB", EX_PROC), EX_PROC);
}

TEST_F(Expr, Components)
{
  locsym *k = member("K", DT_INT, {1, 5});
  locsym *n = member("N", DT_INT);
  locsym *dm = member("DM", DT_REAL, {1, 3});
  locsym *t = structdef("T", false, {k, n, dm});
  locsym *a = object("A", t);
  object("B", t);
  object("ARR", t, {1, 4});
  EXPECT_EQ(run("A%N", EX_SCALAR | EX_VALUE), EX_SCALAR);
  EXPECT_EQ(expres.sym, n);
  EXPECT_EQ(expres.base, a);
  EXPECT_EQ(expres.lastdt, t);
  // The path runs from the outermost object to the last component: base is its first entry, sym
  // its last, and lastdt is the definition in which the last name was found.
  ASSERT_EQ(expres.npath, 2);
  EXPECT_EQ(expres.path[0], a);
  EXPECT_EQ(expres.path[1], n);
  EXPECT_EQ((int)expres.pathend, stmtbody);
  // A%K(B%K(1)): the result is A's component, whatever the subscript's analysis left.
  EXPECT_EQ(run("A%K(B%K(1))", EX_SCALAR), EX_SCALAR);
  EXPECT_EQ(expres.base, a);
  EXPECT_EQ(expres.sym, k);
  EXPECT_EQ(expres.path[0], a);
  EXPECT_EQ(n->link, nullptr); // the member's link is left to its definition
  // Both runs so far answered EX_SCALAR, the designator and not its value, and that alone does not
  // mark the base as referenced.
  EXPECT_FALSE(a->usage & QB_REF);
  EXPECT_EQ(run("ARR%N", EX_ARRAY | EX_SECTION), EX_ARRAY);
  // N is scalar, so the rank comes from ARR. One part of a path may bring a rank but not two: ARR
  // with the array component DM is refused below, both as sections and as whole arrays.
  EXPECT_EQ(expres.rank, 1);
  EXPECT_EQ(run("ARR(1:2)%N", EX_ARRAY | EX_SECTION), EX_SECTION);
  EXPECT_EQ(run("ARR(1:2)%DM(1:3)", EX_ARRAY | EX_SECTION), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{728});
  EXPECT_EQ(run("ARR%DM", EX_ARRAY | EX_SECTION), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{728});
  EXPECT_EQ(run("A%Q", EX_SCALAR), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{147});
  EXPECT_TRUE(a->usage & QB_BADUSE);
}

TEST_F(Expr, RecordFieldsAndDotOperators)
{
  locsym *f = member("FLD", DT_REAL);
  locsym *def = structdef("S", true, {f});
  object("R", def);
  var("X", DT_REAL);
  EXPECT_EQ(run("R.FLD", EX_SCALAR), EX_SCALAR);
  EXPECT_EQ(expres.sym, f);
  // In a record the dot may open a field name or an operator. S has no field EQ, so the text is
  // read as a relation and no unknown-field message appears; BAD is neither, and so is refused.
  EXPECT_EQ(run("R.EQ.X", EX_VALUE | EX_STRUCT), EX_VALUE);
  EXPECT_EQ(countmsg(147), 0);
  EXPECT_EQ(expres.type.code, DT_LOG);
  EXPECT_EQ(run("R.BAD", EX_SCALAR), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{147});
  EXPECT_EQ(run("R", EX_STRUCT), EX_STRUCT);
  EXPECT_EQ(run("R", EX_SCALAR), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{120});
}

TEST_F(Expr, DesignatorClassMessages)
{
  locsym *p = var("P", DT_INT);
  p->sclass = SC_PAR;
  locsym *prog = var("PRG", DT_UNK);
  prog->sclass = SC_PROG;
  array("A", DT_REAL, {1, 10});
  var("X", DT_REAL);
  // Each designator is good in itself but of a class the caller did not accept, and the message
  // depends on what was found as well as on what was wanted. The named constant gets 8, the same
  // as a literal where a designator is needed.
  struct { const char *text; uint32_t accepted; int msg; } cases[] = {
    {"P", EX_SCALAR, 8}, {"PRG", EX_SCALAR, 145}, {"A", EX_SCALAR, 167}, {"A(1:2)", EX_SCALAR, 449},
    {"X", EX_ARRAY, 450}, {"(/1,2/)", EX_VALUE, 449},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(run(c.text, c.accepted), 0u) << c.text;
    EXPECT_EQ(numbers(), std::vector<int>{c.msg}) << c.text;
  }
  EXPECT_EQ(run("(/1,2/)", EX_VALUE | EX_ARRAYEXPR), EX_ARRAYEXPR);
  EXPECT_EQ(expres.rank, 1);
  EXPECT_EQ(run("[1,2]+A", EX_VALUE | EX_ARRAYEXPR), EX_ARRAYEXPR);
}

TEST_F(Expr, NestedResultsDoNotLeak)
{
  locsym *a = array("A", DT_REAL, {1, 10});
  locsym *i = var("I", DT_INT);
  // The subscript I is analysed inside A(I): the result is A's, not I's.
  EXPECT_EQ(run("A(I)", EX_VALUE), EX_VALUE);
  EXPECT_EQ(expres.sym, a);
  EXPECT_EQ(expres.type.code, DT_REAL);
  EXPECT_TRUE(i->usage & QB_REF);
  EXPECT_EQ(run("A(I+1)*2.0", EX_VALUE), EX_VALUE);
  EXPECT_EQ(expres.sym, nullptr);
  EXPECT_EQ(expres.type.code, DT_REAL);
  // An argument list holding a subscript: the outer result is the function's.
  locsym *f = var("F", DT_INT);
  f->sclass = SC_FUNC;
  EXPECT_EQ(run("F(A(I))", EX_VALUE), EX_VALUE);
  EXPECT_EQ(expres.sym, f);
  EXPECT_EQ(expres.type.code, DT_INT);
  // The argument's designator was analysed last, but the function's result must carry no path from
  // it.
  EXPECT_EQ(expres.npath, 0);
}

// A scalar operand that is no lone designator becomes a value with the type, usage and path the
// designator step gives it; a pointer, a substring, a component or an array beside it keeps its
// own result.
TEST_F(Expr, ScalarOperandsAfterOthers)
{
  locsym *x = var("X", DT_REAL);
  locsym *i = var("I", DT_INT);
  var("C", DT_CHAR, 4);
  var("D", DT_CHAR, 6);
  locsym *p = var("P", DT_REAL);
  p->attrs |= SA_POINTER;
  array("V", DT_REAL, {1, 10});
  locsym *n = member("N", DT_INT);
  locsym *t = structdef("T", false, {n});
  locsym *a = object("A", t);
  struct Case {
    const char *text; uint32_t accepted; uint32_t cls; int code; int len; locsym *sym; int npath; int substr;
  };
  const Case cases[] = {
    {"1.0+X", VALUE, EX_VALUE, DT_REAL, 0, nullptr, 0, 0},
    {"(X)", VALUE | EX_SCALAR, EX_VALUE, DT_REAL, 0, x, 0, 0},
    {"C(2:3)//D", VALUE, EX_VALUE, DT_CHAR, 8, nullptr, 0, 0},
    {"D//C(2:3)", VALUE, EX_VALUE, DT_CHAR, 8, nullptr, 0, 1},
    {"1.0+P", VALUE, EX_VALUE, DT_REAL, 0, nullptr, 0, 0},
    {"1.0+V", VALUE | EX_ARRAYEXPR, EX_ARRAYEXPR, DT_REAL, 0, nullptr, 0, 0},
    {"A%N+I", VALUE, EX_VALUE, DT_INT, 0, nullptr, 0, 0},
    {"I+A%N", VALUE, EX_VALUE, DT_INT, 0, nullptr, 2, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(run(c.text, c.accepted), c.cls) << c.text;
    EXPECT_EQ(expres.type.code, c.code) << c.text;
    if (c.len) {
      EXPECT_EQ(PGetQCharsize(&expres.type), c.len) << c.text;
    }
    EXPECT_EQ(expres.sym, c.sym) << c.text;
    EXPECT_EQ(expres.npath, c.npath) << c.text;
    EXPECT_EQ(expres.base, c.npath ? a : nullptr) << c.text;
    EXPECT_EQ(substrflag, c.substr) << c.text;
    EXPECT_TRUE(raisedmsgs().empty()) << c.text;
  }
  // A bound's operands are marked as bounds, and only there.
  x->usage = 0;
  EXPECT_EQ(run("I+X", VALUE | EXO_BOUND), EX_VALUE);
  EXPECT_EQ(x->usage & (QB_REF | QB_BOUND), QB_REF | QB_BOUND);
  x->usage = 0;
  EXPECT_EQ(run("I+X", VALUE), EX_VALUE);
  EXPECT_EQ(x->usage & (QB_REF | QB_BOUND), QB_REF);
  EXPECT_TRUE(i->usage & QB_REF);
}

// A scalar named constant operand takes its value and type, alone or beside others, and is marked
// referenced; one with a substring range keeps the designator step.
TEST_F(Expr, NamedConstantOperands)
{
  locsym *n = var("N", DT_INT);
  n->sclass = SC_PAR;
  cvalue *nv = (cvalue *)qcalloc(localpool, sizeof(cvalue));
  nv->i = 5;
  n->members.value = nv;
  locsym *c = var("CS", DT_CHAR, 5);
  c->sclass = SC_PAR;
  cvalue *cv = (cvalue *)qcalloc(localpool, sizeof(cvalue));
  cv->text = "HELLO";
  c->members.value = cv;
  var("I", DT_INT);
  // The value column is compared for known integers alone. CS(2:3)//'X' has length 2+1 = 3 but no
  // known value, because the range takes the constant through the designator step; CS//'X' is
  // folded and has length 5+1 = 6.
  struct { const char *text; uint32_t accepted; bool known; int64_t value; int code; int len; } cases[] = {
    {"N", VALUE | EX_SCALAR, true, 5, DT_INT, 0},   {"N+1", VALUE, true, 6, DT_INT, 0},
    {"2*N", VALUE, true, 10, DT_INT, 0},            {"I+N", VALUE, false, 0, DT_INT, 0},
    {"(N)", VALUE, true, 5, DT_INT, 0},             {"CS(2:3)//'X'", VALUE, false, 0, DT_CHAR, 3},
    {"CS//'X'", VALUE, true, 0, DT_CHAR, 6},
  };
  for (const auto &k : cases) {
    // Zeroed for each case, so the mark tested below comes from this run. The two usages can be
    // joined because each text names just one of the constants.
    n->usage = c->usage = 0;
    EXPECT_EQ(run(k.text, k.accepted), EX_VALUE) << k.text;
    EXPECT_TRUE(raisedmsgs().empty()) << k.text;
    EXPECT_EQ(expres.known != 0, k.known) << k.text;
    if (k.known && k.code == DT_INT) {
      EXPECT_EQ(expres.value.i, k.value) << k.text;
    }
    EXPECT_EQ(expres.type.code, k.code) << k.text;
    if (k.len) {
      EXPECT_EQ(PGetQCharsize(&expres.type), k.len) << k.text;
    }
    EXPECT_TRUE((n->usage | c->usage) & QB_REF) << k.text;
    EXPECT_EQ(stmtpos, stmtlen) << k.text;
  }
  EXPECT_EQ(run("N", EX_SCALAR), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{8});
}

// A short integer that ends the expression is answered without an analysis: it leaves what the
// same literal in parentheses leaves after the analysis (the position one parenthesis earlier),
// whatever ends it, and beside an operator or as a longer integer, which the analysis reads.
TEST_F(Expr, LoneIntegerAsTheAnalysisLeavesIt)
{
  // The literals grow from one digit past what 16 and then 64 bits can hold, and the tails include
  // both endings and operators, so the short way and the full analysis are each used and compared.
  const char *lits[] = {"7", "40000", "123456789", "1234567890", "99999999999999999999"};
  const char *tails[] = {"", ",X", ")", ":3", "+1", "*2", "=", "/2"};
  const uint32_t sets[] = {VALUE, EX_VALUE, EX_VALUE | EX_SCALAR};
  struct outcome {
    uint32_t cls, known, isconst;
    int code, kind, len, rank, pos, tokc, tokk;
    int64_t value;
    locsym *sym;
    std::vector<int> msgs;
    bool operator==(const outcome &) const = default;
  };
  // shift takes away the two parentheses, so "7,X" at position 1 matches "(7),X" at 3-2 = 1. The
  // value is read only when known, since otherwise the field may hold something from before. The
  // current token is compared too, because the caller continues from it.
  auto take = [](uint32_t cls, int shift) {
    return outcome{cls, expres.known, expres.isconst, expres.type.code, expres.type.kind,
                   PGetQCharsize(&expres.type), expres.rank, stmtpos - shift, tokchar, tokkind,
                   expres.known ? expres.value.i : 0, expres.sym, numbers()};
  };
  for (const char *lit : lits)
    for (const char *tail : tails)
      for (uint32_t accepted : sets) {
        SCOPED_TRACE(std::string(lit) + tail + " " + std::to_string(accepted));
        outcome lone = take(run((std::string(lit) + tail).c_str(), accepted), 0);
        EXPECT_EQ(expsp, 0);
        outcome inparens = take(run(("(" + std::string(lit) + ")" + tail).c_str(), accepted), 2);
        // The first check covers every field at once; the ones after it repeat the main fields so
        // that a failure shows which of them differs.
        EXPECT_TRUE(lone == inparens);
        EXPECT_EQ(lone.cls, inparens.cls);
        EXPECT_EQ(lone.code, inparens.code);
        EXPECT_EQ(lone.value, inparens.value);
        EXPECT_EQ(lone.pos, inparens.pos);
        EXPECT_EQ(lone.msgs, inparens.msgs);
      }
  EXPECT_EQ(run("7,", VALUE), EX_VALUE);
  EXPECT_EQ(expres.value.i, 7);
  EXPECT_TRUE(expres.known && expres.isconst);
  EXPECT_EQ(stmtbuf[stmtpos], ',');
  // A caller that takes no value gets the literal's refusal.
  EXPECT_EQ(run("7", EX_SCALAR), 0u);
  EXPECT_EQ(numbers(), std::vector<int>{8});
}

TEST_F(Expr, ComplexLiteralsAfterTheTrial)
{
  // The parts may be signed and may be integers, and are then held as reals. Double precision
  // parts make the result DT_C16. In the last case the literal is an ordinary operand: (1,2)*2
  // doubles both parts.
  struct { const char *text; int code; double re, im; } cases[] = {
    {"(1.0,2.0)", DT_CPX, 1.0, 2.0}, {"(-1.5E0,+2)", DT_CPX, -1.5, 2.0}, {"(1D0,2D0)", DT_C16, 1.0, 2.0},
    {"(1,2)*2", DT_CPX, 2.0, 4.0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(run(c.text, VALUE), EX_VALUE) << c.text;
    EXPECT_EQ(expres.type.code, c.code) << c.text;
    ASSERT_TRUE(expres.known) << c.text;
    EXPECT_DOUBLE_EQ(expres.value.r[0], c.re) << c.text;
    EXPECT_DOUBLE_EQ(expres.value.r[1], c.im) << c.text;
  }
  // Not a complex form: the "(" opens a parenthesis, and the trial itself raises nothing.
  var("X", DT_REAL);
  EXPECT_EQ(run("(X,1.0)", VALUE), 0u);
  // The parenthesis opened at "(" meets a comma where it needs ")", hence the same message as for
  // "(1+2". Exactly one number shows that the abandoned trial added nothing.
  EXPECT_EQ(numbers(), std::vector<int>{7});
  EXPECT_EQ(run("(1.0)+(2.0)", VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(expres.type.code, DT_REAL);
}

// After "(" a plain name that names no constant rules out a complex literal without its trial;
// the trial is kept wherever it could find one or its reading leaves a mark.
TEST_F(Expr, NoComplexLiteralAfterAPlainName)
{
  var("X", DT_REAL);
  var("N", DT_INT)->sclass = SC_PAR;
  // N is a named constant and could stand as a part of a complex literal, so the trial is kept for
  // it. Y is not declared at all and still rules the literal out.
  struct { const char *text; bool none; } cases[] = {
    {"(X+1)", true}, {"(X(1))", true}, {"(Y)", true}, {"(X.EQ.1)", true}, {"(N+1)", false},
    {"(X_1)", false}, {"(1.0,X)", false}, {"((X))", false}, {"(-X)", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    fillstmt("", c.text);
    clrstmt();
    gettok(); // "("
    // Preset to a nonzero family so that the reset can be seen: it must be 0 when the trial is
    // skipped and untouched when the trial is still to come. The position must not move in either
    // case.
    kindfamily = TK_REAL;
    EXPECT_EQ(nocomplexat(), c.none);
    EXPECT_EQ(kindfamily, c.none ? 0 : TK_REAL); // reset as the trial's scan resets it
    EXPECT_EQ(stmtbuf[stmtpos - 1], '(');
  }
  EXPECT_EQ(loc_lookup("Y", 1, LK_NOLENCHK, 0), nullptr); // no name is entered
  EXPECT_EQ(run("(X+1.0)*2.0", VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(expres.type.code, DT_REAL);
}

TEST_F(Expr, StackOverflowEndsTheExpression)
{
  // Exponentiation groups from the right, so nothing can be reduced before the last operand and
  // each further level stays on the stack. With 5100 of them the stack fills.
  std::string chain = "2";
  for (int i = 0; i < 5100; i++) chain += "**2";
  int before = intovflcnt;
  EXPECT_EQ(run(chain.c_str(), VALUE), 0u);
  EXPECT_EQ(countmsg(166), 1);
  EXPECT_EQ(intovflcnt, before + 1);
  EXPECT_EQ(expsp, 0);
  // The highest depth reached is one below EXPSTACK, so the limit is applied before the stack is
  // overrun. The chain of a hundred then shows that the analyser works normally after the
  // overflow.
  EXPECT_EQ(expstackmax, EXPSTACK - 1);
  std::string hundred = "2";
  for (int i = 0; i < 100; i++) hundred += "**1";
  EXPECT_EQ(run(hundred.c_str(), VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(expres.value.i, 2);
}

TEST_F(Expr, DeepNestingEndsTheExpression)
{
  array("A", DT_INT, {1, 10});
  auto nested = [](int n, const char *open, const char *close) {
    std::string s;
    for (int i = 0; i < n; i++) s += open;
    s += "1";
    for (int i = 0; i < n; i++) s += close;
    return s;
  };
  int before = intovflcnt;
  // A subscript is analysed by a nested call, so depth here is limited separately from the length
  // of a chain. Unwinding thousands of levels must still raise one message and count one overflow,
  // not one for each level.
  EXPECT_EQ(run(nested(3000, "A(", ")").c_str(), ANY), 0u);
  EXPECT_EQ(countmsg(166), 1);
  EXPECT_EQ(intovflcnt, before + 1);
  EXPECT_EQ(expsp, 0);
  EXPECT_EQ(run(nested(100, "A(", ")").c_str(), ANY), EX_SCALAR);
  EXPECT_TRUE(raisedmsgs().empty());
  // Parentheses alone nest on the stack, not in the C++ stack.
  EXPECT_EQ(run(nested(3000, "(", ")").c_str(), VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(expres.value.i, 1);
}

TEST_F(Expr, Fortran77Relations)
{
  langlevel = 1;
  var("A", DT_REAL);
  var("B", DT_REAL);
  EXPECT_EQ(run("A<B", VALUE), EX_VALUE);
  EXPECT_EQ(countmsg(9073), 1);
  EXPECT_EQ(expres.type.code, DT_LOG);
  fillstmt("", "A>B");
  clearmsgs();
  EXPECT_EQ(expr(VALUE), EX_VALUE);
  // At this level ">" is not taken as a relation: the expression ends before it with A as the
  // value, and the character is left for the caller. "<" in the run above is taken as one, with a
  // message.
  EXPECT_EQ(stmtbuf[stmtpos], '>');
  EXPECT_EQ(run("A.LT.B", VALUE), EX_VALUE);
  EXPECT_TRUE(raisedmsgs().empty());
  // langlevel is a global, so it is put back here. The checks above are EXPECT and not ASSERT, so
  // a failed one does not leave the test before this line.
  langlevel = 2;
}

TEST_F(Expr, DependencyScanReadsNothing)
{
  passno = 0;
  fillstmt("", "1+2");
  EXPECT_EQ(expr(VALUE), 0u);
  // The position must still be at the start, so that the statement can be read in full later.
  EXPECT_EQ(stmtpos, stmtbody);
  passno = 1;
}

} // namespace
