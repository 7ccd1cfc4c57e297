// The source reader driven directly: line classification by form and dialect, continuation,
// label fields, statement assembly with its encoded constants and recognition counts, the
// column limit, the line limits, preprocessor markers, includes and statement places.
#include "base/base.h"
#include "driver/driver.h"
#include "reader/reader.h"
#include "statements/statements.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

#include "scratch.h"
#include <string>
#include <unistd.h>
#include <vector>

class Reader : public testing::Test {
protected:
  std::string path;

  void SetUp() override
  {
    setenv("QUARNCFG", QUARN_SOURCE_DIR "/data", 1);
    seterrstate(0, 0);
    loadmsgfile();
    setoutfp(openstdout());
    dialect = 2;
    langlevel = 2;
    f2003rules = 1;
    formopt = 0;
    extlines = dlines = false;
    hpflevel = 0;
    reportpass = 1;
    passno = 1;
    liston = inclist = false;
    warnon = true;
    porttargets = 0x800;
    curfile = 0;
  }
  void TearDown() override
  {
    srcclose();
    if (srcstream > 0) iclose(srcstream);
    srcstream = 0;
    srcname = nullptr; // it names the fixture's own path, which goes with it
  }
  void open(const std::string &text, const char *name = "t.f")
  {
    path = putfile(name, text);
    srcname = path.c_str();
    srcinit();
    srcstream = txtopen(path.c_str(), 0, nullptr);
    ASSERT_GT(srcstream, 0);
  }
};

// The statement text as stored, from stmtbody to stmtlen.
static std::string body() { return std::string((const char *)stmtbuf + stmtbody, (size_t)(stmtlen - stmtbody)); }
static std::string label() { return std::string((const char *)stmtbuf + 1, (size_t)(stmtbody - 1)); }

// Every statement of the file, bodies joined by '|'.
static std::string statements()
{
  std::string all;
  for (int n = 0; precharb(nullptr) != PRE_EOF; n++) {
    if (n) all += '|';
    all += body();
  }
  return all;
}

// ---- classification of lines ----------------------------------------------------------------

struct LineCase {
  const char *name;
  const char *file;
  const char *text;
  bool d;       // -d
  int dia;      // source dialect
  const char *expect;
};

static const LineCase linecases[] = {
  {"comment letters", "t.f", "C one\nc two\n* three\n! four\n\n   \n      X = 1\n", false, 2, "X=1"},
  {"cpp-like comment", "t.f", "# not a marker\n      X = 1\n", false, 2, "X=1"},
  {"D line without -d", "t.f", "D     X = 1\n      Y = 2\n", false, 2, "Y=2"},
  {"D line with -d", "t.f", "D     X = 1\n      Y = 2\n", true, 2, "X=1|Y=2"},
  {"X line dropped whole", "t.f", "X     A = 1\n     &+2\n      B = 3\n", false, 2, "B=3"},
  {"X line compiled", "t.f", "X     A = 1\n     &+2\nY     B = 3\n", true, 2, "A=1+2|B=3"},
  {"form feed in column 1", "t.f", "\f     X = 1\n", false, 2, "X=1"},
  {"fixed continuation", "t.f", "      X = 1 +\n     1    2\n", false, 2, "X=1+2"},
  {"ampersand in column 1", "t.f", "      X = 1 +\n&2\n", false, 2, "X=1+2"},
  {"comment between continuations", "t.f", "      X = 1 +\nC note\n     &2\n", false, 2, "X=1+2"},
  {"DEC tab continuation", "t.f", "      X = 1\n\t1+2\n", false, 2, "X=1+2"},
  {"DEC tab text", "t.f", "\tX = 1\n\tY = 2\n", false, 2, "X=1|Y=2"},
  {"Lahey tab text", "t.f", "\tX = 1\n", false, 0x10000, "X=1"},
  {"no final newline", "t.f", "      X = 1\n      Y = 2", false, 2, "X=1|Y=2"},
  {"carriage returns", "t.f", "      X = 1\r\n      Y = 2\r\n", false, 2, "X=1|Y=2"},
  {"DOS end-of-file mark", "t.f", "      X = 1\r\n\x1a\r\n", false, 2, "X=1"},
  {"DOS end-of-file mark without line end", "t.f90", "X = 1\n\x1a", false, 2, "X=1"},
  {"known fixed: CHARACTER is a comment", "t.f", "Character handling routines\n      X = 1\n", false, 2,
   "X=1"},
  {"automatic: CHARACTER is code", "t.src", "CHARACTER*8 S\nS = 'A'\n", false, 2, "CHARACTER*8S|S=a"},
  {"automatic fixed", "t.src", "C c\n      X = 1\n", false, 2, "X=1"},
  {"free: labels and ampersands", "t.f90", "10 X = 1 + &\n  & 2\n", false, 2, "X=1+2"},
  {"free: bang comment", "t.f90", "X = 1 ! note\n! all\nY = 2\n", false, 2, "X=1|Y=2"},
  {"free: empty statements", "t.f90", ";;\nX = 1\n", false, 2, "X=1"},
};

TEST_F(Reader, ClassifiesLines)
{
  for (const LineCase &c : linecases) {
    SCOPED_TRACE(c.name);
    dlines = c.d;
    dialect = c.dia;
    open(c.text, c.file);
    std::string got = statements();
    // The marker of a constant and its four place bytes read back as one 'a'.
    std::string shown;
    for (size_t i = 0; i < got.size(); i++) {
      shown += got[i];
      if (got[i] == 'a') {
        size_t len = (size_t)((unsigned char)got[i + 1] << 8 | (unsigned char)got[i + 2]);
        i += 5 + len;
      }
    }
    EXPECT_EQ(shown, c.expect);
    TearDown();
  }
}

TEST_F(Reader, FormDetectionByFirstStatement)
{
  open("CHARACTER*8 S\n", "t.src");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(curform, FORM_FREE);
  TearDown();
  open("      X = 1\n", "t.src");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(curform, FORM_FIXED);
  EXPECT_EQ(maxcol, 72);
  resetform();
  EXPECT_EQ(curform, FORM_AUTO);
}

TEST_F(Reader, LabelFields)
{
  uint32_t bad = msgcount[2];
  open(" 1A2  X = 1\n   30 CONTINUE\n");
  ASSERT_EQ(precharb(nullptr), PRE_LABEL);
  EXPECT_EQ(label(), "12");
  EXPECT_EQ(body(), "X=1");
  EXPECT_EQ(stmtpos, stmtbody);
  EXPECT_EQ(msgcount[2], bad + 1);
  ASSERT_EQ(precharb(nullptr), PRE_LABEL);
  EXPECT_EQ(label(), "30");
  EXPECT_EQ(msgcount[2], bad + 1);
}

TEST_F(Reader, ContinuationWithoutInitialLine)
{
  uint32_t n = msgcount[199];
  open("     1X = 1\n      Y = 2\n");
  EXPECT_EQ(statements(), "Y=2");
  EXPECT_EQ(msgcount[199], n + 1);
  TearDown();
  open("& X = 1\nY = 2\n", "t.f90");
  EXPECT_EQ(statements(), "Y=2");
  EXPECT_EQ(msgcount[199], n + 2);
}

// Fixed-form lines past a file's first line, where comments pass in runs and the common lines
// are judged at once: each kind of line, and those next to it that take the general way.
struct FixedCase {
  const char *name;
  const char *text; // read after a first comment line
  int level;        // language level
  const char *expect; // label and text of each statement: "label:text" when labelled
  int msg;          // a message the text gives once, 0 none
};

static const FixedCase fixedcases[] = {
  {"labels", "      X = 1\n   10 Y = 2\n10    Z = 3\n 1 2 0W = 4\n", 2, "X=1|10:Y=2|10:Z=3|12:W=4", 0},
  {"zero in column 6", "     0X = 1\n      Y = 2\n", 2, "X=1|Y=2", 0},
  {"continuation marks", "      X = 1 +\n     $2 +\n     !3 +\n     04\n", 2, "X=1+2+3+|4", 0},
  {"continuation without statement", "     &X = 1\n      Y = 2\n", 2, "Y=2", 199},
  {"continuation with label digit", "      X = 1 +\n 1   22\n", 2, "X=1+2", 262},
  {"blank lines", "      X = 1\n\n      \n      Y = 2\n", 2, "X=1|Y=2", 0},
  {"text past the column limit", nullptr, 2, "X=1|Y=2", 0},
  {"bang after blanks", "      X = 1\n        ! note\n      Y = 2\n", 1, "X=1|Y=2", 0},
  {"semicolon after blanks, FORTRAN 77", "      X = 1\n       ; \n      Y = 2\n", 1, "X=1|Y=2", 0},
  {"tab after blanks", "      X = 1\n      \tY = 2\n", 2, "X=1|Y=2", 0},
  {"comment with H second", "CHPF$ PROCESSORS P(4)\nchpf\n      X = 1\n", 2, "X=1", 0},
  {"short lines", "      X = 1\n1\n      Y = 2\n   \n", 2, "X=1|1:|Y=2", 0},
  {"label then continuation", "   20 X = 1 +\n     &2\n", 2, "20:X=1+2", 0},
};

TEST_F(Reader, CommonFixedLinesPastTheFirst)
{
  const std::string pastlimit = "      X = 1\n" + std::string(74, ' ') + "Z\n      Y = 2\n";
  for (const FixedCase &c : fixedcases) {
    SCOPED_TRACE(c.name);
    langlevel = c.level;
    uint32_t n = c.msg ? msgcount[c.msg] : 0;
    open(std::string("C first\n") + (c.text ? c.text : pastlimit.c_str()));
    std::string got;
    for (int i = 0; precharb(nullptr) != PRE_EOF; i++) {
      if (i) got += '|';
      if (stmtbody > 1) got += label() + ":";
      got += body();
    }
    EXPECT_EQ(got, c.expect);
    if (c.msg) {
      EXPECT_EQ(msgcount[c.msg], n + 1);
    }
    TearDown();
  }
}

TEST_F(Reader, ContinuationLabelFieldNotBlank)
{
  uint32_t n = msgcount[262];
  open("      X = 1 +\n  5  &2\n");
  EXPECT_EQ(statements(), "X=1+2");
  EXPECT_EQ(msgcount[262], n + 1);
}

TEST_F(Reader, ThousandLineStatementKeeps999)
{
  std::string text = "      X = 1\n";
  for (int i = 0; i < 999; i++) text += "     &+1\n";
  text += "      Y = 2\n";
  uint32_t n = msgcount[98];
  open(text);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(stmtnlines, MAXSTMTLINES);
  EXPECT_EQ(body().size(), 3 + 2 * 998u);
  EXPECT_EQ(msgcount[98], n + 1);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=2");
  EXPECT_EQ(stmtcurline, 1001);
  EXPECT_EQ(msgcount[98], n + 1);
}

TEST_F(Reader, FreeFormLongStatementDropsItsContinuations)
{
  std::string text = "X = 1 &\n";
  for (int i = 0; i < 1100; i++) text += "  + 1 &\n";
  text += "  + 1\nY = 2\n";
  uint32_t n = msgcount[98];
  open(text, "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(stmtnlines, MAXSTMTLINES);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=2");
  EXPECT_EQ(msgcount[98], n + 1);
}

// Constants grow in the image: 1H1 takes seven bytes. The image is cut, never overrun.
TEST_F(Reader, ImageLargerThanBufferIsCut)
{
  std::string text = "      DATA A/1H1";
  std::string cont = "     &,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1,1H1";
  for (int i = 0; i < 600; i++) text += "\n" + cont;
  text += "/\n      Y = 2\n";
  uint32_t n = msgcount[98];
  open(text);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_LE(stmtlen, STMTBUFSIZE);
  EXPECT_EQ(stmtbuf[stmtlen], '\n');
  EXPECT_EQ(msgcount[98], n + 1);
  // Every constant stored is whole: marker, length, place bytes, text, closing byte.
  for (int p = stmtbody; p < stmtlen; p++)
    if (stmtbuf[p] == 'h') {
      int len = stmtbuf[p + 1] << 8 | stmtbuf[p + 2];
      ASSERT_LT(p + 5 + len, stmtlen);
      EXPECT_EQ(stmtbuf[p + 5 + len], 'h');
      p += 5 + len;
    }
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=2");
}

// Empty constants take six bytes for two characters: the image reaches its end inside a name,
// which fills it to the last place, each stored letter with its own column.
TEST_F(Reader, ImageCutInsideANameFillsTheBuffer)
{
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHI";
  std::string text = "      CALL F(1" + std::string(27, 'Y');
  for (int i = 0; i < 400; i++) text += "\n     &,'','','','','','','','','',''," + name;
  text += ")\n      Y = 2\n";
  uint32_t n = msgcount[98];
  open(text);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(msgcount[98], n + 1);
  ASSERT_EQ(stmtlen, STMTBUFSIZE);
  int col = placecol(stmtlen - 1);
  ASSERT_GE(col, 37);
  ASSERT_LT(col, 37 + (int)name.size());
  EXPECT_EQ(stmtbuf[stmtlen - 1], name[col - 37]);
  EXPECT_EQ(stmtbuf[stmtlen], '\n');
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=2");
}

TEST_F(Reader, PreprocessorMarkerMovesLineNumber)
{
  open("# 40 \"t.f\"\n      X = 1\n# 7 \"other.f\"\n      Y = 2\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(stmtcurline, 40);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=2");
  EXPECT_EQ(stmtcurline, 42);
}

// ---- assembly -----------------------------------------------------------------------------

TEST_F(Reader, DoubledApostropheKeptOnce)
{
  open("      S = 'AB''CD'\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  const uint8_t want[] = {'S', '=', 'a', 0, 5, 18, 0, 'A', 'B', '\'', 'C', 'D', '\''};
  ASSERT_EQ(stmtlen - stmtbody, (int)sizeof want);
  EXPECT_EQ(memcmp(stmtbuf + stmtbody, want, sizeof want), 0);
  EXPECT_EQ(stmtbuf[stmtlen], '\n');
  EXPECT_EQ(stmtbuf[stmtlen + 1], '\n');
  EXPECT_EQ(stmtbuf[stmtlen + 2], 0);
}

TEST_F(Reader, FreeFormAmpersandInsideConstant)
{
  open("S = 'AB&\n   &CD' // \"E&F\"\nT = 'X & Y'\n", "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body().substr(7, 4), "ABCD");
  EXPECT_EQ(stmtbuf[stmtbody + 14], 'q');
  EXPECT_EQ(body().substr(19, 3), "E&F");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body().substr(7, 5), "X & Y");
}

TEST_F(Reader, AmpersandJoinHasNoLineBreakFlag)
{
  open("X = AB&\n  &CD + &\n  E\n", "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "X=ABCD+E");
  EXPECT_EQ(stmtflg[stmtbody + 4], 0); // C joins B
  EXPECT_EQ(stmtflg[stmtbody + 7] & 2, 0);
}

TEST_F(Reader, FixedContinuationFlagsLineBreak)
{
  open("      X = AB\n     &CD\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "X=ABCD");
  EXPECT_EQ(stmtflg[stmtbody + 4], 2);
  EXPECT_EQ(stmtflg[stmtbody + 1], 1);
}

// The flags of the last statement of a file, from stmtbody through the two newlines after the
// text: a blank or a line break before a position, none inside constants, none left over from a
// longer statement before.
struct FlagCase {
  const char *name;
  const char *text;
  const char *file;
  const char *flags; // one digit a position
};

static const FlagCase flagcases[] = {
  {"blanks between words",           "      X = A + B\n",                               "t.f",   "01111000"},
  {"after a longer statement",       "      CALL FOO(A, B, C, D, E, F)\n      Y=C+D\n", "t.f",   "00000000"},
  {"blank at the end",               "      X = 1 \n",                                  "t.f",   "011100"},
  {"line break, then a blank",       "      X = AB\n     & CD\n",                       "t.f",   "011030000"},
  {"blank in a Hollerith count",     "      CALL F(1 2HABCDEFGHIJKL)\n",                "t.f",   "0000100000000000000000000000"},
  {"blank before a Hollerith count", "      CALL F( 12HABCDEFGHIJKL)\n",                "t.f",   "0000101000000000000000000000"},
  {"blanks inside a constant",       "      X = ' A B '\n",                             "t.f",   "0110000000000000"},
  {"free-form join",                 "X = AB &\n  & CD\n",                              "t.f90", "011010000"},
  {"the statement after a split",    "A = 1 ; B=2\n",                                   "t.f90", "000000"},
  {"blank at the end after a split", "A = 1 ; B=2 \n",                                  "t.f90", "000100"},
};

TEST_F(Reader, BlankAndLineBreakFlags)
{
  for (const FlagCase &c : flagcases) {
    SCOPED_TRACE(c.name);
    open(c.text, c.file);
    std::string got;
    while (precharb(nullptr) != PRE_EOF) {
      got.clear();
      for (int p = stmtbody; p <= stmtlen + 2; p++) got += (char)('0' + stmtflg[p]);
    }
    EXPECT_EQ(got, c.flags);
    TearDown();
  }
}

TEST_F(Reader, SemicolonSplitsAtFortran90)
{
  open("A = 1; B = 2 ;; C = 3 ; ! rest\nD = 4\n", "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "A=1");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "B=2");
  EXPECT_EQ(placecol(stmtbody), 7); // the true column of the physical line
  EXPECT_EQ(stmtcurline, 1);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "C=3");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "D=4");
  EXPECT_EQ(stmtcurline, 2);
}

TEST_F(Reader, SemicolonDropsRestAtFortran77)
{
  langlevel = 1;
  dialect = 1; // conditional notes are raised for named dialects
  uint32_t n = msgcount[383];
  open("      A = 1; B = 2\n      C = 3\n");
  EXPECT_EQ(statements(), "A=1|C=3");
  EXPECT_EQ(msgcount[383], n + 1);
}

TEST_F(Reader, HollerithCounts)
{
  open("      DATA A/3HA,C/\n      REAL*8H\n      X = 12HAB\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  const uint8_t want[] = {'D', 'A', 'T', 'A', 'A', '/', 'h', 0, 3, 18, 0, 'A', ',', 'C', 'h', '/'};
  ASSERT_EQ(stmtlen - stmtbody, (int)sizeof want);
  EXPECT_EQ(memcmp(stmtbuf + stmtbody, want, sizeof want), 0);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "REAL*8H");
  uint32_t n = msgcount[62];
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(stmtbuf[stmtbody + 2], 'h');
  EXPECT_EQ(msgcount[62], n + 1);
}

TEST_F(Reader, UnclosedConstant)
{
  uint32_t n = msgcount[67];
  open("      X = 'ABC\n      Y = 1\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(stmtbuf[stmtbody + 2], 'a');
  EXPECT_EQ(stmtbuf[stmtlen - 1], '\'');
  EXPECT_EQ(msgcount[67], n + 1);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "Y=1");
}

TEST_F(Reader, RecordNumberSeparator)
{
  open("      READ(1'5) X\n      IF (L) WRITE(2'K) Y\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "READ(1r5)X");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "IF(L)WRITE(2rK)Y");
}

// The ')' that closes an IF's condition marks where the action begins, wherever it is read: in
// a run of code, just after a constant, on a continuation line, after inner parentheses. The
// record separator of the action's WRITE shows the mark; a ')' elsewhere leaves none.
struct IfMarkCase {
  const char *text;
  const char *tail; // how the image ends
};

static const IfMarkCase ifmarkcases[] = {
  {"      IF (L) WRITE(2'K) Y", "WRITE(2rK)Y"},
  {"      IF (C .EQ. 'A') WRITE(2'K) Y", "')WRITE(2rK)Y"},
  {"      IF (A(1) .GT. 0)\n     1 WRITE(2'K) Y", "WRITE(2rK)Y"},
  {"      IF (A(1)\n     1 .GT. 0) WRITE(2'K) Y", "WRITE(2rK)Y"},
  {"      IF ((L)) WRITE(2'K) Y", "WRITE(2rK)Y"},
  {"      IF (L) CALL F((2), 3) WRITE(2'K) Y", "WRITE(2a"},
  {"      CALL F(L) WRITE(2'K) Y", "WRITE(2a"},
};

TEST_F(Reader, IfActionMark)
{
  for (const IfMarkCase &c : ifmarkcases) {
    SCOPED_TRACE(c.text);
    open(std::string(c.text) + "\n");
    ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
    std::string b = body(), tail = c.tail;
    size_t at = b.find(tail);
    EXPECT_NE(at, std::string::npos) << b;
    if (tail.back() != 'a') {
      EXPECT_EQ(at + tail.size(), b.size()) << b;
    }
    TearDown();
  }
}

struct CountCase {
  const char *text;
  int eq, arrow, dcolon, comma;
  int firstcolon; // offset from stmtbody, -1 none
};

static const CountCase countcases[] = {
  {"X = 1", 1, 0, 0, 0, -1},
  {"IF (A == B) X = 1", 1, 0, 0, 0, -1},
  {"IF (A <= B) X = 1", 1, 0, 0, 0, -1},
  {"P => Q", 0, 1, 0, 0, -1},
  {"REAL :: X = 1", 1, 0, 1, 0, -1},
  {"DO I = 1, 10", 1, 0, 0, 1, -1},
  {"A(1:2) = B(3, 4)", 1, 0, 0, 0, -1},
  {"DATA X /1/, Y/2/", 0, 0, 0, 1, -1},
  {"X = [1, 2]", 1, 0, 0, 0, -1},
  {"NAME: DO", 0, 0, 0, 0, 4},
};

TEST_F(Reader, RecognitionCounts)
{
  for (const CountCase &c : countcases) {
    SCOPED_TRACE(c.text);
    open(std::string(c.text) + "\n", "t.f90");
    ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
    EXPECT_EQ(eqcount, c.eq);
    EXPECT_EQ(arrowcount, c.arrow);
    EXPECT_EQ(dcoloncount, c.dcolon);
    EXPECT_EQ(lvl0comma, c.comma);
    EXPECT_EQ(firstcolon, c.firstcolon < 0 ? 0 : stmtbody + c.firstcolon);
    TearDown();
  }
}

// The assembly marks a statement whose code text may hold ALLOCATE( for the statement loop,
// which then finds the word outside constants.
struct AllocCase {
  const char *text;
  bool open;
};

static const AllocCase alloccases[] = {
  {"      IF (.NOT. ALLOCATED(A)) ALLOCATE(A(N))", true},
  {"   10 ALLOCATE (B(2))", true},
  {"      X = 'ALLOCATE(' // Y", false},
  {"      CALL ALLOCATE", false},
  {"      DEALLOCATE(A)", true},
  {"      CALL F(ALLOC ATE(1))", true},
};

TEST_F(Reader, AllocateOpening)
{
  for (const AllocCase &c : alloccases) {
    SCOPED_TRACE(c.text);
    open(std::string(c.text) + "\n");
    ASSERT_NE(precharb(nullptr), PRE_EOF);
    EXPECT_EQ(allocopen, c.open);
    TearDown();
  }
}

TEST_F(Reader, PreviousStatementState)
{
  open("X = 1\nP => Q\n", "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(prevstmt.eqcount, 1);
  EXPECT_EQ(arrowcount, 1);
}

TEST_F(Reader, HpfDirectiveLines)
{
  hpflevel = 1;
  open("!hpf$ align a with b\n!HPF$ distribute &\n!hpf$ (block) :: c\nx = 1\n", "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(hpfstmt, 1u);
  EXPECT_EQ(body(), "ALIGNAWITHB");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "DISTRIBUTE(BLOCK)::C");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(hpfstmt, 0u);
  TearDown();
  open("CHPF$ ALIGN A WITH B\n*hpf$ TEMPLATE T\n      X = 1\n");
  EXPECT_EQ(statements(), "ALIGNAWITHB|TEMPLATET|X=1");
  TearDown();
  hpflevel = 0;
  open("CHPF$ ALIGN A WITH B\n      X = 1\n");
  EXPECT_EQ(statements(), "X=1");
}

TEST_F(Reader, HpfSentinelByForm)
{
  hpflevel = 1;
  freeform = 1;
  EXPECT_EQ(hpfsentinel("!HpF$ x"), 1);
  EXPECT_EQ(hpfsentinel("CHPF$ x"), 0);
  EXPECT_EQ(hpfsentinel("!HPF"), 0);
  freeform = 0;
  EXPECT_EQ(hpfsentinel("chpf$"), 1);
  EXPECT_EQ(hpfsentinel("*HPF$"), 1);
  EXPECT_EQ(hpfsentinel("!HPF#"), 0);
  hpflevel = 0;
  EXPECT_EQ(hpfsentinel("!HPF$"), 0);
}

// ---- the column limit -----------------------------------------------------------------------

// A line whose columns 73 on hold the given text.
static std::string beyond72(const char *stmt, const char *tail)
{
  std::string line = stmt;
  line.resize(72, ' ');
  return line + tail + "\n";
}

static const std::string col73letter = beyond72("      X = 1", "ABC");

TEST_F(Reader, LetterBeyondColumn72StopsTheRun)
{
  EXPECT_EXIT(
    {
      open(col73letter);
      precharb(nullptr);
      exit(0);
    },
    testing::ExitedWithCode(4), "t.f - Line 1\nLine\\(s\\) exceed 72 columns; check or rerun with -e");
}

TEST_F(Reader, WideLinesWithE)
{
  extlines = true;
  open(col73letter);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "X=1ABC");
}

static const std::string seqdigits = beyond72("      X = 1", "00010") + beyond72("      Y = 2", "&  ! x");

TEST_F(Reader, SequenceNumbersByDialect)
{
  open(seqdigits);
  EXPECT_EQ(statements(), "X=1|Y=2");
  TearDown();
  dialect = 0x8;
  EXPECT_EXIT(
    {
      open(seqdigits);
      precharb(nullptr);
      exit(0);
    },
    testing::ExitedWithCode(4), "exceed 72 columns");
}

TEST_F(Reader, SeventyTwoColumnsThenContinuation)
{
  std::string line = "      X = 1" + std::string(61, ' ');
  line[71] = '2';
  open(line + "\n     &3\n");
  EXPECT_EQ(statements(), "X=123");
}

// ---- places and texts -----------------------------------------------------------------------

// A statement indented past column 7 keeps its blank flag and places whichever way its first
// line was read: first in the file, after comments, left pending by the statement before, with
// a label or a continuation.
struct IndentCase {
  const char *name;
  const char *text;
  const char *body;  // of the last statement
  const char *flags; // one digit a position, as BlankAndLineBreakFlags shows them
  int col;           // 0-based column of its first character
};

static const IndentCase indentcases[] = {
  {"first line of the file", "            X = 1\n",                          "X=1",   "111000",    12},
  {"after a comment",        "C note\n            X = 1\n",                 "X=1",   "111000",    12},
  {"pending",                "      Y = 2\n            X = 1\n",            "X=1",   "111000",    12},
  {"continued",              "      Y = 2\n         X = 1\n     &   + 2\n", "X=1+2", "11131000",  9},
  {"labelled",               "      Y = 2\n  10       X = 1\n",             "X=1",   "111000",    11},
  {"one blank",              "      Y = 2\n       X=1\n",                  "X=1",   "100000",    7},
  {"to column 72",           "      Y = 2\n                                                                 X\n", "X", "1000", 65},
};

TEST_F(Reader, IndentedFirstLines)
{
  for (const IndentCase &c : indentcases) {
    SCOPED_TRACE(c.name);
    open(c.text);
    std::string got, text;
    int col = -1, line = 0;
    while (precharb(nullptr) != PRE_EOF) {
      got.clear();
      for (int p = stmtbody; p <= stmtlen + 2; p++) got += (char)('0' + stmtflg[p]);
      text = body();
      poslincol(stmtbody, &col, &line);
    }
    EXPECT_EQ(text, c.body);
    EXPECT_EQ(got, c.flags);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(line, 1);
    TearDown();
  }
}

TEST_F(Reader, PlacesBeyondLine256)
{
  std::string text = "X = 1 + &\n";
  for (int i = 0; i < 299; i++) text += i == 290 ? "  'AB' // &\n" : "  1 + &\n";
  text += "  Q\n";
  open(text, "t.f90");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  ASSERT_EQ(stmtnlines, 301);
  int col, line;
  poslincol(stmtlen - 1, &col, &line);
  EXPECT_EQ(line, 301);
  EXPECT_EQ(col, 2);
  int marker = 0;
  for (int p = stmtbody; p < stmtlen; p++)
    if (stmtbuf[p] == 'a') marker = p;
  ASSERT_GT(marker, 0);
  poslincol(marker, &col, &line);
  EXPECT_EQ(line, 292);
  EXPECT_EQ(col, 2);
  poslincol(marker + 8, &col, &line); // the '/' after the constant
  EXPECT_EQ(line, 292);
  EXPECT_EQ(col, 7);
  poslincol(stmtlen + 1, &col, &line);
  EXPECT_EQ(line, 301);
}

TEST_F(Reader, StatementText)
{
  open("      IF (X .GT. 'A''B') Y =\n     & 1\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_STREQ(stmttext(stmtbody, 0), "IF (X .GT. 'A'B') Y = 1");
  EXPECT_STREQ(stmttext(stmtbody + 3, stmtbody + 4), "X");
}

TEST_F(Reader, LongStatementTextIsCut)
{
  std::string text = "      X = A";
  for (int i = 0; i < 20; i++) text += "\n     & + BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
  open(text + "\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  const char *t = stmttext(stmtbody, 0);
  EXPECT_EQ(strlen(t), (size_t)STMTTEXTMAX);
  EXPECT_STREQ(t + STMTTEXTMAX - 3, "...");
}

// ---- includes -------------------------------------------------------------------------------

TEST_F(Reader, IncludeFrameReturnsToIncludingFile)
{
  std::string inc = putfile("inc.f", "      A = 1\n      B = 2");
  open("      INCLUDE 'inc.f'\n      C = 3\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_TRUE(linepending); // the next line was read to see it is no continuation
  incframe *f = &inctab[incdepth];
  memset(f, 0, sizeof *f);
  f->fpno = (uint32_t)txtopen(inc.c_str(), 0, nullptr);
  f->kind = INC_FILE;
  f->path = "inc.f";
  f->incline = (uint32_t)stmtcurline;
  pushinc(f, 0, nullptr, 0);
  srcstream = (int)f->fpno;
  incdepth++;
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "A=1");
  EXPECT_EQ(stmtline, 1);
  EXPECT_EQ(incparentline(), 1);
  const char *p;
  int line;
  ASSERT_TRUE(srcposition(&p, &line));
  EXPECT_STREQ(p, "inc.f");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "B=2");
  EXPECT_EQ(stmtcurline, 2);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "C=3");
  EXPECT_EQ(incdepth, 0);
  EXPECT_EQ(stmtcurline, 2);
  EXPECT_EQ(stmtline, 2);
  EXPECT_EQ(precharb(nullptr), PRE_EOF);
  EXPECT_EQ(precharb(nullptr), PRE_EOF);
}

// The line that ends a statement is judged when it is read and taken up after the statement
// is handled; a change of the form or the column limit in between (as at the end of a unit)
// has it judged again under the new rules.
struct PendingCase {
  const char *name;
  const char *file;
  const char *text;
  int maxcol;      // the column limit while the first statement is read
  const char *expect;
  int form;        // the form after the last statement
};

static const std::string pastcol72 = "      X = 1\n" + std::string(80, ' ') + "Z = 1\n     &+2\n      W = 2\n";

static const PendingCase pendingcases[] = {
  // Read as fixed form, where the Y in column 1 marks a Y line; undecided again, a free line.
  {"form reset", "t.src", "      X = 1\nY = 2\n", 72, "X=1|Y=2", FORM_FREE},
  // Text past column 72 is code under a limit of 132 and a comment under 72.
  {"column limit reset", "t.f", pastcol72.c_str(), 132, "X=1|W=2", FORM_FIXED},
};

TEST_F(Reader, PendingLineJudgedAgainUnderNewRules)
{
  for (const PendingCase &c : pendingcases) {
    SCOPED_TRACE(c.name);
    open(c.text, c.file);
    maxcol = c.maxcol;
    ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
    std::string got = body();
    ASSERT_TRUE(linepending);
    resetform();
    while (precharb(nullptr) != PRE_EOF) got += "|" + body();
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(curform, c.form);
    TearDown();
  }
}

// A file larger than the read-ahead: statements of several lines on both sides of each block
// boundary, and lines that straddle it, are read whole, and every line of a statement can still
// be shown as read (as messages show it) once the statement is assembled.
TEST_F(Reader, StatementsAcrossReadAheadBlocks)
{
  std::string text;
  std::vector<std::vector<std::string>> lines;
  for (int i = 0; text.size() < 200000; i++) {
    std::string n = std::to_string(i);
    std::string pad((size_t)(i * 13 % 50), ' ');
    text += "C " + std::string((size_t)(i * 7 % 60), '-') + "\n";
    lines.push_back({"      X" + n + " = " + n + pad, "     &+" + n, "     &+" + pad + "1"});
    for (const std::string &l : lines.back()) text += l + "\n";
  }
  open(text);
  for (size_t i = 0; i < lines.size(); i++) {
    ASSERT_EQ(precharb(nullptr), PRE_NOLABEL) << "statement " << i;
    std::string n = std::to_string(i);
    EXPECT_EQ(body(), "X" + n + "=" + n + "+" + n + "+1");
    ASSERT_EQ(stmtnlines, 3) << "statement " << i;
    for (int l = 0; l < 3; l++) EXPECT_EQ(stmtlinep(l), lines[i][(size_t)l]) << "statement " << i << " line " << l;
  }
  EXPECT_EQ(precharb(nullptr), PRE_EOF);
}
