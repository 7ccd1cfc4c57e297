// Statement order: sections and message 74, the statements refused in INTERFACE blocks, modules
// and block data, the first executable statement, the dependency scan and the implicit main
// program.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds statement texts one at a time through classification and the order check, then reads back
// the section, line and unit globals and the recorded messages. The fixture puts those globals
// into a known state, with a subroutine open at depth 1. Its helper order() fills the statement
// image, finds the keyword row and returns the verdict, 1 for accepted and 0 for refused. State
// carries over from call to call within a test, so the sequence of calls is what is being tested.
struct Order : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    cur_unit = nullptr;
    cur_unit_kind = SC_SUB;
    unit_depth = 1;
    for (locsym *&u : unitsyms) u = nullptr;
    intf_state = INTF_NONE;
    typedefdepth = 0;
    reportpass = 1;
    depscan = 0;
    blockunpaired = 0;
    hostcontains = false;
    mainpgmctr = 0;
    nmainprogs = 0;
    clearmsgs();
  }

  // Classifies the statement and runs the order check with its kind's pair.
  int order(const char *text)
  {
    // Each statement gets the next line number, so an expected line in a test is the position of
    // that order() call, refused statements included.
    fillstmt("", text, ++driveline);
    const stmtkey *row = findkey();
    // A null row is passed on as SK_NONE, so the order check still runs for it.
    return stmtorderkind(row ? row->kind : SK_NONE);
  }
};

} // namespace

TEST_F(Order, SpecificationAfterExecutable)
{
  EXPECT_EQ(order("SUBROUTINE S"), 1);
  EXPECT_EQ(order("X = 1.0"), 1);
  EXPECT_EQ(order("INTEGER I"), 0);
  ASSERT_EQ(countmsg(74), 1);
  const raisedmsg *m = findmsg(74);
  EXPECT_EQ(std::string(m->text0), "executable statement");
  EXPECT_EQ(m->arg1, 2);
  EXPECT_EQ(order("END"), 1);
  EXPECT_EQ(stmt_section, SECT_END);
  EXPECT_EQ(sectline[SECT_HEAD], 1);
  EXPECT_EQ(sectline[SECT_EXEC], 2);
  EXPECT_EQ(sectline[SECT_SPEC], 0);
  EXPECT_EQ(firstexecline, 2);
  EXPECT_EQ(unitfirstline, 1);
  EXPECT_EQ(unitlastline, 4);
}

TEST_F(Order, RefusedSilently)
{
  order("X = 1.0");
  // Two independent ways to mute the message: first reportpass 0, then blockunpaired 1 with
  // reportpass back at 1. The refusal itself must stay.
  reportpass = 0;
  EXPECT_EQ(order("INTEGER I"), 0);
  reportpass = 1;
  blockunpaired = 1;
  EXPECT_EQ(order("INTEGER I"), 0);
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(Order, StatementsThatMayStandAnywhere)
{
  order("USE M");
  order("IMPLICIT NONE");
  order("FORMAT (I5)");
  // Still accepted after FORMAT, so FORMAT must not move the unit on to a later section.
  EXPECT_EQ(order("PARAMETER (N = 1)"), 1);
  EXPECT_EQ(order("REAL X"), 1);
  EXPECT_EQ(order("X = 1.0"), 1);
  EXPECT_EQ(order("FORMAT (I5)"), 1);
  EXPECT_EQ(order("DATA X /1.0/"), 1);
  EXPECT_EQ(order("ENTRY E"), 1);
  EXPECT_EQ(stmt_section, SECT_EXEC);
  EXPECT_EQ(order("IMPLICIT REAL (A-H)"), 0);
  ASSERT_EQ(countmsg(74), 1);
  // The message names the specification section, although the unit has already gone on to
  // executable statements.
  EXPECT_EQ(std::string(findmsg(74)->text0), "specification statement");
}

TEST_F(Order, RefusedByTheEnclosingUnit)
{
  struct Case { int intf; int unitkind; int latest; int own; int msg; int result; };
  static const Case cases[] = {
    {INTF_BLOCK, SC_SUB, 8, 8, 186, 0},    {INTF_BODY, SC_SUB, 7, 7, 692, 0},
    {INTF_BODY, SC_SUB, 9, 9, 692, 0},     {INTF_BODY, SC_SUB, 6, 6, 0, 1},
    {INTF_NONE, SC_MODULE, 8, 8, 186, 0},  {INTF_NONE, SC_MODULE, 7, 7, 699, 0},
    {INTF_NONE, SC_MODULE, 6, 6, 0, 1},    {INTF_NONE, SC_BLKD, 8, 8, 186, 0},
    {INTF_NONE, SC_BLKD, 6, 6, 0, 1},      {INTF_NONE, 0, 6, 6, 66, 0},
  };
  for (const Case &c : cases) {
    // Each row starts from a fresh state, otherwise messages and sections from earlier rows would
    // spoil the counts.
    SetUp();
    intf_state = c.intf;
    cur_unit_kind = c.unitkind;
    // The last row says INTF_NONE but runs as INTF_BLOCK: an interface block with no unit open,
    // which expects 66.
    if (c.unitkind == 0) intf_state = INTF_BLOCK;
    fillstmt("", "X", 1);
    EXPECT_EQ(stmtorder(c.latest, c.own), c.result) << c.unitkind << " " << c.own;
    if (c.msg) {
      EXPECT_EQ(countmsg(c.msg), 1) << c.unitkind << " " << c.own;
    } else {
      EXPECT_TRUE(raisedmsgs().empty()) << c.unitkind << " " << c.own;
    }
  }
}

TEST_F(Order, FirstExecutableStatementClosesOpenDefinitions)
{
  order("SUBROUTINE S");
  typedefdepth = 1;
  order("TYPE T");
  EXPECT_EQ(typedefdepth, 1);
  // The first executable statement finds depth 1, reports 267 once and sets the depth back to 0.
  order("CALL X");
  EXPECT_EQ(countmsg(267), 1);
  EXPECT_EQ(typedefdepth, 0);
  typedefdepth = 1;
  order("CALL Y"); // only once, at the first one
  EXPECT_EQ(countmsg(267), 1);
}

TEST_F(Order, DependencyScanHandlesOnlyTheSkeleton)
{
  depscan = 1;
  EXPECT_EQ(order("MODULE M"), 1);
  EXPECT_EQ(order("USE N"), 1);
  EXPECT_EQ(order("INTEGER I"), 0);
  EXPECT_EQ(order("INTERFACE"), 1);
  EXPECT_EQ(order("CONTAINS"), 1);
  EXPECT_EQ(order("END"), 1);
}

TEST_F(Order, ImplicitMainPrograms)
{
  cur_unit_kind = 0;
  unit_depth = 0;
  EXPECT_EQ(order("SUBROUTINE S"), 1); // a heading opens its own unit
  EXPECT_EQ(cur_unit, nullptr);
  EXPECT_EQ(order("X = 1"), 1);
  ASSERT_NE(cur_unit, nullptr);
  EXPECT_STREQ(cur_unit->name, "Program");
  EXPECT_EQ(cur_unit_kind, SC_PROG);
  EXPECT_EQ(cur_unit->sclass, SC_PROG);
  EXPECT_EQ(cur_unit->firstline, 2u);
  EXPECT_EQ(top_unit, cur_unit);
  EXPECT_EQ(unit_depth, 1);
  EXPECT_EQ(nmainprogs, 1);
  EXPECT_TRUE(raisedmsgs().empty());

  // The next unit of the same pass.
  unitreset();
  cur_unit_kind = 0;
  unit_depth = 0;
  EXPECT_EQ(order("PRINT *, 1"), 1);
  // The numbering of the names carries on across unitreset.
  EXPECT_STREQ(cur_unit->name, "Program2");

  // Opening one inside an open unit.
  cur_unit_kind = 0;
  // The kind is cleared but the depth is not, so the check reports 660 and still opens the new
  // program.
  EXPECT_EQ(order("CALL X"), 1);
  EXPECT_EQ(countmsg(660), 1);
  EXPECT_STREQ(cur_unit->name, "Program3");

  // Not after a contained procedure of a host that has a CONTAINS part.
  unitreset();
  cur_unit_kind = 0;
  unit_depth = 1;
  cur_unit = nullptr;
  hostcontains = true;
  EXPECT_EQ(order("X = 1"), 1);
  EXPECT_EQ(cur_unit, nullptr);
}
