// The tokenizer: token classes in fixed and free form, the end of the statement, encoded
// constants, the save slot and look-ahead, the expect helpers and the conformance notes on names.
#include "driver/driver.h"
#include "msgtrace.h"
#include "reader/reader.h"
#include "stmtfill.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Statement text, position, current token and dialect switches are globals that the tests change
// and leave changed, so each test starts again from stmtdefaults and an empty message list.
struct Tokens : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    clearmsgs();
  }
};

// Reads the span in stmtbuf, not tokctext, so it suits names and numbers. A constant's span is
// longer than its text, and the next fillstmt overwrites what is read here.
std::string toktext() { return std::string((const char *)stmtbuf + tokpos, (size_t)toklen); }

} // namespace

TEST_F(Tokens, BlanksSeparateNamesOnlyInFreeForm)
{
  freeform = 1;
  fillstmt("", "GO TO 10");
  gettok();
  EXPECT_EQ(tokkind, TT_NAME);
  EXPECT_EQ(toktext(), "GO");
  gettok();
  EXPECT_EQ(toktext(), "TO");
  gettok();
  EXPECT_EQ(tokkind, TT_INT);
  EXPECT_EQ(toktext(), "10");
  gettok();
  EXPECT_TRUE(tokiseos());

  freeform = 0;
  fillstmt("", "GO TO 10", 2);
  gettok();
  EXPECT_EQ(tokkind, TT_NAME);
  // With the blanks gone nothing ends the name before the digits, so GO, TO and 10 come out as one
  // name of six characters.
  EXPECT_EQ(toktext(), "GOTO10");
  EXPECT_EQ(countmsg(19), 1); // the blanks inside the fixed-form name
}

TEST_F(Tokens, EndOfStatementRepeatsWithoutMoving)
{
  fillstmt("", "X)");
  gettok();
  gettok();
  EXPECT_EQ(tokchar, ')');
  for (int i = 0; i < 3; i++) {
    gettok();
    EXPECT_EQ(tokkind, TT_OTHER);
    EXPECT_EQ(tokchar, '\n');
    // The end token does not advance stmtpos, so callers may ask for more tokens than there are
    // and keep getting the end.
    EXPECT_EQ(stmtpos, stmtlen);
    EXPECT_EQ(tokpos, stmtlen);
    EXPECT_EQ(toklen, 0); // the end spans nothing
  }
}

TEST_F(Tokens, SplitNamesInFixedForm)
{
  fillstmt("", "X = AB CD + EF GH", 10);
  // The stored text is X=ABCD+EFGH, so six calls take X, =, ABCD, +, EFGH and the end. Both names
  // are split, yet message 19 comes once. Positions count from 1, which puts ABCD at 3.
  for (int i = 0; i < 6; i++) gettok();
  EXPECT_EQ(countmsg(19), 1); // once per statement
  const raisedmsg *m = findmsg(19);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->loc, 3);     // at the name ABCD
  EXPECT_EQ(m->arg0, 4);    // its text length

  // A fixed-form continuation may split a name anywhere: no message.
  clearmsgs();
  // A newline in the text handed to fillstmt begins a continuation line, here in the middle of
  // both names.
  fillstmt("", "X = AB\nCD + EF\nGH", 11);
  for (int i = 0; i < 6; i++) gettok();
  EXPECT_EQ(countmsg(15), 0);
  EXPECT_EQ(countmsg(19), 0);
}

TEST_F(Tokens, ConstantsAreSingleTokens)
{
  fillstmt("", "X = 'AB C' // \"Q\" // {3:H,J} // ''");
  gettok();
  gettok();
  gettok();
  EXPECT_EQ(tokkind, TT_CHAR);
  EXPECT_EQ(tokchar, 'a');
  EXPECT_EQ(tokclen, 4);
  EXPECT_EQ(std::string((const char *)tokctext, 4), "AB C");
  // A constant occupies its text length plus six positions in the buffer, here 4 + 6 = 10. Use
  // tokclen and tokctext for the text itself.
  EXPECT_EQ(toklen, 4 + 6);
  gettok();
  EXPECT_EQ(tokchar, '/');
  gettok();
  gettok();
  EXPECT_EQ(tokkind, TT_CHAR);
  EXPECT_EQ(tokchar, 'q');
  gettok();
  gettok();
  gettok();
  EXPECT_EQ(tokkind, TT_HOLL);
  // The comma belongs to the counted text and does not end the constant.
  EXPECT_EQ(std::string((const char *)tokctext, (size_t)tokclen), "H,J");
  EXPECT_EQ(countmsg(9011), 1);
  gettok();
  gettok();
  gettok();
  EXPECT_EQ(tokkind, TT_CHAR);
  EXPECT_EQ(tokclen, 0);
  gettok();
  EXPECT_TRUE(tokiseos());
  EXPECT_EQ(countmsg(9010), 0); // quotation marks and empty constants are standard here
  EXPECT_EQ(countmsg(9123), 0);

  langlevel = 1;
  clearmsgs();
  // Setting stmtpos back to 1 scans the stored statement again without a refill. Twelve calls
  // cover it: X, =, four constants and three // pairs, each slash being a token of its own.
  stmtpos = 1;
  for (int i = 0; i < 12; i++) gettok();
  EXPECT_EQ(countmsg(9010), 1);
  EXPECT_EQ(countmsg(9123), 1);
}

TEST_F(Tokens, NameCharacterNotes)
{
  struct Case { int level; int dial; const char *text; int msg; int count; };
  static const Case cases[] = {
    {2, 2, "A?B", 9009, 1},     {1, 2, "A_B", 9007, 1},   {2, 2, "A_B", 9007, 0},
    {2, 2, "A$B", 9008, 1},     {2, 2, "_AB", 9135, 1},   {2, 2, "$AB", 9135, 1},
    {2, 2, "?AB", 9009, 1},     {2, 0x100, "A$B", 9008, 1},
  };
  for (const Case &c : cases) {
    langlevel = c.level;
    dialect = c.dial;
    clearmsgs();
    fillstmt("", c.text);
    gettok();
    EXPECT_EQ(tokkind, TT_NAME) << c.text;
    EXPECT_EQ(toklen, 3) << c.text;
    // Only the row's own message is counted. The checks before it show that a note never cuts the
    // name short, as all three characters stay in one token.
    EXPECT_EQ(countmsg(c.msg), c.count) << c.text;
  }
}

TEST_F(Tokens, NamesStopAtTheStatementEnd)
{
  // The name scan stops at the newline after the text, in both forms, with a flag standing on
  // that newline (a trailing blank) and in a full buffer; a note inside the last name still counts.
  const std::string full = "X=" + std::string(STMTBUFSIZE - 3, 'A');
  const std::string texts[] = {"X=AB", "X=AB ", "X=A_", full};
  for (int form : {0, 1}) {
    for (const std::string &text : texts) {
      freeform = form;
      // Level 1 is needed for the underscore in X=A_ to raise 9007; at level 2 it is accepted
      // silently.
      langlevel = 1;
      clearmsgs();
      fillstmt("", text.c_str());
      for (int i = 0; i < 3; i++) gettok();
      EXPECT_EQ(tokkind, TT_NAME) << form << text.substr(0, 8);
      EXPECT_EQ(tokpos, 3) << form << text.substr(0, 8);
      EXPECT_EQ(stmtpos, stmtlen) << form << text.substr(0, 8);
      EXPECT_EQ(countmsg(9007), text == "X=A_" ? 1 : 0) << form;
      gettok();
      EXPECT_TRUE(tokiseos()) << form << text.substr(0, 8);
    }
  }
}

TEST_F(Tokens, DollarBeginsNoNameInSgiAndLahey)
{
  // In dialect 2 above, $AB is one name. Under these two values a leading $ is a token by itself
  // and the name starts after it, though A$B under 0x100 still holds its $ inside.
  for (int dial : {0x100, 0x10000}) {
    dialect = dial;
    fillstmt("", "$X");
    gettok();
    EXPECT_EQ(tokkind, TT_OTHER);
    EXPECT_EQ(tokchar, '$');
    gettok();
    EXPECT_EQ(tokkind, TT_NAME);
    EXPECT_EQ(toktext(), "X");
  }
}

TEST_F(Tokens, SaveSlotAndLookAhead)
{
  fillstmt("", "CALL F(A, 'XY')");
  gettok();
  savetok();
  gettok();
  gettok();
  EXPECT_EQ(toktext(), "A");
  // Two tokens were read since savetok. The restore brings back CALLF and also sets stmtpos just
  // behind it, at 1 + 5 = 6, so scanning resumes at the parenthesis.
  resttok();
  EXPECT_EQ(toktext(), "CALLF");
  EXPECT_EQ(stmtpos, tokpos + toklen);

  // peektok advances the caller's pos and fills the caller's variables, so a look-ahead needs no
  // save and restore.
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  EXPECT_EQ(type, TT_OTHER);
  peektok(&pos, &start, &len, &type);
  EXPECT_EQ(type, TT_NAME);
  EXPECT_EQ(len, 1);
  peektok(&pos, &start, &len, &type);
  peektok(&pos, &start, &len, &type);
  EXPECT_EQ(type, TT_CHAR);
  EXPECT_EQ(len, 2 + 6);
  EXPECT_EQ(toktext(), "CALLF"); // the token globals are untouched
  // Only the closing parenthesis and the end are left, so the third call is made at the end and
  // must not move pos.
  for (int i = 0; i < 3; i++) peektok(&pos, &start, &len, &type);
  EXPECT_EQ(pos, stmtlen);       // never past the end

  fillstmt("", "X");
  gettok();
  gettok();
  savetok();
  resttok();
  EXPECT_EQ(stmtpos, stmtlen);   // restoring the end leaves the position alone
}

TEST_F(Tokens, SkipParenAndSkipArg)
{
  fillstmt("", "(A(1,2),B) C");
  gettok();
  // From the opening parenthesis skiparg passes the comma nested in (1,2) and stops at the one
  // after A(1,2). From there skipparen goes on to the parenthesis that closes the outer list and
  // leaves it as the current token.
  skiparg();
  EXPECT_EQ(tokchar, ',');
  skipparen();
  EXPECT_EQ(tokchar, ')');
  gettok();
  EXPECT_EQ(toktext(), "C");
  fillstmt("", "(A(1");
  gettok();
  skipparen();
  // With parentheses left open the skip stops at the end of the statement, so it cannot run on.
  EXPECT_TRUE(tokiseos());
}

TEST_F(Tokens, ExpectHelpers)
{
  fillstmt("", "( ) : : :X");
  // Argument 1 reads the next token before testing it, while 0 tests the current one.
  EXPECT_EQ(explpar(1), 0);
  EXPECT_EQ(exprpar(1), 0);
  EXPECT_EQ(expdcolon(1), 0); // blanks between the colons are not stored
  EXPECT_EQ(tokchar, ':');
  EXPECT_EQ(expdcolon(1), -2);
  EXPECT_EQ(countmsg(616), 1);
  // The failed double colon left X unread, so this call meets X and answers -1. The last expeos(1)
  // then reaches the end.
  EXPECT_EQ(expeos(1), -1);
  EXPECT_EQ(countmsg(20), 1);
  EXPECT_EQ(explpar(0), -2);
  EXPECT_EQ(exprpar(0), -2);
  EXPECT_EQ(countmsg(17), 1);
  EXPECT_EQ(countmsg(7), 1);
  EXPECT_EQ(expeos(1), 0);
}

TEST_F(Tokens, OptionalKeyword)
{
  freeform = 1;
  fillstmt("", "GO TO 10");
  gettok();
  EXPECT_EQ(optkeyw("XX"), 0);
  // A failed match consumes nothing, so another keyword can be tried at the same place.
  EXPECT_EQ(stmtpos, 3);
  EXPECT_EQ(optkeyw("to"), 1);
  gettok();
  EXPECT_EQ(toktext(), "10");
  EXPECT_EQ(optkeyw("TO"), 0); // the statement has ended

  freeform = 0;
  fillstmt("", "GOTO10");
  stmtpos = 3;
  // In fixed form the keyword is matched as the beginning of TO10, and only its two letters are
  // consumed.
  EXPECT_EQ(optkeyw("TO"), 1);
  EXPECT_EQ(stmtpos, 5);
  EXPECT_EQ(optkeyw(nullptr), 0);
}

TEST_F(Tokens, NameLengthNotes)
{
  struct Case { int level; int rules; int n; int msg; };
  // Level 1 allows 6 characters and level 2 allows 31, or 63 with the 2003 rules. The rules do not
  // help at level 1, where 40 still gives 9130.
  static const Case cases[] = {
    {1, 0, 6, 0},     {1, 0, 7, 9000},  {2, 0, 7, 0},     {2, 0, 31, 0},    {2, 0, 32, 9001},
    {2, 0, 33, 9129}, {2, 0, 36, 9129}, {2, 0, 37, 9130}, {1, 1, 40, 9130}, {2, 1, 63, 0},
    {2, 1, 64, 9001},
  };
  for (const Case &c : cases) {
    langlevel = c.level;
    f2003rules = c.rules;
    clearmsgs();
    chknamelen(c.n);
    if (c.msg) {
      // Stops the test unless there is exactly one message, because the next line indexes the
      // list.
      ASSERT_EQ(raisedmsgs().size(), 1u) << c.n;
      EXPECT_EQ(raisedmsgs()[0].number, c.msg) << c.n;
    } else {
      EXPECT_TRUE(raisedmsgs().empty()) << c.n;
    }
  }
}
