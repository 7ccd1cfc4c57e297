// Raising numbered diagnostics: the switches that let a message through, the counts and the
// worst severity, conditional messages, insert expansion, wrapping, customer mode and the
// magic-comment suppression records.
#include "base/base.h"
#include "msgtrace.h"
#include "driver/driver.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

static const char *catalogue =
  "  1 SE syntax %0\n"
  "  2 UW usage warning\n"
  "  3 UF usage fyi\n"
  "  4 IE interface error\n"
  "  5 SM a note\n"
  "  6 PW port %p\n"
  "  7 PF port fyi\n"
  " 10 SE inserts %0|%1|%2|%3|%%|%x|%9|{hidden}shown\n"
  " 11 SE open text~~\n"
  " 12 SE long form: the whole text~short %0\n"
  " 13 SE real %0\n"
  "159 UE customer only\n"
  "179 SE divide by zero\n"
  "826 SE not in a collection pass\n"
  "827 SE in every pass\n"
  "I9001 *CRAY:6 +SUN:7 +CRAY-SUN:1\n";

// Empty until the first SetUp creates the directory; later tests in the same process reuse it and
// its catalogue.
static std::string catdir;

class Msg : public testing::Test {
protected:
  // Must be repeatable, since one test also calls it directly between its table rows.
  void SetUp() override
  {
    if (catdir.empty()) {
      char templ[] = "/tmp/quarn-errmsg-XXXXXX";
      catdir = mkdtemp(templ);
      std::ofstream(catdir + "/quarn.err") << catalogue;
    }
    // Has to come before loadmsgfile, which finds quarn.err through this variable.
    setenv("QUARNCFG", catdir.c_str(), 1);
    seterrstate(0, 0);
    loadmsgfile();
    setoutfp(openstdout());
    pagewidth = 79;
    linelen = 0;
    wrapindent = 0;
    worstsev = 0;
    noteson = warnon = fyion = usageon = globalchk = false;
    argcheckmode = 0;
    unitquiet = msgsuspend = veldamode = dbwrite = magicshow = templmode = false;
    magicpath[0] = 0;
    reportpass = 1;
    dialect = 2;
    porttargets = NOTARGET;
    condmask = 0;
    msgloccode = 0;
    for (int &c : msgclasscnt) c = 0;
    for (auto &row : portcnt) row[0] = row[1] = row[2] = 0;
    for (msgarg &a : msgargs) a = msgarg{};
  }
  // The tests run after these get the real catalogue back.
  void TearDown() override { loadcatalogue(); }
  // Raises a message and returns what it printed.
  std::string raise(int n, const char *types = "", int *printed = nullptr)
  {
    testing::internal::CaptureStdout();
    int r = errmsg(n, types);
    // The report has a buffer of its own above stdout, so both are flushed, in this order, before
    // the captured text is taken.
    flushreport();
    fflush(stdout);
    if (printed) *printed = r;
    return testing::internal::GetCapturedStdout();
  }
  // Goes straight to the text printer, so no switch filters it and no header precedes it; expected
  // strings can be compared whole.
  std::string text(const char *t, const char *types = "")
  {
    testing::internal::CaptureStdout();
    prnmsgtext(t, types);
    flushreport();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Msg, SeverityAndCategorySwitches)
{
  struct Case {
    int n;
    bool *sw;  // the switch the message needs, or null
    int sev;   // worst severity once printed
  };
  const Case cases[] = {
    {1, nullptr, 3},
    {2, &warnon, 2},
    {3, &fyion, 1},
    {5, &noteson, 0},
    {4, &globalchk, 3},
  };
  for (const Case &c : cases) {
    // Clears the switch, counts and worst severity left by the previous row.
    SetUp();
    // Messages 2 and 3 are usage messages and need this switch as well as the one for their
    // severity.
    if (c.n == 2 || c.n == 3) usageon = true;
    int printed;
    if (c.sw) {
      EXPECT_EQ(raise(c.n, "d", &printed), "") << c.n;
      EXPECT_EQ(printed, 0);
      EXPECT_EQ(worstsev, 0);
      *c.sw = true;
    }
    EXPECT_NE(raise(c.n, "d", &printed), "") << c.n;
    EXPECT_EQ(printed, 1) << c.n;
    EXPECT_EQ(worstsev, c.sev) << c.n;
    // The raise that was filtered out above is not counted.
    EXPECT_EQ(msgcount[c.n], 1u);
  }
}

TEST_F(Msg, UsageNeedsTheUsageSwitchAndInterfaceTheArgumentCheck)
{
  warnon = true;
  EXPECT_EQ(raise(2), "");
  usageon = true;
  EXPECT_NE(raise(2), "");
  EXPECT_EQ(raise(4), "");
  // Either the global check or the argument check lets interface messages through; the test above
  // uses the other one.
  argcheckmode = 1;
  EXPECT_NE(raise(4), "");
  // Turns the interface message off again. SetUp does not reset this switch, so it is cleared by
  // hand below.
  oldintrinmsgs = true;
  EXPECT_EQ(raise(4), "");
  oldintrinmsgs = false;
}

TEST_F(Msg, ForcedOnAndOff)
{
  // State 2 prints the message although both warnon and usageon are off; state 1 below silences
  // even an error.
  seterrstate(2, 2); // -O+2
  EXPECT_NE(raise(2), "");
  EXPECT_EQ(worstsev, 2);
  seterrstate(1, 1); // -O 1
  EXPECT_EQ(raise(1, "d"), "");
  reportpass = 0;
  // Message 827 normally appears in every pass, but being forced off wins over that.
  seterrstate(827, 1);
  EXPECT_EQ(raise(827), "");
}

TEST_F(Msg, PassQuietUnitAndSuspension)
{
  reportpass = 0;
  EXPECT_EQ(raise(826), "");
  EXPECT_NE(raise(827), "");
  reportpass = 1;
  unitquiet = true;
  EXPECT_EQ(raise(1, "d"), "");
  unitquiet = false;
  msgsuspend = true;
  EXPECT_EQ(raise(1, "d"), "");
  msgsuspend = false;
  // 0 and 1000 lie outside the range of message numbers and print nothing.
  EXPECT_EQ(raise(0), "");
  EXPECT_EQ(raise(1000), "");
}

TEST_F(Msg, UndefinedMessagePlaceholder)
{
  int printed;
  // The catalogue has no row 500. The placeholder is printed, but the raise returns 0 and touches
  // neither count nor severity.
  EXPECT_EQ(raise(500, "", &printed), "<error... could not find error message #500 in quarn.err>\n");
  EXPECT_EQ(printed, 0);
  EXPECT_EQ(msgcount[500], 0u);
  EXPECT_EQ(worstsev, 0);
}

TEST_F(Msg, Inserts)
{
  msgargs[0].setint(-5);
  msgargs[1].setstr("str");
  msgargs[2].settext("abcdef", 3);
  pagewidth = 120; // the whole text on the header's line
  std::string out = raise(10, "dsf");
  EXPECT_NE(out.find("inserts -5|str|abc|???|%|(### BAD DIGIT IN MESSAGE CODE ###)|???|shown\n"),
            std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  msgargs[0].setstr(nullptr);
  EXPECT_EQ(text("[%0]", "s"), "[???]\n");
  EXPECT_EQ(text("[%0]", "y"), "[???]\n"); // no symbol
  EXPECT_EQ(text("[%0]", "g"), "[???]\n"); // no type
  EXPECT_EQ(text("[%0]", "x"), "[(### BAD LETTER IN MESSAGE CODE ###)]\n");
  // A percent sign at the end disappears, an unclosed brace drops the rest of the text, and a
  // single tilde is printed as it is.
  EXPECT_EQ(text("end %"), "end \n");
  EXPECT_EQ(text("a {never closed"), "a \n");
  EXPECT_EQ(text("single ~ tilde"), "single ~ tilde\n");
}

TEST_F(Msg, RealInserts)
{
  struct Case { double v; const char *shown; };
  // Values print without decimals, 2.5 as 2, until they are too large and change to exponent form.
  const Case cases[] = {{2.5, "real 2\n"}, {-7.0, "real -7\n"}, {1e20, "real 1.00e+20\n"}, {12345.0, "real 12345\n"}};
  for (const Case &c : cases) {
    msgargs[0].setreal(c.v);
    EXPECT_EQ(text(msgtext[13], "r"), c.shown);
  }
}

TEST_F(Msg, OpenEndAndShortForm)
{
  // Captured by hand instead of through raise, because the caller's continuation must be written
  // before the flush. The two closing tildes leave the line open for it.
  testing::internal::CaptureStdout();
  errmsg(11, "");
  outstr(" goes on\n");
  flushreport();
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("open text goes on\n"), std::string::npos) << out;

  msgargs[0].setint(9);
  // Capital D selects the part after the tilde; small d prints the whole text, tilde included.
  EXPECT_EQ(raise(12, "D"), "short 9\n"); // no location block, no header
  EXPECT_NE(raise(12, "d").find("long form: the whole text~short 9\n"), std::string::npos);
}

TEST_F(Msg, WrapsAtTheLastBlank)
{
  // A width of 40 leaves 39 characters: eight words of four and seven blanks fill the line
  // exactly. The next line starts with the indent of 4.
  pagewidth = 40;
  wrapindent = 4;
  std::string t = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk";
  std::string out = text(t.c_str());
  EXPECT_EQ(out, "aaaa bbbb cccc dddd eeee ffff gggg hhhh\n" // 39 characters: the limit
                 "    iiii jjjj kkkk\n");
  // A word longer than the line is cut at the limit; the character there moves on.
  std::string w(45, 'x');
  out = text(w.c_str());
  EXPECT_EQ(out, std::string(39, 'x') + "\n    " + std::string(6, 'x') + "\n");
}

TEST_F(Msg, WrappingAlwaysAdvances)
{
  pagewidth = 40;
  wrapindent = 200; // deeper than the page: each line still takes a character
  std::string out = text("abc def");
  EXPECT_NE(out.find("abc"), std::string::npos);
  EXPECT_NE(out.find("def"), std::string::npos);
  linelen = 100; // past the page width before the text starts
  wrapindent = 5;
  out = text("xy");
  EXPECT_NE(out.find('x'), std::string::npos);
  EXPECT_NE(out.find('y'), std::string::npos);
  linelen = 0;
}

TEST_F(Msg, ConditionalMessages)
{
  // The first rule needs only the CRAY source bit, the second the SUN target. The third matches
  // CRAY source but takes SUN out, and SUN is the target set here, so message 1 stays away.
  dialect = 0x80 | 2; // CRAY source
  porttargets = 0x8 | NOTARGET; // SUN target
  warnon = fyion = true;
  testing::internal::CaptureStdout();
  condmsg(9001, "d");
  flushreport();
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("port SUN\n"), std::string::npos) << out;  // 6: CRAY source, every target
  EXPECT_NE(out.find("port fyi"), std::string::npos);         // 7: SUN target
  EXPECT_EQ(out.find("syntax"), std::string::npos);           // 1: SUN taken away
  EXPECT_EQ(condmask, 0x8u);
  EXPECT_EQ(portcnt[4][2], 1); // SUN row: one FYI
  EXPECT_EQ(portcnt[4][1], 1); // and one warning
  EXPECT_EQ(msgclasscnt[MC_PW], 1);
  EXPECT_EQ(msgclasscnt[MC_PF], 1);
  // Without the CRAY bit the first rule no longer applies.
  dialect = 2;
  testing::internal::CaptureStdout();
  condmsg(9001, "d");
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("port SUN"), std::string::npos);
  EXPECT_EXIT(condmsg(9100, ""), testing::ExitedWithCode(4), "error file message I9100  missing");
}

TEST_F(Msg, CustomerMode)
{
  EXPECT_EQ(raise(159), "");
  veldamode = true;
  // The catalogue was loaded before the mode was switched on, so the severities change during this
  // raise. It lowers 179 as well as 159.
  std::string out = raise(159);
  EXPECT_NE(out.find("NOTE: Cannot elevate severity of 159 to error in quarn.err for VELDA"), std::string::npos) << out;
  EXPECT_EQ(msgsev[159], 'W');
  EXPECT_EQ(msgsev[179], 'W');
  EXPECT_EQ(raise(179), ""); // a warning now, and warnings are off
  EXPECT_EQ(msgsev[19], 'E');
}

// ---- magic-comment suppression ----

static std::string writemag(const std::string &body)
{
  // mkdtemp overwrites the X characters, so the template must be a writable array. The directory
  // is returned, and callers add /list.mag themselves.
  char templ[] = "/tmp/quarn-magic-XXXXXX";
  std::string dir = mkdtemp(templ);
  std::ofstream(dir + "/list.mag") << body;
  return dir;
}

TEST_F(Msg, MagicRecordsMatchWholePaths)
{
  std::string dir = writemag("");
  // The name a.f is also the tail of data.f, so comparing only the ends of paths would match the
  // wrong file.
  std::string a = dir + "/a.f", data = dir + "/data.f";
  std::ofstream(a) << "      END\n";
  std::ofstream(data) << "      END\n";
  magicrec r{};
  snprintf(r.file, sizeof r.file, "%s", data.c_str());
  r.line = 10, r.msg = 54;
  // Each failing case below changes one of path, line and message number.
  EXPECT_TRUE(magicmatch(&r, data.c_str(), 10, 54));
  EXPECT_FALSE(magicmatch(&r, (dir + "/a.f").c_str(), 10, 54));
  EXPECT_FALSE(magicmatch(&r, "a.f", 10, 54));
  EXPECT_FALSE(magicmatch(&r, "ata.f", 10, 54));
  EXPECT_FALSE(magicmatch(&r, data.c_str(), 11, 54));
  EXPECT_FALSE(magicmatch(&r, data.c_str(), 10, 55));
  EXPECT_FALSE(magicmatch(&r, "", 10, 54));
  EXPECT_TRUE(magicmatch(&r, (dir + "/./data.f").c_str(), 10, 54)); // the same file
}

TEST_F(Msg, MagicSkipAndShow)
{
  std::string dir = writemag("");
  std::string src = dir + "/p.f";
  // Written a second time because the records need the directory name, which exists only after
  // writemag. The first line is the record count; each record is a path, a line and a message
  // number.
  std::ofstream(dir + "/list.mag") << "2\n" << src << " 10 1\n" << src << " 12 1\n";
  snprintf(magicpath, sizeof magicpath, "%s/list.mag", dir.c_str());
  loadmagic(magicpath);
  magicshow = true;
  msgloccode = -1; // a column location: the line is the one set here
  msgfile = src.c_str();
  msgline = 10;
  testing::internal::CaptureStderr();
  EXPECT_EQ(raise(1, "d"), "");
  EXPECT_EQ(raise(1, "d"), "");
  std::string err = testing::internal::GetCapturedStderr();
  std::string line = "=== Skipping msg #  1 due to magic comment for line 10 of " + src + "\n";
  EXPECT_EQ(err, line); // reported once
  msgline = 11;
  EXPECT_NE(raise(1, "d"), "");
  // A message without a location never takes the previous message's.
  msgline = 12;
  msgloccode = 0;
  EXPECT_NE(raise(1, "d"), "");
  magicshow = false;
  // The pointer refers to the local string src and must not outlive it.
  msgfile = nullptr;
}

TEST_F(Msg, MagicFileShortOrBadRecordsStop)
{
  // The count promises five records, but only three follow and the second has no number for its
  // line. Reading stops there, so the valid third record has no effect.
  std::string dir = writemag("5\n/x.f 3 7\n/y.f notanumber 8\n/z.f 4 9\n");
  loadmagic((dir + "/list.mag").c_str());
  // Only the first record was read: the second does not parse.
  snprintf(magicpath, sizeof magicpath, "%s/list.mag", dir.c_str());
  msgloccode = -1;
  msgfile = "/x.f";
  msgline = 3;
  EXPECT_EQ(raise(1000), "");
  EXPECT_EQ(magicskip(7), 1);
  msgfile = "/z.f";
  msgline = 4;
  EXPECT_EQ(magicskip(9), 0);
  msgfile = nullptr;
}

TEST_F(Msg, MissingSuppressionFileIsFatal)
{
  // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test program.
  EXPECT_EXIT(loadmagic("/nonexistent-dir/list.mag"), testing::ExitedWithCode(4),
              "UM can't open file /nonexistent-dir/list.mag");
}

// ---- the message records of the database ----

TEST_F(Msg, FilteredMessageStillGetsADatabaseRecord)
{
  dbwrite = true;
  msgloccode = -30001;
  msgxline = 42;
  msgxcol = 7;
  msgfile = "/src/x.f";
  msgargs[0].setint(-3);
  msgargs[1].setstr("ab");
  // The record file may already hold records from earlier tests, so the count is compared with its
  // value before the raise.
  uint32_t before = msgreccount;
  EXPECT_EQ(raise(2, "!ds"), ""); // a usage warning: filtered out
  ASSERT_EQ(msgreccount, before + 1);
  FILE *fp = myfpno(msgrecfp);
  ASSERT_NE(fp, nullptr);
  // The same stream is used for writing and reading; the flush and the seek are needed when
  // changing from one to the other.
  fflush(fp);
  std::string rec(msgrecend, '\0');
  fseek(fp, 0, SEEK_SET);
  ASSERT_EQ(fread(rec.data(), 1, rec.size(), fp), rec.size());
  // Returns to the end, so that a later record does not overwrite earlier ones.
  fseek(fp, 0, SEEK_END);
  size_t at = rec.size();
  // The last record is the one just written.
  std::string expect;
  // Numbers are stored low byte first, so 2 becomes the bytes 2 and 0. Each string follows its
  // 16-bit length without a closing zero.
  auto add16 = [&](unsigned v) { expect += (char)(v & 255), expect += (char)(v >> 8); };
  auto addstr = [&](const std::string &s) { add16((unsigned)s.size()), expect += s; };
  add16(2);
  addstr("/src/x.f");
  addstr("");
  addstr(" ");
  addstr(" ");
  expect += std::string("\x2a\0\0\0", 4);
  add16(7);
  // Two inserts follow, both as text: the integer -3 is stored as a string of length 2.
  add16(2);
  addstr("-3");
  addstr("ab");
  ASSERT_GE(at, expect.size());
  // Earlier records may vary, so only the tail as long as the expected record is compared.
  EXPECT_EQ(rec.substr(at - expect.size()), expect);
  msgfile = nullptr;
}
