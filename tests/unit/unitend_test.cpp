// Unit begin and end, storage sizes, implicit typing and the end-of-unit usage reports: the rows
// of unused, unset and undeclared names, hosts whose internal procedures use their names, the
// implicitly typed names by type and the statement labels.
#include "unitfix.h"

#include <string>
#include <vector>

namespace {

// Builds symbols, dimensions and uses directly in the tables instead of parsing declarations, so
// each test decides exactly what unitsizes, unitend and the usage checks find.
struct UnitEnd : LocalUnit {
  // The type is set by hand, so the name does not count as implicitly typed unless implicittype is
  // called on it.
  static locsym *typed(const char *name, int code, int cls = SC_VAR)
  {
    locsym *s = make(name, cls);
    s->type.code = (int8_t)code;
    return s;
  }

  // Flag 0x1 marks a bound that is not constant. The next pointer chains a further dimension, so
  // an array of two dimensions is a nested call.
  static dimnode *dim(int lower, int upper, uint8_t flags = 0, dimnode *next = nullptr)
  {
    dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
    *d = dimnode{lower, upper, flags, 0, next};
    return d;
  }

  // Marks at successive positions of successive lines.
  static void use(locsym *s, uint64_t bits)
  {
    // The counter is static and never goes back, so every use in the program gets a line of its
    // own and a reported line identifies one use.
    static int line = 100;
    statement("X=1", ++line);
    markuse(s, bits, 1);
  }

  // Keeps the order in which the messages were raised, because several tests check the order of
  // the rows and not just their number.
  static std::vector<int> numbers()
  {
    std::vector<int> v;
    for (const raisedmsg &m : raisedmsgs()) v.push_back(m.number);
    return v;
  }
};

TEST_F(UnitEnd, Sizes)
{
  openunit("S", SC_SUB);
  locsym *a = typed("A", DT_I2);
  a->dims = dim(1, 10);
  locsym *c = typed("C", DT_CHAR);
  locsym *huge = typed("H", DT_R8);
  // 8 bytes times 1000000 times 1000 is 8000000000, which needs more than 32 bits.
  huge->dims = dim(1, 1000000, 0, dim(1, 1000));
  locsym *neg = typed("N", DT_R4);
  // Bounds 5 to 1 give an extent of 1 - 5 + 1 = -3, so the size has to become unknown and not
  // negative.
  neg->dims = dim(5, 1);
  locsym *p = typed("P", DT_R4);
  p->attrs |= SA_POINTER;
  p->dims = dim(1, 100);
  unitsizes();
  EXPECT_EQ(a->size, 20);
  EXPECT_EQ(c->size, SIZE_UNKNOWN);
  EXPECT_EQ(huge->size, 8000000000LL);
  EXPECT_EQ(neg->size, SIZE_UNKNOWN);
  // A pointer counts as one element of its type, 4 bytes, whatever its bounds say; 100 elements
  // would be 400.
  EXPECT_EQ(p->size, 4);
}

TEST_F(UnitEnd, CommonBlockWithAVariableBound)
{
  // COMMON /B/ X, Y(N)
  openunit("S", SC_SUB);
  locsym *blk = loc_lookup("B", 1, LK_INSERT, SC_COM);
  blk->sclass = SC_COM;
  locsym *x = typed("X", DT_R4), *y = typed("Y", DT_R4), *z = typed("Z", DT_R4);
  y->dims = dim(1, 0, 0x1);
  comnode *n3 = (comnode *)qcalloc(localpool, sizeof(comnode)), *n2 = (comnode *)qcalloc(localpool, sizeof(comnode)),
          *n1 = (comnode *)qcalloc(localpool, sizeof(comnode));
  *n1 = comnode{x, 0, n2};
  *n2 = comnode{y, 0, n3};
  *n3 = comnode{z, 0, nullptr};
  // The order of this list is the storage order from which the offsets are counted.
  blk->members.common = n1;
  unitsizes();
  EXPECT_EQ(x->offset, 0);
  EXPECT_EQ(y->offset, 4);
  // Y starts at 4, right behind the four bytes of X, but its own size is unknown. Everything after
  // it, and the total of the block, is then unknown too.
  EXPECT_EQ(z->offset, SIZE_UNKNOWN);
  EXPECT_EQ(blk->size, SIZE_UNKNOWN);
}

TEST_F(UnitEnd, TypesThatContainEachOtherEnd)
{
  openunit("S", SC_SUB);
  locsym *t1 = loc_lookup("T1", 2, LK_INSERT, SC_STRUCT90), *t2 = loc_lookup("T2", 2, LK_INSERT, SC_STRUCT90);
  t1->sclass = t2->sclass = SC_STRUCT90;
  locsym *c1 = loc_lookup("C", 1, LK_INSERT, NS_COMPONENT), *c2 = loc_lookup("D", 1, LK_INSERT, NS_COMPONENT);
  c1->type.code = c2->type.code = DT_REC90;
  // T1 has a component of type T2 and T2 one of type T1, so working out either size leads back to
  // itself. The walk has to notice this and end with an unknown size.
  PSetQStructsym(&c1->type, t2);
  PSetQStructsym(&c2->type, t1);
  symnode *m1 = (symnode *)qcalloc(localpool, sizeof(symnode)), *m2 = (symnode *)qcalloc(localpool, sizeof(symnode));
  m1->sym = c1, m2->sym = c2;
  t1->members.list = m1, t2->members.list = m2;
  locsym *r = typed("R", DT_REC90, SC_REC90);
  PSetQStructsym(&r->type, t1);
  unitsizes();
  EXPECT_EQ(t1->size, SIZE_UNKNOWN);
  EXPECT_EQ(r->size, SIZE_UNKNOWN);
}

TEST_F(UnitEnd, CrayDialectIntegers)
{
  dialect = 2 | DIA_CRAY;
  // The default types are set up when a unit begins, so the new dialect has no effect until this
  // call.
  unitbegin();
  openunit("S", SC_SUB);
  locsym *i = make("I");
  implicittype(i, 0);
  EXPECT_EQ(i->type.code, DT_I8);
  EXPECT_TRUE(i->flags & CP_TYPIMP);
  EXPECT_TRUE(i->usage & QB_IMPDECL);
}

// Each unit takes the default types of its own sizes and dialect, whatever the unit before had;
// a size no type has is reported again at every unit that has it.
TEST_F(UnitEnd, DefaultTypesFollowEachUnit)
{
  struct Case {
    int intsize, logsize;
    bool cray;
    int integer, logical, refusals;
  };
  // Repeated rows and returns to 4 show that nothing is left over from the unit before. The Cray
  // row ignores its sizes of 2, and size 3 leaves INTEGER without a type while LOGICAL is
  // unharmed.
  static const Case cases[] = {
    {4, 4, false, DT_I4, DT_L4, 0},
    {4, 4, false, DT_I4, DT_L4, 0},
    {2, 4, false, DT_I2, DT_L4, 0},
    {2, 2, false, DT_I2, DT_L2, 0},
    {2, 2, true,  DT_I8, DT_L8, 0},
    {4, 4, false, DT_I4, DT_L4, 0},
    {3, 4, false, 0,     DT_L4, 1},
    {3, 4, false, 0,     DT_L4, 1},
    {4, 4, false, DT_I4, DT_L4, 0},
  };
  for (const Case &c : cases) {
    fileintsize = c.intsize;
    filelogsize = c.logsize;
    dialect = c.cray ? 2 | DIA_CRAY : 2;
    clearmsgs();
    // Each round starts a unit from the outermost level, as nothing closed the one before.
    scopelevel = 0;
    unitbegin();
    EXPECT_EQ(default_types[TK_INTEGER], c.integer) << c.intsize << " " << c.cray;
    EXPECT_EQ(default_types[TK_LOGICAL], c.logical) << c.logsize << " " << c.cray;
    EXPECT_EQ(implicit_rules['I' - 'A'].code, c.integer);
    EXPECT_EQ(countmsg(12), c.refusals);
  }
  fileintsize = filelogsize = 4;
}

TEST_F(UnitEnd, ImplicitNone)
{
  openunit("F", SC_FUNC);
  // An empty rule for every letter is the state under IMPLICIT NONE.
  for (typedesc &r : implicit_rules) r = typedesc{};
  locsym *x = make("X"), *sq = make("SQRT");
  statement("Y=X+SQRT(2.)", 10);
  // The second argument is the name's position in the statement: X stands at 3 and SQRT at 5. Only
  // X is reported.
  implicittype(x, 3);
  implicittype(sq, 5);
  EXPECT_EQ(countmsg(872), 1);
  EXPECT_EQ(findmsg(872)->loc, 3);
  // X would be REAL by the usual letters. Without a rule it gets the default INTEGER, so later
  // steps still have a type to work with.
  EXPECT_EQ(x->type.code, default_types[TK_INTEGER]);
  EXPECT_TRUE(untyped_seen);
  globalchk = 1;
  implicittype(make("Z"), 1);
  EXPECT_EQ(countmsg(136), 1);
  // A function typed by its RESULT variable.
  clearmsgs();
  locsym *g = openunit("G", SC_FUNC), *res = typed("R", DT_R8);
  // The type belongs to the result variable, so G itself needs none and must not be reported.
  getsymext(g)->unit.resultvar = res;
  implicittype(g, 1);
  EXPECT_EQ(countmsg(136) + countmsg(872), 0);
}

TEST_F(UnitEnd, UndefinedTypeRuleFallsBack)
{
  // IMPLICIT TYPE(T) (A-C) with T never defined.
  openunit("HOST", SC_SUB);
  locsym *t = loc_lookup("T", 1, LK_INSERT, SC_STRUCT90);
  t->sclass = SC_STRUCT90;
  typedesc rule;
  rule.code = DT_REC90;
  PSetQStructsym(&rule, t);
  implicit_rules[0] = rule;
  // T lacks QB_SET, so its rule cannot be used. The answer is 0 and the rule for A is replaced by
  // the default REAL.
  EXPECT_EQ(implicitrule(0), 0);
  EXPECT_EQ(implicit_rules[0].code, default_types[TK_REAL]);
  // In a contained unit the host's rule takes its place.
  scopes[1].implicit[1].code = DT_I2;
  openunit("INNER", SC_SUB);
  implicit_rules[1] = rule;
  EXPECT_EQ(implicitrule(1), 0);
  EXPECT_EQ(implicit_rules[1].code, DT_I2);
  // The replacement also goes into the unit's own saved rules, not just the working table.
  EXPECT_EQ(scopes[2].implicit[1].code, DT_I2);
  // Once defined, the rule stands.
  t->usage |= QB_SET;
  implicit_rules[2] = rule;
  EXPECT_EQ(implicitrule(2), 1);
}

TEST_F(UnitEnd, FunctionResults)
{
  // An unset result; one set; a RESULT variable filled by CALL FILL(R).
  struct Case {
    const char *name;
    uint64_t nameuse, resuse;
    bool withresult;
    int msgs;
  };
  // QB_INDET, left by passing R to a subroutine, counts as a possible assignment and prevents
  // message 106. A mere reference does not.
  static const Case cases[] = {
      {"UNSET", 0, 0, false, 1},
      {"SET", QB_SET, 0, false, 0},
      {"FILLED", 0, QB_INDET, true, 0},
      {"RESSET", 0, QB_SET, true, 0},
      {"RESUNSET", 0, QB_REF, true, 1},
  };
  for (const Case &c : cases) {
    clearmsgs();
    scopelevel = 0;
    unitbegin();
    locsym *f = openunit(c.name, SC_FUNC);
    // Turns the function's name into its result variable for the length of the unit. unitend turns
    // it back, as the checks on class and qualifier below show.
    funcresvar(f);
    EXPECT_EQ(f->qual, SQ_FUNCVAR);
    if (c.withresult) {
      locsym *r = make("R");
      r->workflags |= WF_RESULTVAR;
      getsymext(f)->unit.resultvar = r;
      use(r, c.resuse);
    }
    // Zero stands for no use at all, so no mark is made.
    if (c.nameuse) use(f, c.nameuse);
    unitend();
    EXPECT_EQ(countmsg(106), c.msgs) << c.name;
    EXPECT_EQ(f->sclass, SC_FUNC);
    EXPECT_EQ(f->qual, SQ_EXTERNAL);
    EXPECT_TRUE(f->usage & QB_SET);
  }
}

TEST_F(UnitEnd, ManyInterfaceBodies)
{
  openunit("M", SC_MODULE);
  for (int i = 0; i < 600; i++) {
    locsym *f = make(("F" + std::to_string(i)).c_str(), SC_FUNC);
    // None of these 600 results is ever set, as in the UNSET row above, yet names with this flag
    // must draw no 106.
    f->attrs |= SA_SCOPE2;
    funcresvar(f);
  }
  unitend();
  EXPECT_EQ(countmsg(106), 0);
}

TEST_F(UnitEnd, UnclassifiedNames)
{
  openunit("S", SC_SUB);
  locsym *v = make("V", SC_UNK), *g = make("GEN", SC_UNK);
  // With this flag a name still unclassified at the end becomes an external subroutine and the
  // flag is dropped; without it the name becomes a variable typed by its letter.
  g->attrs |= SA_SCOPE1;
  unitend();
  EXPECT_EQ(v->sclass, SC_VAR);
  EXPECT_EQ(v->type.code, default_types[TK_REAL]);
  EXPECT_EQ(g->sclass, SC_SUB);
  EXPECT_FALSE(g->attrs & SA_SCOPE1);
  EXPECT_EQ(g->qual, SQ_EXTERNAL);
}

TEST_F(UnitEnd, SubroutineRows)
{
  openunit("S", SC_SUB);
  locsym *r = typed("R", DT_R4), *s = typed("S2", DT_R4), *d = typed("D", DT_R4), *u = typed("U", DT_R4);
  locsym *p = typed("P", DT_R4), *v = typed("V", DT_R4), *cp = typed("CP", DT_I8);
  use(r, QB_DECL);
  use(r, QB_REF);
  use(r, QB_REF);
  use(s, QB_SET);
  use(s, QB_SET);
  use(d, QB_DECL);
  use(u, QB_DUM);
  p->attrs |= SA_POINTER;
  use(p, QB_REF);
  cp->flags |= CP_POINTER;
  v->flags |= CP_PTRBASED;
  // V is reached through CP, and only V is used, so CP has no use of its own.
  v->link = cp;
  use(v, QB_REF);
  clearmsgs();
  unitusagechk();
  std::vector<int> got = numbers();
  // Rows come grouped by message and not in order of declaration: R gives 126, S2 gives 127 and D
  // gives 128. U, P, V and CP account for the rest.
  ASSERT_EQ(got, (std::vector<int>{126, 669, 669, 480, 127, 128, 124})) << ::testing::PrintToString(got);
  EXPECT_EQ(raisedmsgs()[0].loc, LOC_CARET);
  EXPECT_EQ(countmsg(824) + countmsg(825), 0);
}

TEST_F(UnitEnd, ReportedAtTheTellingUse)
{
  struct Case {
    uint64_t uses[3];
    int msg;
    int at; // index of the use reported
  };
  // A name never set is reported at its first reference, a name never referenced at its last
  // assignment, and one only declared at its last declaration.
  static const Case cases[] = {
      {{QB_DECL, QB_REF, QB_REF}, 126, 1},
      {{QB_SET, QB_DECL, QB_SET}, 127, 2},
      {{QB_DECL, QB_DECL, 0}, 128, 1},
  };
  for (const Case &c : cases) {
    scopelevel = 0;
    unitbegin();
    openunit("S", SC_SUB);
    locsym *x = typed("X", DT_R4);
    int lines[3] = {};
    for (int i = 0; i < 3 && c.uses[i]; i++) {
      use(x, c.uses[i]);
      // usetail is the latest use, so its line is noted before the next mark replaces it.
      lines[i] = (int)x->usetail->line;
    }
    clearmsgs();
    unitusagechk();
    ASSERT_EQ(countmsg(c.msg), 1) << c.msg;
    EXPECT_EQ(msgline, lines[c.at]) << c.msg;
    EXPECT_EQ(msgxcol, c.msg == 128 ? -1 : 0) << c.msg;
  }
}

TEST_F(UnitEnd, ModuleVariablesAreNotDeclaredOnly)
{
  openunit("M", SC_MODULE);
  // Other units can reach a module's variables through USE, so the lack of a use here proves
  // nothing.
  use(typed("X", DT_R4), QB_DECL);
  unitusagechk();
  EXPECT_EQ(countmsg(128), 0);
}

TEST_F(UnitEnd, HostsReportAtTheirEnd)
{
  // PROGRAM P with H used only in its internal procedure, L only referenced, K only set.
  locsym *host = openunit("P", SC_PROG);
  // This flag makes unitusagechk hold its rows back, since the internal procedures may still use
  // the host's names.
  host->attrs |= SA_HASCONTAINS;
  locsym *h = typed("H", DT_R4), *l = typed("L", DT_R4), *k = typed("K", DT_R4), *dummy = typed("D", DT_R4);
  use(h, QB_DECL);
  use(l, QB_REF);
  use(k, QB_SET);
  use(dummy, QB_DUM);
  unitusagechk(); // at CONTAINS
  EXPECT_TRUE(raisedmsgs().empty()) << ::testing::PrintToString(numbers());
  openunit("INNER", SC_SUB);
  use(h, QB_SET);
  use(h, QB_REF);
  use(dummy, QB_REF);
  decrease_scoping_level();
  // The host is made current again by hand before its final check.
  cur_unit = host;
  clearmsgs();
  hostusagechk(); // at END
  // H and D gained the uses they lacked inside INNER, which leaves only L and K to report.
  EXPECT_EQ(numbers(), (std::vector<int>{824, 825}));
  EXPECT_EQ(countmsg(823), 0);
}

TEST_F(UnitEnd, ImplicitlyTypedNamesByType)
{
  openunit("S", SC_SUB);
  locsym *a = make("A"), *i = make("I"), *b = make("B"), *j = make("J");
  for (locsym *s : {a, i, b, j}) {
    // Each name is both set and referenced, so no row for unused or unset names mixes with the
    // 125s.
    use(s, QB_SET);
    use(s, QB_REF);
    implicittype(s, 0);
  }
  clearmsgs();
  unitusagechk();
  ASSERT_EQ(numbers(), (std::vector<int>{125, 125, 125, 125}));
  // INTEGER before REAL, one header per group.
  const std::vector<raisedmsg> &m = raisedmsgs();
  EXPECT_EQ(m[0].loc, LOC_REMOTE);
  std::vector<const locsym *> order;
  std::string letters;
  for (const raisedmsg &r : m) order.push_back(r.sym1), letters += r.inserts + " ";
  // Made as A, I, B, J but reported by type, and within a type in the order they were made. The
  // inserts change from qy to QY after the first row of a group.
  EXPECT_EQ(order, (std::vector<const locsym *>{i, j, a, b}));
  EXPECT_EQ(letters, "qy QY qy QY ");
  clearmsgs();
  implicit_none = true;
  unitusagechk();
  EXPECT_EQ(countmsg(125), 0);
}

TEST_F(UnitEnd, Labels)
{
  openunit("S", SC_SUB);
  drive("10", "CONTINUE");
  drive("20", "CONTINUE");
  drive("", "GOTO 99");
  // Label 30 is defined and used by the same statement, so it appears in no row.
  drive("30", "GOTO 30");
  clearmsgs();
  unitusagechk();
  ASSERT_EQ(numbers(), (std::vector<int>{137, 138, 138}));
  EXPECT_EQ(raisedmsgs()[0].arg0, 99);
  EXPECT_EQ(raisedmsgs()[1].arg0, 10);
  EXPECT_EQ(raisedmsgs()[2].arg0, 20);
  // The first row for an unused label carries d and the next D, so the two rows form one group.
  EXPECT_EQ(raisedmsgs()[1].inserts + raisedmsgs()[2].inserts, "dD");
}

} // namespace
