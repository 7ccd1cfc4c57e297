// Operand signatures and their choice: what an implementing procedure records (nothing for an
// invalid body), which assignments stay intrinsic without looking at the defined ones, and how
// derived operands pick the signature of their own definition.
#include "expr/expr.h"
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds symbols, derived types and procedures by hand and drives the defined-operator routines
// with them, without parsing any source. record() obtains the record of an operator or of
// assignment, olopd1 adds the signature taken from a procedure's dummies, and asgresolve or
// opresolve then chooses among those signatures. The symbol table and the scoping levels are
// shared, so SetUp clears them and opens one level with MAIN as its unit, and TearDown clears them
// again.
struct Operators : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    clearlevels();
    scopelevel = 0;
    unit_depth = 0;
    intf_state = INTF_NONE;
    stmt_section = SECT_EXEC;
    fillstmt("", "X=1");
    clrstmt();
    clearmsgs();
    // A level has to be open before setlevelunit can give it a unit, and the records the tests
    // make belong to the level that is current at that moment.
    increase_scoping_level();
    unit = sym("MAIN", 0, SC_PROG);
    setlevelunit(unit);
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
  }

  // The class is set whether the lookup finds or inserts the name, so reusing a name within a test
  // changes the earlier symbol as well. The tests therefore give their procedures distinct names.
  static locsym *sym(const char *name, int space, int cls)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, space);
    s->sclass = (uint8_t)cls;
    return s;
  }

  // A derived type with one component of that type code.
  static locsym *dtype(const char *name, const char *comp, int code)
  {
    // The type name and the component go into different name spaces, so a component cannot be
    // taken for a variable of the same name.
    locsym *t = sym(name, SC_STRUCT90, SC_STRUCT90);
    locsym *c = loc_lookup(comp, (int)strlen(comp), LK_INSERT | LK_NOLENCHK, NS_COMPONENT);
    c->qual = SQ_STRUCTFLD;
    c->type.code = (int8_t)code;
    // The node comes zeroed, so its next pointer is null and the list ends after this one
    // component.
    symnode *n = (symnode *)qcalloc(localpool, sizeof(symnode));
    n->sym = c;
    t->members.list = n;
    return t;
  }

  // The definition is attached only for derived types. Two derived types share the code DT_REC90
  // and differ only in this pointer.
  static typedesc of(int code, locsym *def = nullptr)
  {
    typedesc t{};
    t.code = (int8_t)code;
    if (def) PSetQStructsym(&t, def);
    return t;
  }

  // A procedure whose dummies have these types (a null entry is an alternate return).
  static locsym *proc(const char *name, int cls, typedesc result, std::initializer_list<const typedesc *> dummies)
  {
    locsym *p = sym(name, 0, cls);
    p->type = result;
    // The tail pointer appends at the end, which keeps the dummies in the order of the list; that
    // order decides which operand each one describes.
    argnode **tail = &p->members.args;
    int i = 0;
    for (const typedesc *d : dummies) {
      argnode *a = (argnode *)qcalloc(localpool, sizeof(argnode));
      if (d) {
        // The counter also moves on for an alternate return, so the suffix is the argument's
        // position: the second dummy of ALTRET is ALTRET_2.
        std::string dn = std::string(name) + "_" + char('1' + i);
        a->sym = sym(dn.c_str(), 0, SC_VAR);
        a->sym->type = *d;
      }
      *tail = a;
      tail = &a->next;
      i++;
    }
    return p;
  }

  // Code 0 selects the assignment record; any other code selects that operator's record.
  static oprec *record(int code, const char *gen)
  {
    return getdefop(code ? GI_OPERATOR : GI_ASSIGNMENT, code, sym(gen, 0, SC_FUNC));
  }

  // opresolve takes the operator from the left entry, so for a right operand the default OP_NONE
  // is enough.
  static expentry operand(typedesc t, int op = OP_NONE)
  {
    expentry e{};
    e.op = (uint8_t)op;
    e.val.type = t;
    return e;
  }

  locsym *unit = nullptr;
};

// An assignment with no dummies or with an alternate return, and an operator function with none or
// with three, must each give null. The list heads are checked afterwards to show that no
// half-built signature stayed linked.
TEST_F(Operators, InvalidBodiesRecordNoSignature)
{
  typedesc i = of(DT_INT), r = of(DT_REAL);
  oprec *asg = record(0, "ASSIGNMENT_=");
  EXPECT_EQ(olopd1(asg, proc("NOARGS", SC_SUB, typedesc{}, {}), GI_ASSIGNMENT), nullptr);
  EXPECT_EQ(olopd1(asg, proc("ALTRET", SC_SUB, typedesc{}, {nullptr, &i}), GI_ASSIGNMENT), nullptr);
  oprec *add = record(OP_ADD, "OPERATOR_ADD");
  EXPECT_EQ(olopd1(add, proc("NONE", SC_FUNC, r, {}), GI_OPERATOR), nullptr);
  EXPECT_EQ(olopd1(add, proc("THREE", SC_FUNC, r, {&i, &i, &i}), GI_OPERATOR), nullptr);
  EXPECT_EQ(asg->sighead, nullptr);
  EXPECT_EQ(add->sighead, nullptr);
  // A valid assignment subroutine: slot 3 repeats the variable's slot.
  opsig *s = olopd1(asg, proc("SETIR", SC_SUB, typedesc{}, {&i, &r}), GI_ASSIGNMENT);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->s1.type.code, DT_INT);
  EXPECT_EQ(s->s2.type.code, DT_REAL);
  EXPECT_EQ(s->s3.type.code, DT_INT);
}

TEST_F(Operators, OperandCountFixedByTheFirstSignature)
{
  typedesc i = of(DT_INT), r = of(DT_REAL);
  oprec *user = record(OP_DEFINED, "OPERATOR_HALF");
  // A user-defined operator starts with its operand count open at 0, and the first signature
  // settles it.
  ASSERT_EQ(user->nopnds, 0);
  opsig *s = olopd1(user, proc("HALF", SC_FUNC, r, {&i}), GI_OPERATOR);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(user->nopnds, 1);
  EXPECT_EQ(s->s2.type.code, DT_UNK);
  // A later two-operand body of the unary record loses its second slot.
  s = olopd1(user, proc("HALF2", SC_FUNC, r, {&i, &r}), GI_OPERATOR);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(user->nopnds, 1);
  EXPECT_EQ(s->s2.type.code, DT_UNK);
  // A type code outside the table becomes the default INTEGER type.
  sigslot bad{}, ok{};
  // The slots are filled by hand here to pass a type code straight to opsigadd. The signature is
  // still added, with the bad code replaced, and the record ends up with two operands.
  bad.type.code = 40;
  ok.type = r;
  oprec *two = record(OP_MULT, "OPERATOR_MULT");
  s = opsigadd(two, &bad, &ok, &ok);
  EXPECT_EQ(two->nopnds, 2);
  EXPECT_EQ(s->s1.type.code, default_types[TK_INTEGER]);
}

TEST_F(Operators, AssignmentsThatStayIntrinsic)
{
  locsym *t = dtype("T", "X", DT_REAL);
  typedesc tt = of(DT_REC90, t), i2 = of(DT_I2), i4 = of(DT_I4);
  oprec *asg = record(0, "ASSIGNMENT_=");
  // Both procedures match some of the rows exactly, so a 0 there shows that the intrinsic
  // assignment won and not that a signature was lacking.
  ASSERT_NE(olopd1(asg, proc("SETTT", SC_SUB, typedesc{}, {&tt, &tt}), GI_ASSIGNMENT), nullptr);
  ASSERT_NE(olopd1(asg, proc("SETI2", SC_SUB, typedesc{}, {&i2, &i4}), GI_ASSIGNMENT), nullptr);
  locsym *gen = asg->gensym;
  // Rank decides between rows with equal types: an array taking a scalar stays intrinsic, but a
  // scalar taking an array (ranks 0 and 1) goes to the defined procedure.
  struct { const char *what; int lcode, rcode; const locsym *ls, *rs; int32_t lrank, rrank; int chosen; } rows[] = {
    {"same definition",  DT_REC90, DT_REC90, t, t, 0, 0, 0},
    {"one family",       DT_I2,    DT_I4,    nullptr, nullptr, 0, 0, 0},
    {"array = scalar",   DT_I2,    DT_I4,    nullptr, nullptr, 1, 0, 0},
    {"ranks differ",     DT_I2,    DT_I4,    nullptr, nullptr, 0, 1, 1},
    {"unknown type",     DT_REC90, DT_UNK,   t, nullptr, 0, 0, 0},
    {"code past table",  40,       DT_I4,    nullptr, nullptr, 0, 0, 0},
  };
  for (const auto &row : rows) {
    // Cleared for each row, because the mark left by a chosen procedure would otherwise carry
    // over. The generic name may be marked as called only when the defined assignment is chosen.
    gen->usage = 0;
    EXPECT_EQ(asgresolve(row.lcode, row.rcode, row.ls, row.rs, 0, 0, row.lrank, row.rrank, 1), row.chosen) << row.what;
    EXPECT_EQ((gen->usage & QB_CALLED) != 0, row.chosen == 1) << row.what;
  }
}

TEST_F(Operators, DefinedAssignmentNeedsTheVariablesDefinition)
{
  locsym *t = dtype("T", "X", DT_REAL), *u = dtype("U", "N", DT_INT);
  typedesc tt = of(DT_REC90, t), i = of(DT_INT);
  oprec *asg = record(0, "ASSIGNMENT_=");
  // The one signature assigns an INTEGER to a T. A variable of type U has the same type code, so
  // only the comparison of definitions can reject it.
  ASSERT_NE(olopd1(asg, proc("SETTI", SC_SUB, typedesc{}, {&tt, &i}), GI_ASSIGNMENT), nullptr);
  EXPECT_EQ(asgresolve(DT_REC90, DT_INT, t, nullptr, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(asgresolve(DT_REC90, DT_INT, u, nullptr, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(asgresolve(DT_REC90, DT_CHAR, t, nullptr, 0, 0, 0, 0, 1), 0); // no slot of that class
}

TEST_F(Operators, DerivedOperandsPickTheirDefinition)
{
  locsym *t = dtype("T", "X", DT_REAL), *u = dtype("U", "N", DT_INT);
  typedesc tt = of(DT_REC90, t), uu = of(DT_REC90, u), r = of(DT_REAL), i = of(DT_INT);
  oprec *mult = record(OP_MULT, "OPERATOR_MULT");
  ASSERT_NE(olopd1(mult, proc("MULTT", SC_FUNC, tt, {&tt, &tt}), GI_OPERATOR), nullptr);
  ASSERT_NE(olopd1(mult, proc("MULTU", SC_FUNC, r, {&tt, &uu}), GI_OPERATOR), nullptr);
  struct { const char *what; typedesc right; int rc, code; uint32_t cls; } rows[] = {
    {"T * T", tt, 0, DT_REC90, EX_STRUCT},
    {"T * U", uu, 0, DT_REAL, EX_VALUE},
    {"T * 1", i, -2, DT_INT, 0}, // no signature takes an INTEGER: the intrinsic operator applies
  };
  for (const auto &row : rows) {
    expentry left = operand(tt, OP_MULT), right = operand(row.right);
    // Set beforehand so that the test can see it cleared: the result of a defined operator is not
    // a known constant. opresolve writes the result over the right entry.
    right.val.known = 1;
    EXPECT_EQ(opresolve(&left, &right, nullptr), row.rc) << row.what;
    EXPECT_EQ(right.val.type.code, row.code) << row.what;
    // With -2 the right operand is left for the intrinsic operator, still an INTEGER, so there is
    // no result to check.
    if (row.rc) continue;
    EXPECT_EQ(right.cls, row.cls) << row.what;
    EXPECT_EQ(right.val.known, 0u) << row.what;
    // A structure result keeps its definition as the entry's symbol.
    EXPECT_EQ(right.val.sym, row.code == DT_REC90 ? t : nullptr) << row.what;
  }
  // An operator record without signatures: -1; no record at all: -2.
  record(OP_DIV, "OPERATOR_DIV");
  // OP_DIV has a record but no signature and gives -1; OP_EXP was never recorded and gives -2.
  expentry left = operand(tt, OP_DIV), right = operand(tt);
  EXPECT_EQ(opresolve(&left, &right, nullptr), -1);
  left.op = OP_EXP;
  EXPECT_EQ(opresolve(&left, &right, nullptr), -2);
}

TEST_F(Operators, UnaryRecordsReadTheRightOperand)
{
  locsym *t = dtype("T", "X", DT_REAL);
  typedesc tt = of(DT_REC90, t), r = of(DT_REAL);
  oprec *neg = record(OP_NEG, "OPERATOR_SUB");
  // The code OP_NEG fixes the count at one when the record is made, unlike a user-defined
  // operator, which waits for its first signature.
  ASSERT_EQ(neg->nopnds, 1);
  ASSERT_NE(olopd1(neg, proc("NEGT", SC_FUNC, r, {&tt}), GI_OPERATOR), nullptr);
  expentry left = operand(typedesc{}, OP_NEG), right = operand(tt);
  left.flags = EF_UNARY;
  EXPECT_EQ(opresolve(&left, &right, nullptr), 0);
  EXPECT_EQ(right.val.type.code, DT_REAL);
  // The binary minus has a record of its own, still empty.
  left.op = OP_SUB;
  // Set up anew because the resolved call above turned the right entry into a REAL result.
  right = operand(tt);
  EXPECT_EQ(opresolve(&left, &right, nullptr), -2);
}

TEST_F(Operators, OuterLevelsAndTheNameOfAUserOperator)
{
  locsym *t = dtype("T", "X", DT_REAL);
  typedesc tt = of(DT_REC90, t), i = of(DT_INT);
  oprec *outer = record(OP_DEFINED, "OPERATOR_CROSS");
  ASSERT_NE(olopd1(outer, proc("CROSST", SC_FUNC, tt, {&tt, &tt}), GI_OPERATOR), nullptr);
  // The new level holds no record yet, so the search has to go outwards to find CROSS in MAIN.
  increase_scoping_level();
  setlevelunit(sym("INNER", 0, SC_SUB));
  EXPECT_EQ(findopdef(OP_DEFINED, "OPERATOR_CROSS"), outer);
  EXPECT_EQ(findopdef(OP_DEFINED, "OPERATOR_DOT"), nullptr);
  EXPECT_EQ(findopdef(OP_DEFINED, nullptr), nullptr);
  oprec *inner = record(OP_DEFINED, "OPERATOR_CROSS");
  // Asking for the record inside INNER must create one there and not return the outer one, or the
  // signature added next would change the operator in MAIN as well.
  ASSERT_NE(inner, outer);
  ASSERT_NE(olopd1(inner, proc("ICROSS", SC_FUNC, i, {&tt, &tt}), GI_OPERATOR), nullptr);
  EXPECT_EQ(findopdef(OP_DEFINED, "OPERATOR_CROSS"), inner);
  EXPECT_EQ(findopdef(OP_ADD, nullptr), nullptr);
  // A code that is not an operator finds nothing, even with a name that exists. A user-defined
  // operator needs its name, while OP_ADD is looked up without one and has no record here.
  EXPECT_EQ(findopdef(30, "OPERATOR_CROSS"), nullptr);
}

} // namespace
