// Message locations and headers: the location block for remote lines, columns and include
// files, the long, short and template headers, reading one line of a file, word wrapping and
// the message-frequency summary.
#include "base/base.h"
#include "driver/driver.h"
#include "reader/reader.h"
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Checks the location and header printers by steering their globals directly and comparing
// captured standard output with exact text. SetUp sends the report to stdout, zeroes the page and
// include state and marks each message number undefined, then starts the capture. A test defines
// the messages it needs, sets a location through msgloc, calls a printer and collects the text
// with out(), which also ends the capture. TearDown puts the shared globals back and removes the
// temporary directory. LocReader builds on this by running a real statement through the reader, so
// that locations can be offsets into the assembled statement.
struct Loc : ::testing::Test {
  bool capturing = false;
  std::string dir;
  void SetUp() override
  {
    setoutfp(openstdout());
    pagewidth = 79, pagelen = 0, linesleft = -1, linelen = 0;
    sethdmode(0);
    dropheading();
    curfile = 0, incdepth = 0, msgfile = nullptr, msgline = 0, templmode = false;
    // Outside any unit and with no line just read, whatever a reader test before left.
    rawline = rawend = "";
    cur_unit = nullptr;
    for (int n = 0; n <= MAXMSG; n++) msgcat[n] = '@', msgsev[n] = 0, msgtext[n] = nullptr, msgcount[n] = 0;
    char tmpl[] = "/tmp/msgloc_testXXXXXX";
    dir = mkdtemp(tmpl);
    testing::internal::CaptureStdout();
    capturing = true;
  }
  // Ends the capture, so a test that wants more output afterwards must start a new one and set
  // capturing again. The flag keeps TearDown from ending a capture that is no longer running.
  std::string out()
  {
    fflush(stdout);
    capturing = false;
    return testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    // The capture has to end first when a test never read its output, or the failure reported
    // below would land in the captured text.
    if (capturing) out();
    msgloc(0);
    incdepth = 0;
    msgtmpl[0] = 0;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    for (int n = 0; n <= MAXMSG; n++) msgcat[n] = 0, msgsev[n] = 0, msgtext[n] = nullptr, msgcount[n] = 0;
  }
  // Opening with "w" truncates, so a second call with the same name replaces the file under the
  // same path; the rewrite test depends on that.
  std::string file(const char *name, const char *text)
  {
    std::string p = dir + "/" + name;
    FILE *fp = fopen(p.c_str(), "w");
    fputs(text, fp);
    fclose(fp);
    return p;
  }
  // The table receives the caller's pointer, not a copy, so the text must outlive the test's use
  // of it. The callers pass string literals, and TearDown clears the pointers without freeing
  // them.
  static void define(int n, char cat, char sev, const char *text)
  {
    msgcat[n] = (uint8_t)cat, msgsev[n] = (uint8_t)sev, msgtext[n] = const_cast<char *>(text);
  }
};

} // namespace

TEST_F(Loc, HeaderWords)
{
  struct Case {
    char cat, sev;
    const char *longform, *shortform;
  };
  static const Case cases[] = {
    {'S', 'E', "Syntax ERROR #12- ",            "Syntax  ERR #12-"},
    {'U', 'W', "Usage  WARNING #12- ",          "Usage  WARN #12-"},
    {'S', 'M', "Implicit Note #12- ",           "Implct Note #12-"},
    {'I', 'F', "Interface  FYI #12- ",          "Intrfc  FYI #12-"},
    {'P', 'O', "Port   #12- ",                  "Port   #12-"},
    {'O', 'E', "Internal Overflow ERROR #12- ", "Intrnl  ERR #12-"},
    {'Z', 'E', "I/O    ERROR #12- ",            "I/O     ERR #12-"},
    {'@', 0,   "Missing Message #12- ",         "Missng #12-"},
    {'S', 'X', "UNKNOWN CODE [SX]Syntax #12- ", "UNKNOWN CODE [SX]Syntax #12-"},
    {'Q', 'E', "UNKNOWN CODE [QE] #12- ",       "UNKNOWN CODE [QE] #12-"},
  };
  // Each row prints the long header, a bar and the short header. An unknown severity still gets
  // its category word after the bracketed codes, as in [SX]Syntax, while an unknown category gets
  // none.
  for (const Case &c : cases) {
    define(12, c.cat, c.sev, "t");
    errhdr(12, 0);
    outstr("|");
    errhdr(12, 1);
    outstr("\n");
  }
  std::string s = out();
  // The position advances by the expected length, so one header of the wrong length makes the rows
  // after it fail too; the first failure is the one to read.
  size_t at = 0;
  for (const Case &c : cases) {
    std::string want = std::string(c.longform) + "|" + c.shortform + "\n";
    EXPECT_EQ(s.substr(at, want.size()), want);
    at += want.size();
  }
}

// These three codes must silence both the location block and the template output. Zero is also the
// code TearDown uses to reset the location.
TEST_F(Loc, NoLocationBlockForCodesWithoutOne)
{
  for (int code : {0, -30001, -30002}) {
    msgloc(code);
    errloc(1);
    strcpy(msgtmpl, "T#");
    errtmpl(12, 0);
  }
  EXPECT_EQ(out(), "");
}

TEST_F(Loc, RemoteLineIsReadBackWithItsCaret)
{
  std::string p = file("x.f", "      PROGRAM P\n      X = 1\n      END\n");
  msgfile = p.c_str();
  msgline = 2;
  // The column counts from zero: six blanks follow the ">" before the caret, which puts it under
  // the X. Code -30003 uses this column, while -30000 prints the same line with an empty marker
  // row.
  msgxcol = 6;
  msgloc(-30003);
  errloc(1);
  msgloc(-30000);
  errloc(1);
  std::string s = out();
  std::string loc = p + ":(outside) line 2:\n";
  EXPECT_EQ(s, "\n>      X = 1\n>      ^\n" + loc + "\n>      X = 1\n>\n" + loc);
}

TEST_F(Loc, ColumnCodeEchoesTheLineAndNamesTheIncludeChain)
{
  file("main.f", "");
  incdepth = 2;
  inctab[0].incline = 2, inctab[0].path = "a.h";
  inctab[1].incline = 5, inctab[1].path = "inc.h";
  msgline = 3;
  // A column is coded as -1 minus its zero-based value, so -5 means column 4 and the caret follows
  // four blanks. The echoed line is empty because SetUp left rawline and rawend at an empty
  // string. The line number joins the include lines from the outside in with the current line: 2,
  // 5 and 3 give 2.5.3.
  msgloc(-1 - 4);
  errloc(1);
  std::string s = out();
  EXPECT_EQ(s, "\n>\n>    ^\ninc.h:(outside) line 2.5.3 (inc.h):\n");
  EXPECT_STREQ(msgfile, "inc.h");
}

TEST_F(Loc, ComputingOnlyPrintsNothing)
{
  incdepth = 1;
  inctab[0].incline = 7, inctab[0].path = "inc.h";
  msgloc(-1);
  // With argument 0 errloc still works out the location, so msgfile moves to the include file
  // although nothing is printed.
  errloc(0);
  EXPECT_EQ(out(), "");
  EXPECT_STREQ(msgfile, "inc.h");
}

TEST_F(Loc, TemplateWritesTheFieldsItNames)
{
  define(12, 'S', 'E', "text");
  define(45, 'U', 'W', "text");
  define(7, '@', 0, "text");
  std::string p = file("x.f", "a\n");
  msgfile = p.c_str();
  msgline = 10;
  // Here the column is 6 from zero, and the template's C field writes it from one, as 7.
  msgloc(-1 - 6);
  strcpy(msgtmpl, "T S #: M L C$%");
  errtmpl(12, 0);
  errtmpl(45, 0);
  errtmpl(45, 1);
  errtmpl(7, 1);
  outstr("\n");
  std::string s = out();
  // M comes out empty, which leaves two blanks before the line number, and "$%" comes out as " %".
  // An undefined message has no severity word, so two blanks also follow "Missng". The second
  // argument makes no difference to message 45.
  EXPECT_EQ(s, "\n\nSyntax ERROR #12:  10 7 %\n\nUsage Warning #45:  10 7 %\n\nUsage Warning #45:  10 7 %"
               "\n\nMissng  #7:  10 7 %\n");
}

TEST_F(Loc, TemplateFileInsideAnInclude)
{
  define(12, 'S', 'E', "text");
  incdepth = 1;
  inctab[0].incline = 3, inctab[0].path = "inc.h", inctab[0].dir = "/src/inc/";
  msgloc(-30000);
  msgline = 4;
  strcpy(msgtmpl, "F:L");
  errtmpl(12, 0);
  outstr("\n");
  EXPECT_EQ(out(), "\n/src/inc/inc.h:4\n");
}

TEST_F(Loc, GetFileLine)
{
  std::string p = file("l.f", ("one\ntwo\n\xffthree\n" + std::string(200, 'z') + "\nlast").c_str());
  char buf[FILELINE + 1];
  EXPECT_EQ(getfileline(p.c_str(), 2, buf), 0);
  EXPECT_STREQ(buf, "two\n");
  // A line that starts with byte 0xff is reported like a line that does not exist, yet the lines
  // after it can still be read. Result 0 means the line was read, 1 that the file could not be
  // opened and 2 that there is no such line.
  EXPECT_EQ(getfileline(p.c_str(), 3, buf), 2);
  EXPECT_EQ(getfileline(p.c_str(), 4, buf), 0);
  EXPECT_EQ(strlen(buf), (size_t)FILELINE);
  EXPECT_EQ(getfileline(p.c_str(), 5, buf), 0);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(getfileline(p.c_str(), 6, buf), 2);
  EXPECT_EQ(getfileline(p.c_str(), 0, buf), 2);
  out();
  testing::internal::CaptureStderr();
  EXPECT_EQ(getfileline((dir + "/none.f").c_str(), 1, buf), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.f: "), std::string::npos);
}

// Lines are read back in any order, and a file written anew under the same name is read anew.
TEST_F(Loc, GetFileLineOrderAndRewrite)
{
  std::string p = file("r.f", "a1\na2\na3\n");
  char buf[FILELINE + 1];
  const struct {
    int line;
    const char *text;
  } reads[] = {{3, "a3\n"}, {1, "a1\n"}, {2, "a2\n"}, {2, "a2\n"}, {3, "a3\n"}};
  for (const auto &r : reads) {
    EXPECT_EQ(getfileline(p.c_str(), r.line, buf), 0) << r.line;
    EXPECT_STREQ(buf, r.text) << r.line;
  }
  // Reading the old file once more just before the rewrite makes it the latest one read, so the
  // next call must notice the change by itself. The new text is also longer, 20 bytes against 9.
  EXPECT_EQ(getfileline(p.c_str(), 1, buf), 0);
  file("r.f", "b1 longer\nb2 longer\n");
  EXPECT_EQ(getfileline(p.c_str(), 2, buf), 0);
  EXPECT_STREQ(buf, "b2 longer\n");
}

// A file too large to be held whole is read back where its line starts, in any order as well.
TEST_F(Loc, GetFileLineOfALargeFile)
{
  constexpr int fill = 300000; // lines of 63 characters: 19 MB, past what is held
  std::string text = "first\n";
  text.reserve((size_t)fill * 64 + 16);
  for (int i = 0; i < fill; i++) text += std::string(63, 'y') + "\n";
  text += "final\n";
  std::string p = file("big.f", text.c_str());
  char buf[FILELINE + 1];
  EXPECT_EQ(getfileline(p.c_str(), fill + 2, buf), 0);
  EXPECT_STREQ(buf, "final\n");
  EXPECT_EQ(getfileline(p.c_str(), 1, buf), 0);
  EXPECT_STREQ(buf, "first\n");
  EXPECT_EQ(getfileline(p.c_str(), 2, buf), 0);
  EXPECT_EQ(std::string(buf), std::string(63, 'y') + "\n");
  EXPECT_EQ(getfileline(p.c_str(), fill + 3, buf), 2);
}

TEST_F(Loc, WrapCutsAtBlanksAndIndentsContinuations)
{
  pagewidth = 40;
  outstr("Head #1- ");
  // A row holds one character less than the page width. The nine-character head and "the quick
  // brown fox jumps over" make 39, so the next word wraps, and continuations are indented by those
  // nine. The result is the number of rows, 3 here.
  int n = wraptext("the quick brown fox jumps over the lazy dog and keeps on running far away");
  std::string word(60, 'w');
  outstr("X: ");
  // A word with no blank is cut at the edge: 3 characters of head and 36 letters fill the first
  // row, and the other 24 follow the indent.
  int m = wraptext(word.c_str());
  std::string s = out();
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, "Head #1- the quick brown fox jumps over\n"
               "         the lazy dog and keeps on\n"
               "         running far away\n"
               "X: " + std::string(36, 'w') + "\n   " + std::string(24, 'w') + "\n");
}

TEST_F(Loc, WrapAlwaysMovesOn)
{
  pagewidth = 40;
  linelen = 0;
  // The dashes fill the whole row, so a continuation indented to the same place has no room
  // either. The call must still return and reach the final b.
  outstr(std::string(39, '-').c_str());
  std::string text(100, ' ');
  int n = wraptext(("a" + text + "b").c_str());
  EXPECT_GT(n, 0);
  std::string s = out();
  EXPECT_NE(s.find('b'), std::string::npos);
}

TEST_F(Loc, SummaryOrdersByCountAndComesBackWhole)
{
  define(12, 'S', 'E', "bad %1 in {note}statement~~");
  define(45, 'U', 'W', "variable %0 set but never used:");
  define(3, 'S', 'E', "100%% sure");
  msgcount[12] = 2, msgcount[45] = 5, msgcount[3] = 2;
  prnmsgsum(0);
  std::string first = out();
  // Higher counts come first, and equal counts go by message number, so 3 precedes 12. Inserts
  // become "*", "%%" becomes "%", and the braced part, the tildes and the closing colon disappear.
  EXPECT_EQ(first, "Usage  WARN #45-    5x: variable * set but never used\n"
                   "Syntax  ERR #3-     2x: 100% sure\n"
                   "Syntax  ERR #12-    2x: bad * in statement\n");
  // Printing must leave the counts as they were, or the second summary would differ from the
  // first.
  EXPECT_EQ(msgcount[45], 5u);
  testing::internal::CaptureStdout();
  capturing = true;
  prnmsgsum(0);
  EXPECT_EQ(out(), first);
}

TEST_F(Loc, SummaryStopsWithMoreWhenTheBudgetRunsOut)
{
  // Counts fall from 39 to 10, so the order by count is also the order by number. A budget of 18
  // lets 19 messages through, and the "more" line makes 20 rows.
  for (int n = 1; n <= 30; n++) define(n, 'S', 'E', "short"), msgcount[n] = (uint32_t)(40 - n);
  prnmsgsum(18);
  std::string s = out();
  int lines = 0;
  for (char c : s) lines += c == '\n';
  EXPECT_EQ(lines, 20);
  EXPECT_NE(s.find("----------------------------------- more -----------------------------------\n"),
            std::string::npos);
  EXPECT_NE(s.find("#19-"), std::string::npos);
  EXPECT_EQ(s.find("#20-"), std::string::npos);
  for (int n = 1; n <= 30; n++) EXPECT_EQ(msgcount[n], (uint32_t)(40 - n));
}

TEST_F(Loc, PortabilityRowsForTheTargets)
{
  uint32_t keep = porttargets;
  porttargets = 0x800 | 0x80 | 0x1;
  // The row is looked up by its mask, so the test does not depend on where the dialect stands in
  // the table.
  int cray = -1;
  for (int i = 0; i < NDIALECTS; i++)
    if (dialects[i].mask == 0x80) cray = i;
  ASSERT_GE(cray, 0);
  for (auto &row : portcnt)
    for (int &n : row) n = 0; // what earlier runs of the analysis counted
  // A negative count stands for a suppressed check and is printed as <supp>.
  portcnt[0][0] = 2, portcnt[cray][1] = 1, portcnt[cray][2] = -1;
  prnport();
  // Restored before the comparison so that a failing expectation cannot leak these targets into
  // later tests.
  porttargets = keep;
  portcnt[0][0] = portcnt[cray][1] = portcnt[cray][2] = 0;
  EXPECT_EQ(out(), "    ANSI-F77 port:           2        0        0 \n"
                   "    CRAY port:               0        1   <supp> \n");
}

// The location block of a token in a statement assembled by the reader.
struct LocReader : Loc {
  // The stream is closed before the base class deletes the directory that holds its file.
  void TearDown() override
  {
    srcclose();
    if (srcstream > 0) iclose(srcstream);
    srcstream = 0;
    // Both name the fixture's own path, which goes with it.
    srcname = nullptr;
    msgfile = nullptr;
    Loc::TearDown();
  }
  void read(const char *text)
  {
    std::string p = file("t.f", text);
    // srcname and msgfile keep pointers into this string, so it has to be a member and not the
    // local copy.
    path = p;
    srcname = path.c_str();
    reportpass = 1, dialect = 2, langlevel = 2, formopt = 0;
    srcinit();
    srcstream = txtopen(path.c_str(), 0, nullptr);
    ASSERT_GT(srcstream, 0);
    // This reads and assembles the first statement. A failed assertion here leaves only read(),
    // not the test that called it.
    ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
    msgfile = path.c_str();
  }
  std::string path;
};

TEST_F(LocReader, TokenOnTheSeventhLineShowsLinesThreeToSeven)
{
  read("      X = 1 +\n     1 2 +\n     2 3 +\n     3 4 +\n     4 5 +\n     5 6 +\n     6 7\n      END\n");
  // A positive code is an offset into the assembled statement, here its last character, the 7.
  // Only the last five of the seven lines are echoed.
  msgloc(stmtlen - 1);
  errloc(1);
  EXPECT_EQ(out(), "\n>     2 3 +\n>     3 4 +\n>     4 5 +\n>     5 6 +\n>     6 7\n>       ^\n" + path +
                       ":(outside) line 7:\n");
  EXPECT_EQ(msgline, 7);
}

TEST_F(LocReader, TabBeforeTheTokenMovesTheCaret)
{
  read("\tY = Z + 1\n      END\n");
  // The tab expands to eight columns, so Z stands at column 12 of the echoed line although it is
  // character 5 of the source. Searching the statement buffer finds its offset there without
  // assuming how the reader stored the tab.
  int z = stmtbody;
  while (z < stmtlen && stmtbuf[z] != 'Z') z++;
  msgloc(z);
  errloc(1);
  EXPECT_EQ(out(), "\n>        Y = Z + 1\n>            ^\n" + path + ":(outside) line 1:\n");
}
