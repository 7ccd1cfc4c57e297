// The keyword table and its index, and the classification of statements with and without
// construct names in both source forms.
#include "driver/driver.h"
#include "msgtrace.h"
#include "reader/reader.h"
#include "stmtfill.h"
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Prepares the state that findkey works on. The plain KeywordTable tests do without this fixture,
// which is why IndexAndKinds calls indexkey itself.
struct Keywords : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    // Created once and then shared by the later tests.
    if (!localpool) localpool = qcreate(0, "local");
    indexkey();
    // Comes last, so that the message counts in a test start from zero whatever the setup raised.
    clearmsgs();
  }
};

} // namespace

TEST(KeywordTable, GroupedByLetterWithPrefixesFirst)
{
  // The row after the last keyword is an end marker of kind SK_NONE; its blank keyword matches no
  // letter.
  ASSERT_STREQ(stmtkeys[NSTMTKEYS].keyword, " ");
  EXPECT_EQ(stmtkeys[NSTMTKEYS].kind, SK_NONE);
  bool seen[MAXSTMTKIND + 1] = {};
  for (int i = 0; i < NSTMTKEYS; i++) {
    const char *a = stmtkeys[i].keyword;
    ASSERT_TRUE(a[0] >= 'A' && a[0] <= 'Z') << a;
    if (i > 0) {
      EXPECT_LE(stmtkeys[i - 1].keyword[0], a[0]) << a; // letters in alphabetical order
    }
    // Rows of one letter stand together, so the inner loop can stop at the first other letter.
    for (int j = i + 1; j < NSTMTKEYS && stmtkeys[j].keyword[0] == a[0]; j++) {
      const char *b = stmtkeys[j].keyword;
      // A zero result means that b begins a, or equals it. END has to stand after ENDDO, or a
      // search from the top would stop at the shorter word.
      EXPECT_NE(strncmp(a, b, strlen(b)), 0) << b << " is a prefix of " << a << " but stands after it";
    }
    int k = stmtkeys[i].kind;
    // Fatal, since k is used as an index into seen on the next line.
    ASSERT_TRUE(k >= 1 && k <= MAXSTMTKIND) << a;
    EXPECT_FALSE(seen[k]) << "kind " << k << " twice";
    seen[k] = true;
    EXPECT_TRUE(stmtkeys[i].own >= SECT_OPTION && stmtkeys[i].own <= stmtkeys[i].latest) << a;
    EXPECT_LE(stmtkeys[i].latest, SECT_END) << a;
  }
}

TEST(KeywordTable, IndexAndKinds)
{
  indexkey();
  EXPECT_EQ(keyindex[0], 0);
  // A letter without rows holds the index of the next letter's first row, so the rows of a letter
  // run from its own entry up to the following one and may be none.
  EXPECT_EQ(keyindex['H' - 'A'], keyindex['I' - 'A']); // no H rows
  EXPECT_EQ(stmtkeys[keyindex['I' - 'A']].kind, SK_IF);
  EXPECT_EQ(keyindex['X' - 'A'], NSTMTKEYS);
  EXPECT_EQ(keyindex['Z' - 'A'], NSTMTKEYS);
  // A 27th entry closes the range of Z, so the letter after it needs no special case.
  EXPECT_EQ(keyindex[26], NSTMTKEYS);
  EXPECT_EQ(SK_ACCEPT, 1);
  EXPECT_EQ(SK_ENDDO, 26);
  EXPECT_EQ(SK_ENUM, 157);
  EXPECT_EQ(SK_ENUMERATOR, 159);
  EXPECT_STREQ(kindkey(SK_ENUM)->keyword, "ENUM,BIND(C)");
  EXPECT_EQ(kindkey(SK_TYPE)->tycode, 12);
  EXPECT_EQ(kindkey(SK_TYPE)->iono, 15);
  EXPECT_EQ(kindkey(SK_FIND)->dbno, 12);
  EXPECT_EQ(kindkey(SK_PURE)->f90note, 9160);
  EXPECT_EQ(kindkey(SK_VIEW)->f77note, -92);
  // Kinds run from 1 to MAXSTMTKIND; the value just outside either end gives null.
  EXPECT_EQ(kindkey(0), nullptr);
  EXPECT_STREQ(kindkey(SK_ABSTRACTINTERFACE)->keyword, "ABSTRACTINTERFACE");
  EXPECT_STREQ(kindkey(SK_PROCEDURE)->keyword, "PROCEDURE");
  EXPECT_EQ(kindkey(MAXSTMTKIND + 1), nullptr);
}

// Matching goes by the form: in fixed form ENDXY is END with XY left over, while in free form the
// keyword must end where the name does, so the same text has no keyword. DOX=1 in fixed form gives
// SK_DO, so a match does not yet prove that the statement is a DO.
TEST_F(Keywords, Classification)
{
  struct Case { int free; const char *text; int kind; const char *rest; };
  static const Case cases[] = {
    {0, "ENDDO", SK_ENDDO, ""},          {1, "END DO", SK_ENDDO, ""},
    {1, "END X", SK_END, "X"},           {1, "ENDXY", SK_NONE, "ENDXY"},
    {0, "ENDXY", SK_END, "XY"},          {0, "DO 10 I = 1, 2", SK_DO, "10I=1,2"},
    {0, "INTEGERX", SK_INTEGER, "X"},    {1, "INTEGERX", SK_NONE, "INTEGERX"},
    {1, "INTEGER :: X", SK_INTEGER, "::X"}, {1, "ELSE IF (X) THEN", SK_ELSEIF, "(X)THEN"},
    {1, "END FILE 5", SK_ENDFILE, "5"},  {0, "ENUM, BIND(C) :: A", SK_ENUM, "::A"},
    {0, "XVAL(3)", SK_NONE, "XVAL(3)"},  {0, "100 FORMAT", SK_NONE, "100FORMAT"},
    {1, "IF(A) B", SK_IF, "(A)B"},       {0, "IMPLICITNONE", SK_IMPLICITNONE, ""},
    {1, "CALL$X", SK_CALL, "$X"},
    {0, "DOUBLEPRECISIONX", SK_DOUBLEPRECISION, "X"}, {0, "DOX=1", SK_DO, "X=1"},
    {0, "D1=2", SK_NONE, "D1=2"},        {0, "E", SK_NONE, "E"},
    {1, "ELSE WHERE", SK_ELSEWHERE, ""}, {0, "ELSEIF(X)", SK_ELSEIF, "(X)"},
  };
  for (const Case &c : cases) {
    freeform = c.free;
    fillstmt("", c.text);
    const stmtkey *row = findkey();
    EXPECT_EQ(row ? row->kind : SK_NONE, c.kind) << c.text;
    EXPECT_EQ(curkind, c.kind) << c.text;
    // stmtpos stands just behind the keyword and stmtlen just behind the last character. The rest
    // is compared without blanks: DO 10 I = 1, 2 leaves 10I=1,2.
    EXPECT_EQ(std::string((const char *)stmtbuf + stmtpos, (size_t)(stmtlen - stmtpos)), c.rest) << c.text;
    if (!row) {
      // Positions count from 1, so without a keyword the token remains at the very start of the
      // statement.
      EXPECT_EQ(tokpos, 1) << c.text;
    }
    EXPECT_EQ(nokeystmt(), row == nullptr) << c.text;
  }
}

// Keywords of which one begins another share a list; whatever the order of the rest, the longer
// is tried first.
TEST_F(Keywords, EveryKeywordBeatsTheKeywordsThatBeginIt)
{
  for (int free = 0; free <= 1; free++)
    for (int r = 0; r < NSTMTKEYS; r++) {
      freeform = free;
      // The parenthesis ends the name, so free form accepts the keyword too; a letter there would
      // make it part of a longer name.
      fillstmt("", (std::string(stmtkeys[r].keyword) + "(").c_str());
      const stmtkey *row = findkey();
      ASSERT_NE(row, nullptr) << stmtkeys[r].keyword;
      EXPECT_EQ(row->kind, stmtkeys[r].kind) << stmtkeys[r].keyword << " free " << free;
    }
}

// The classifier leaves the first name read as gettok reads it: a handler may look at it before
// it reads a token of its own. A fixed-form name that begins with a keyword may still be a
// construct name.
TEST_F(Keywords, LeadingNameAsTheTokenizerReadsIt)
{
  // The expected toklen is that of the whole first name, not of the keyword. DOUBLEPRECISIONX in
  // fixed form gives 16, while in free form the blank ends the name after DOUBLE, at 6. With a
  // construct name, it is that name's length.
  struct Case { int free; const char *text; int kind; int toklen; const char *ctname; };
  static const Case cases[] = {
    {0, "DOUBLEPRECISIONX(3)", SK_DOUBLEPRECISION, 16, nullptr},
    {1, "DOUBLE PRECISION X", SK_DOUBLEPRECISION, 6, nullptr},
    {0, "CALL SUB_A(1)", SK_CALL, 9, nullptr},
    {0, "ENDIF", SK_ENDIF, 5, nullptr},
    {0, "ENUM, BIND(C) :: A", SK_ENUM, 4, nullptr},
    {0, "XVAL(3)", SK_NONE, 4, nullptr},
    {0, "ENDLOOP: DO I = 1, 3", SK_DO, 7, "ENDLOOP"},
    {0, "DO10: DO I = 1, 3", SK_DO, 4, "DO10"},
    {1, "ifblk: IF (X) THEN", SK_IF, 5, "IFBLK"},
  };
  for (const Case &c : cases) {
    freeform = c.free;
    fillstmt("", c.text);
    const stmtkey *row = findkey();
    EXPECT_EQ(row ? row->kind : SK_NONE, c.kind) << c.text;
    EXPECT_EQ(tokkind, TT_NAME) << c.text;
    EXPECT_EQ(toklen, c.toklen) << c.text;
    EXPECT_EQ(tokchar, stmtbuf[1]) << c.text;
    if (c.ctname) {
      ASSERT_NE(ctname, nullptr) << c.text;
      EXPECT_STREQ(ctname, c.ctname) << c.text;
    } else {
      EXPECT_EQ(ctname, nullptr) << c.text;
    }
  }
}

// The match reads eight statement bytes at a time: a keyword in the last bytes of a full buffer
// is still found, and one cut off by the statement's end is not.
TEST_F(Keywords, KeywordAtTheBufferEnd)
{
  struct Case { const char *word; int kind; };
  static const Case cases[] = {{"STOP", SK_STOP}, {"END", SK_END}, {"GOTO", SK_GOTO}, {"STO", SK_NONE}};
  for (const Case &c : cases) {
    int n = (int)strlen(c.word);
    // Filler and word together make STMTBUFSIZE - 1 characters, which brings stmtlen to
    // STMTBUFSIZE as positions start at 1. For STOP the filler is STMTBUFSIZE - 5 long.
    std::string text(STMTBUFSIZE - 1 - n, 'X');
    fillstmt("", (text + c.word).c_str());
    ASSERT_EQ(stmtlen, STMTBUFSIZE) << c.word;
    // Skips the filler so that matching starts at the word itself, n bytes before the end.
    stmtpos = STMTBUFSIZE - n;
    const stmtkey *row = findkey();
    EXPECT_EQ(row ? row->kind : SK_NONE, c.kind) << c.word;
    if (row) {
      EXPECT_EQ(stmtpos, stmtlen) << c.word;
    }
  }
}

// In this dialect the dollar sign belongs to the name, so CALL$X is one name and no keyword. The
// Classification case with the same text finds CALL and leaves $X.
TEST_F(Keywords, SgiDollarContinuesAFreeFormKeyword)
{
  freeform = 1;
  dialect = 0x100;
  fillstmt("", "CALL$X");
  EXPECT_EQ(findkey(), nullptr);
}

TEST_F(Keywords, ConstructNames)
{
  freeform = 1;
  fillstmt("", "outer: DO I = 1, 3");
  ASSERT_NE(findkey(), nullptr);
  EXPECT_EQ(curkind, SK_DO);
  ASSERT_NE(ctname, nullptr);
  EXPECT_STREQ(ctname, "OUTER");
  // Both the name with its colon and the DO are consumed, so a handler starts at the loop
  // variable.
  EXPECT_EQ(stmtbuf[stmtpos], 'I');
  EXPECT_TRUE(raisedmsgs().empty());

  fillstmt("", "lbl: print *, 1");
  ASSERT_NE(findkey(), nullptr);
  EXPECT_EQ(curkind, SK_PRINT);
  // PRINT takes no construct name: the statement is still recognized, but the name is dropped and
  // message 706 points at position 1.
  EXPECT_EQ(ctname, nullptr);
  ASSERT_EQ(countmsg(706), 1);
  EXPECT_EQ(findmsg(706)->loc, 1);

  std::string longname(70, 'N');
  fillstmt("", (longname + ": IF (X) THEN").c_str());
  ASSERT_NE(findkey(), nullptr);
  // A name of 70 characters is cut to CTNAMELEN.
  EXPECT_EQ(strlen(ctname), (size_t)CTNAMELEN);

  langlevel = 1;
  freeform = 0;
  clearmsgs();
  fillstmt("", "LBL: DO I = 1, 3");
  EXPECT_EQ(findkey(), nullptr); // no construct names at FORTRAN 77 level
  dialect = 0x10000;             // except in LAHEY
  fillstmt("", "LBL: DO I = 1, 3");
  ASSERT_NE(findkey(), nullptr);
  EXPECT_EQ(curkind, SK_DO);
  EXPECT_STREQ(ctname, "LBL");
}

// findkey has to read the first name to see whether a construct name is there. It must not raise
// the notes of that reading, or they would appear again when the handler reads the same text with
// gettok.
TEST_F(Keywords, ConstructNameProbeDefersNameNotes)
{
  langlevel = 1;
  fillstmt("", "CALL A_B");
  ASSERT_NE(findkey(), nullptr);
  EXPECT_EQ(countmsg(9007), 0); // the handler's own reading reports it, once
  gettok();
  EXPECT_EQ(countmsg(9007), 1);
}

TEST_F(Keywords, CurrentStatement)
{
  setstmt(kindkey(SK_GOTO));
  EXPECT_TRUE(isstmt(SK_GOTO));
  EXPECT_FALSE(isstmt(SK_DO));
  EXPECT_FALSE(nokeystmt());
  clrstmt();
  // With no current statement even SK_NONE does not match, so nokeystmt is the test for that
  // state.
  EXPECT_FALSE(isstmt(SK_NONE));
  EXPECT_TRUE(nokeystmt());
  // Goes through all kinds, so one wrongly accepted fails as surely as one left out; ENDDO and
  // ENDIF must answer false.
  for (int k = 1; k <= MAXSTMTKIND; k++) {
    bool end = k == SK_END || k == SK_ENDBLOCKDATA || k == SK_ENDFUNCTION || k == SK_ENDMODULE ||
               k == SK_ENDPROGRAM || k == SK_ENDSUBROUTINE || k == SK_ENDSUBMODULE || k == SK_ENDPROCEDURE;
    EXPECT_EQ(isendunit(k), end) << k;
  }
}
