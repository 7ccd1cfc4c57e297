// Statement labels: records, branches into blocks in both directions, label kinds, labelled DO
// termination and its notes.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

namespace {

// Feeds statements one at a time to drive, as a label and a text, and then counts the messages
// raised by number. Blocks stay open from one call to the next, so the order of the calls is the
// program under test, and a forward branch can be judged only once its label is defined. The
// fixture starts a fresh unit with default settings and an empty message list. Tests that hold
// several programs call unitreset and clearmsgs between them where old labels or blocks would
// interfere.
struct Labels : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    clearmsgs();
  }
};

} // namespace

TEST_F(Labels, BranchIntoDoLoop)
{
  // Label 10 is still unknown here, so message 54 can come only when it is defined inside the
  // loop.
  drive("", "GOTO 10");
  drive("", "DO 20 I = 1, 3");
  drive("10", "X = I");
  drive("20", "CONTINUE");
  // Fatal, since the result of findmsg is dereferenced next.
  ASSERT_EQ(countmsg(54), 1);
  EXPECT_EQ(findmsg(54)->arg0, 10);
  EXPECT_EQ(countmsg(47), 0);

  clearmsgs();
  drive("", "GOTO 10"); // the same branch after the loop
  ASSERT_EQ(countmsg(47), 1);
  EXPECT_EQ(findmsg(47)->arg0, 10);
  EXPECT_EQ(countmsg(54), 0);
}

TEST_F(Labels, BranchesAtUnitLevelAreFine)
{
  drive("", "GOTO 10");
  drive("10", "CONTINUE");
  drive("", "GOTO 10");
  drive("", "DO 50 I = 1, 3");
  // Label 60 is defined after the loop has closed, at unit level, so leaving a block must not be
  // taken for entering one.
  drive("", "GOTO 60"); // out of the loop, forward
  drive("", "GOTO 10"); // out of the loop, backward
  drive("50", "CONTINUE");
  drive("60", "CONTINUE");
  EXPECT_TRUE(raisedmsgs().empty());
}

TEST_F(Labels, BranchIntoIfBlock)
{
  // Label 30 tests the forward branch and label 40 the backward one, so each message must appear
  // exactly once.
  drive("", "GOTO 30");
  drive("", "IF (X) THEN");
  drive("30", "Y = 1");
  drive("40", "Y = 2");
  drive("", "END IF");
  drive("", "GOTO 40");
  EXPECT_EQ(countmsg(53), 1);
  EXPECT_EQ(countmsg(46), 1);
}

TEST_F(Labels, BlockClassesChooseTheMessage)
{
  // The backward message is listed before the forward one, though the forward branch is driven
  // first.
  struct Case { int kind; int cls; int backward; int forward; };
  static const Case cases[] = {
    {NEST_IF, BLK_IF, 46, 53},         {NEST_DO, BLK_DO, 47, 54},
    {NEST_WHERE, BLK_WHERE, 556, 649}, {NEST_SELECT, BLK_SELECT, 555, 650},
    {NEST_FORALL, BLK_FORALL, 554, 552},
  };
  for (const Case &c : cases) {
    // Label 10 is reused by every case and must be undefined again for its first GOTO to count as
    // forward.
    unitreset();
    clearmsgs();
    drive("", "GOTO 10");
    // Opens the block directly, so one sequence serves all classes without the source syntax of
    // each.
    pushblock(c.kind, c.cls);
    drive("10", "CONTINUE");
    popblock();
    drive("", "GOTO 10");
    EXPECT_EQ(countmsg(c.forward), 1) << c.kind;
    EXPECT_EQ(countmsg(c.backward), 1) << c.kind;
    EXPECT_EQ(raisedmsgs().size(), 2u) << c.kind;
  }
}

TEST_F(Labels, BranchesToClosingStatements)
{
  drive("", "DO I = 1, 3");
  // This branch starts inside the loop it targets, yet a branch to the END DO still draws message
  // 557.
  drive("", "GOTO 20");
  drive("20", "END DO");
  EXPECT_EQ(countmsg(557), 1);

  drive("", "GOTO 30");
  drive("", "IF (X) THEN");
  drive("30", "END IF"); // defined after the block is closed: a branch from outside it
  EXPECT_EQ(countmsg(604), 1);

  unitreset();
  clearmsgs();
  langlevel = 1;
  drive("", "GOTO 30");
  drive("", "IF (X) THEN");
  drive("30", "END IF");
  EXPECT_EQ(countmsg(604), 0);

  unitreset();
  clearmsgs();
  langlevel = 2;
  drive("", "BLOCK");
  drive("", "GOTO 40");
  drive("40", "END BLOCK");
  EXPECT_EQ(countmsg(561), 1);
  EXPECT_EQ(countmsg(571), 0);
}

TEST_F(Labels, DoTermination)
{
  drive("", "DO 10 I = 1, 3");
  drive("", "DO 10 J = 1, 3");
  // One CONTINUE closes both loops, which brings the depth back to 0, and the shared label is
  // noted once, not once per loop.
  drive("10", "CONTINUE");
  EXPECT_EQ(nestdepth, 0);
  EXPECT_EQ(curblkser, 1u);
  EXPECT_EQ(countmsg(602), 1);
  EXPECT_EQ(findmsg(602)->loc, -30000);
  EXPECT_EQ(countmsg(603), 0);

  clearmsgs();
  drive("", "DO 20 I = 1, 3");
  // Message 603 belongs to a loop that ends on something other than CONTINUE, and 602 to a shared
  // ending.
  drive("20", "X = I");
  EXPECT_EQ(countmsg(603), 1);
  EXPECT_EQ(countmsg(602), 0);

  unitreset();
  clearmsgs();
  // At this level neither note appears, though the loops share a label and end on an assignment.
  langlevel = 1;
  drive("", "DO 10 I = 1, 3");
  drive("", "DO 10 J = 1, 3");
  drive("10", "X = I");
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(nestdepth, 0);
}

TEST_F(Labels, DoEndingInsideAnotherBlock)
{
  drive("", "DO 10 I = 1, 3");
  drive("", "DO 20 J = 1, 3");
  // Label 10 ends the outer loop while the inner one is open. Closing either would lose the
  // nesting, so both stay.
  drive("10", "CONTINUE");
  ASSERT_EQ(countmsg(113), 1);
  EXPECT_EQ(findmsg(113)->loc, stmtbody);
  EXPECT_EQ(nestdepth, 2); // nothing is closed
}

TEST_F(Labels, KindsAndDefinitions)
{
  drive("10", "FORMAT (I5)");
  drive("", "GOTO 10");
  EXPECT_EQ(countmsg(196), 1);

  clearmsgs();
  drive("", "GOTO 20");
  drive("20", "FORMAT (I5)");
  EXPECT_EQ(countmsg(196), 1);

  clearmsgs();
  labelrec *l = drive("30", "CONTINUE");
  ASSERT_NE(l, nullptr);
  // Uses are added to the record as flags, which the check of l->use below relies on.
  uselabel(l, LBL_FMTREF); // a format reference to a statement that is no FORMAT
  EXPECT_EQ(countmsg(196), 1);

  clearmsgs();
  EXPECT_EQ(drive("30", "CONTINUE"), l); // the same record for the same number
  EXPECT_EQ(countmsg(101), 1);
  EXPECT_EQ(l->kind, SK_CONTINUE);
  EXPECT_EQ(l->use, LBL_DEFINED | LBL_FMTREF);
  uselabel(nullptr, LBL_BRANCH); // nothing for no label
}

TEST_F(Labels, LabelRange)
{
  // The first and last are zero in value and the second is one past the limit of 99999.
  for (const char *bad : {"0", "100000", "0000000"}) {
    clearmsgs();
    // An unchanged tail shows that no record was appended for the refused label.
    labelrec *before = labeltail;
    EXPECT_EQ(drive(bad, "CONTINUE"), nullptr) << bad;
    EXPECT_EQ(countmsg(26), 1) << bad;
    EXPECT_EQ(labeltail, before) << bad;
    EXPECT_EQ(curkind, SK_CONTINUE) << bad; // the statement is still classified
  }
  // Six characters but a value of 99999: the limit is on the number, not on the digits.
  labelrec *l = drive("099999", "CONTINUE");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->number, 99999u);
  local_checks_on = false;
  EXPECT_EQ(drive("5", "CONTINUE"), nullptr);
}

TEST_F(Labels, ListKeepsOrderOfFirstAppearance)
{
  // The branch creates the record of label 30, and its later definition fills in that record
  // without moving it behind 10.
  drive("", "GOTO 30");
  drive("10", "CONTINUE");
  drive("30", "CONTINUE");
  ASSERT_NE(labelhead, nullptr);
  EXPECT_EQ(labelhead->number, 30u);
  EXPECT_EQ(labelhead->next->number, 10u);
  EXPECT_EQ(labelhead->next->next, nullptr);
  EXPECT_EQ(labelhead->use, LBL_BRANCH | LBL_DEFINED);
}
