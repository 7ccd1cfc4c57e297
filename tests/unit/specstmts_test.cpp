// Specification statements run through their handlers: the implicit rules IMPLICIT sets (ranges,
// the other-character rule, a derived type) and NAMELIST groups continued by a second statement.
#include "unitfix.h"

#include "../../src/base/base.h"
#include "../../src/statements/statements.h"

namespace {

// Takes specification statements from text to handler and checks the tables and messages they
// leave behind. SetUp opens a subroutine unit S and clears the messages; run then sets the
// section, loads the text, finds its key row and dispatches it. Statements run within one test act
// on the same unit, so their order matters.
struct Spec : LocalUnit {
  void SetUp() override
  {
    loadcatalogue();
    LocalUnit::SetUp();
    openunit("S", SC_SUB);
    specreset();
    clearmsgs();
  }

  // One statement of the unit's specification part through its handler.
  static void run(const char *text)
  {
    stmt_section = SECT_HEAD;
    statement(text, 20);
    clrstmt();
    const stmtkey *row = findkey();
    // A text without a key row ends run here but not the calling test, whose later checks still
    // execute.
    ASSERT_NE(row, nullptr) << text;
    dispatch(row);
  }
};

TEST_F(Spec, ImplicitRules)
{
  run("IMPLICIT INTEGER (A-H), REAL (O-Z)");
  EXPECT_TRUE(raisedmsgs().empty());
  for (int i = 0; i < 8; i++) EXPECT_EQ(typkwcode(implicit_rules[i].code), TK_INTEGER) << i;
  for (int i = 14; i < 26; i++) EXPECT_EQ(typkwcode(implicit_rules[i].code), TK_REAL) << i;
  run("IMPLICIT CHARACTER*8 ($)");
  EXPECT_EQ(implicit_rules[NIMPLICIT - 1].code, DT_CHAR);
  EXPECT_EQ(PGetQCharsize(&implicit_rules[NIMPLICIT - 1]), 8);
  EXPECT_EQ(typkwcode(implicit_rules[0].code), TK_INTEGER) << "only the other-character rule changes";
  run("IMPLICIT TYPE(T) (P)");
  EXPECT_EQ(implicit_rules['P' - 'A'].code, DT_REC90);
  run("IMPLICIT NONE");
  EXPECT_EQ(countmsg(60), 1);
  EXPECT_EQ(typkwcode(implicit_rules[0].code), TK_INTEGER) << "the refused IMPLICIT NONE changes nothing";
}

TEST_F(Spec, ImplicitNoneEmptiesEveryRuleAndRefusesALaterList)
{
  run("IMPLICIT NONE");
  for (int i = 0; i < NIMPLICIT; i++) EXPECT_EQ(implicit_rules[i].code, DT_UNK) << i;
  run("IMPLICIT NONE");
  EXPECT_TRUE(raisedmsgs().empty()) << "IMPLICIT NONE twice is accepted";
  run("IMPLICIT REAL (A)");
  EXPECT_EQ(countmsg(60), 1);
  EXPECT_EQ(implicit_rules[0].code, DT_UNK);
}

TEST_F(Spec, NamelistGroupContinuesItsList)
{
  run("NAMELIST /G/ A /H/ B, C");
  run("NAMELIST /G/ D");
  EXPECT_TRUE(raisedmsgs().empty());
  locsym *g = loc_find("G", 1, 0, SC_NML);
  ASSERT_NE(g, nullptr);
  std::string names;
  // "AD" shows that /H/ ended the first list of G, and that the second statement appended instead
  // of replacing.
  for (const symnode *n = g->members.list; n; n = n->next) names += symname(n->sym);
  EXPECT_EQ(names, "AD");
}

} // namespace
