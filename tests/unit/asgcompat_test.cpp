// The assignment compatibility table row by row: the answer, the message raised with its insert
// letters and slots, and the derived-type mismatch with and without global checking.
#include "driver/driver.h"
#include "expr/expr.h"
#include "msgtrace.h"
#include "statements/statements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every table row becomes one call of asgcompat, whose outcome is read from its return value, the
// raised messages and untyped_seen. Part of the input travels through globals: expres.isconst says
// whether the right side is a constant, while fyion and globalchk switch messages, so they are set
// anew before each call. The second test pins the values in the message slots, which the table
// checks only by their letters.
locsym defa, defb; // two local derived-type definitions

struct Case {
  const char *name;
  int lcode, rcode, llen, rlen;
  const locsym *lst, *rst;
  // A global type number of 0 means the side has none.
  uint32_t lglo, rglo;
  bool rconst, fyi, global;
  int result;
  int number;          // the last numbered message raised, 0 none
  const char *inserts; // its letters
  int cond;            // a conditional message raised before it, 0 none
};

// In the 873 rows the letters describe the right side first, g for a side with a global number and
// q for one without: INTEGER into global type 5 gives "qg", and global type 6 into INTEGER gives
// "gq".
const Case cases[] = {
  {"short CHARACTER target, FYIs", DT_CHAR, DT_CHAR, 4, 8, nullptr, nullptr, 0, 0, true, true, false, 1, 105, "dd", 0},
  {"short CHARACTER target",       DT_CHAR, DT_CHAR, 4, 8, nullptr, nullptr, 0, 0, true, false, false, 1, 0, "", 0},
  {"long CHARACTER target",        DT_CHAR, DT_CHAR, 10, 8, nullptr, nullptr, 0, 0, true, true, false, 1, 0, "", 0},
  {"same global type",             DT_REC90, DT_REC90, 0, 0, nullptr, nullptr, 5, 5, false, true, false, 1, 0, "", 0},
  {"two global types",             DT_REC90, DT_REC90, 0, 0, nullptr, nullptr, 5, 6, false, true, false, 0, 873, "gg", 0},
  {"two global types, -g",         DT_REC90, DT_REC90, 0, 0, nullptr, nullptr, 5, 6, false, true, true, 0, 538, "gg", 0},
  {"same local type",              DT_REC90, DT_REC90, 0, 0, &defa, &defa, 0, 0, false, true, false, 1, 0, "", 0},
  {"two local types",              DT_REC90, DT_REC90, 0, 0, &defa, &defb, 0, 0, false, true, false, 0, 873, "qq", 0},
  {"global against local",         DT_REC90, DT_REC90, 0, 0, nullptr, &defb, 5, 0, false, true, false, 1, 0, "", 0},
  {"typeless into INTEGER",        DT_INT, DT_BHOL, 0, 0, nullptr, nullptr, 0, 0, true, true, false, 1, 0, "", 0},
  {"REAL into INTEGER",            DT_INT, DT_REAL, 0, 0, nullptr, nullptr, 0, 0, false, true, false, 1, 276, "tt", 0},
  {"INTEGER into CHARACTER",       DT_CHAR, DT_INT, 4, 0, nullptr, nullptr, 0, 0, false, true, false, 0, 161, "t", 0},
  {"CHARACTER into INTEGER",       DT_INT, DT_CHAR, 0, 4, nullptr, nullptr, 0, 0, false, true, false, 0, 162, "t", 0},
  {"CHARACTER constant, INTEGER",  DT_INT, DT_CHAR, 0, 4, nullptr, nullptr, 0, 0, true, true, false, 1, 882, "", 9029},
  {"CHARACTER constant, LOGICAL",  DT_LOG, DT_CHAR, 0, 1, nullptr, nullptr, 0, 0, true, true, false, 1, 881, "", 9107},
  {"INTEGER into LOGICAL",         DT_LOG, DT_INT, 0, 0, nullptr, nullptr, 0, 0, false, true, false, 1, 877, "tt", 9025},
  {"LOGICAL into INTEGER",         DT_INT, DT_L4, 0, 0, nullptr, nullptr, 0, 0, false, true, false, 1, 878, "tt", 9026},
  {"INTEGER into global type",     DT_REC90, DT_INT, 0, 0, nullptr, nullptr, 5, 0, false, true, false, 0, 873, "qg", 0},
  {"INTEGER into local type",      DT_REC90, DT_INT, 0, 0, &defa, nullptr, 0, 0, false, true, false, 0, 873, "qq", 0},
  {"global type into INTEGER",     DT_INT, DT_REC90, 0, 0, nullptr, nullptr, 0, 6, false, true, false, 0, 873, "gq", 0},
  {"local type into INTEGER",      DT_INT, DT_REC90, 0, 0, nullptr, &defb, 0, 0, false, true, false, 0, 873, "qq", 0},
  {"untied type into INTEGER",     DT_INT, DT_REC90, 0, 0, nullptr, nullptr, 0, 0, false, true, false, 1, 0, "", 0},
};

TEST(AsgCompat, RuleTable)
{
  char a[] = "TA", b[] = "TB";
  // The two definitions differ in both name and address, while the same-type row passes &defa
  // twice.
  defa.name = a, defa.sclass = SC_STRUCT90;
  defb.name = b, defb.sclass = SC_STRUCT90;
  loadcatalogue();
  reportpass = 1;
  for (const Case &c : cases) {
    clearmsgs();
    untyped_seen = false;
    fyion = c.fyi;
    globalchk = c.global;
    // A full reset keeps the constant flag and type of one row from leaking into the next.
    expres = expresult{};
    expres.isconst = c.rconst;
    int r = asgcompat(c.lcode, c.rcode, c.llen, c.rlen, c.lst, c.rst, c.lglo, c.rglo);
    EXPECT_EQ(r, c.result) << c.name;
    const std::vector<raisedmsg> &m = raisedmsgs();
    int last = 0;
    std::string letters;
    // Conditional notes, numbered from 9000, are skipped here and counted separately below. For a
    // CHARACTER constant into LOGICAL, 9107 is passed over and 881 is kept.
    for (const raisedmsg &x : m)
      if (x.number < 9000) last = x.number, letters = x.inserts;
    EXPECT_EQ(last, c.number) << c.name;
    if (c.number) {
      EXPECT_EQ(letters, c.inserts) << c.name;
    }
    EXPECT_EQ(countmsg(c.cond), c.cond ? 1 : 0) << c.name;
    // The flag goes with 873 alone; the same mismatch reported as 538 under global checking leaves
    // it false.
    EXPECT_EQ(untyped_seen, c.number == 873) << c.name;
  }
  // Both switches are globals and would otherwise carry over into later tests.
  fyion = globalchk = false;
}

TEST(AsgCompat, SlotsNameTheRightSideFirst)
{
  loadcatalogue();
  reportpass = 1;
  clearmsgs();
  // Message 105 is raised only with FYIs on, as the first two table rows show.
  fyion = true;
  asgcompat(DT_CHAR, DT_CHAR, 4, 8, nullptr, nullptr, 0, 0);
  ASSERT_NE(findmsg(105), nullptr);
  // The right side's length 8 comes before the target's 4.
  EXPECT_EQ(findmsg(105)->arg0, 8);
  EXPECT_EQ(findmsg(105)->arg1, 4);
  clearmsgs();
  asgcompat(DT_INT, DT_REAL, 0, 0, nullptr, nullptr, 0, 0);
  ASSERT_NE(findmsg(276), nullptr);
  // Message 276 has the target first, the reverse of 105 and 877: here INTEGER is assigned to and
  // REAL is the value.
  EXPECT_EQ(findmsg(276)->arg0, DT_INT);
  EXPECT_EQ(findmsg(276)->arg1, DT_REAL);
  clearmsgs();
  asgcompat(DT_LOG, DT_INT, 0, 0, nullptr, nullptr, 0, 0);
  ASSERT_NE(findmsg(877), nullptr);
  // The right side is first again: INTEGER is the value and LOGICAL the target.
  EXPECT_EQ(findmsg(877)->arg0, DT_INT);
  EXPECT_EQ(findmsg(877)->arg1, DT_LOG);
  fyion = false;
}

} // namespace
