// Help sections, the statistics report and its cells, the class presets, the progress line and
// the run summary, called directly with hand-set counters.
#include "base/base.h"
#include "driver/driver.h"
#include "global/global.h"
#include "reader/reader.h"
#include "statements/statements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using testing::ExitedWithCode;

namespace {

// Checks the report functions by capturing stdout and comparing it with exact text. The counters,
// page state and switches are globals of the process, so the fixture sets them before each test
// and then opens a capture; out() ends it and returns the text. Tests that check no output, or
// need several captures, call out() first and capture() again themselves. Each call of scratchdir
// makes another directory, so a test that needs one path twice keeps the result.
std::string scratchdir()
{
  char templ[] = "/tmp/quarn-stats-XXXXXX";
  return mkdtemp(templ);
}

struct Stats : testing::Test {
  void SetUp() override
  {
    setoutfp(openstdout());
    lntfp = sttfp = openstdout();
    trefp = xrffp = 0;
    pagewidth = 79, pagelen = 0, linesleft = -1, linelen = 0, hdrlen = 0;
    sethdmode(0);
    dropheading();
    for (int &c : msgclasscnt) c = 0;
    for (uint32_t &c : msgcount) c = 0;
    rdstats = readerstats{};
    nsrcfiles = 0;
    nfuncs = nsubrs = nprogs = nblkdata = nmodules = 0;
    // What earlier tests of the process counted: overflows and the cross-reference's records.
    intovflcnt = 0;
    xrfstats = xrefstats{};
    cycloon = ztables = summaryon = noteson = false;
    cyclotmp[0] = 0;
    porttargets = NOTARGET;
    capture();
  }
  // Googletest allows one stdout capture at a time and aborts on a second, so this records whether
  // one is open.
  bool capturing = false;
  void capture()
  {
    testing::internal::CaptureStdout();
    capturing = true;
  }
  std::string out()
  {
    // The report writer is flushed before stdio, so that its text is in the capture before that
    // ends.
    flushreport();
    fflush(stdout);
    capturing = false;
    return testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    // Ends a capture the test left open, which would otherwise make the next SetUp abort.
    if (capturing) out();
  }
};

TEST_F(Stats, LineRowsAndCells)
{
  struct Row { long lines, comment, code; const char *text; };
  // Bytes are comment plus code. With 0 bytes there is no percentage part, as nothing can be
  // divided. In the last row 333 of 667000 is 0.05%, shown as 0, and code takes the remaining
  // 100%.
  static const Row rows[] = {
    {40,  250,     750,     "       40 lines,       1000 bytes  ( 25% comments, 75% code )"},
    {0,   0,       0,       "        0 lines,          0 bytes"},
    {9,   0,       3,       "        9 lines,          3 bytes  (  0% comments,100% code )"},
    {100, 500000,  1500000, "      100 lines,    2000000 bytes  ( 25% comments, 75% code )"},
    {1,   333,     666667,  "        1 lines,     667000 bytes  (  0% comments,100% code )"},
  };
  for (const Row &r : rows) {
    prnlinestat(r.lines, r.comment, r.code);
    outstr("\n");
  }
  // A negative count stands for a suppressed class and prints as <supp>. Each cell is eight wide
  // plus a blank, so 12345678 just fills one.
  prncatcnt(-1), prncatcnt(0), prncatcnt(12345678), outstr("\n");
  std::string s = out();
  for (const Row &r : rows) EXPECT_NE(s.find(std::string(r.text) + "\n"), std::string::npos) << r.text << "\n" << s;
  EXPECT_NE(s.find("  <supp>        0 12345678 \n"), std::string::npos) << s;
}

TEST_F(Stats, ClassesThatCannotBeReported)
{
  out();
  struct Preset { bool u, g, port, w, f, m; const char *supp; };
  static const Preset presets[] = {
    {false, false, false, false, false, false, "UE UW UF IE IW IF SW SF SM PE PW PF"},
    {true,  true,  true,  true,  true,  true,  ""},
    {true,  false, false, true,  false, false, "UF IE IW IF SF SM PE PW PF"},
    {false, true,  true,  false, true,  true,  "UE UW UF IW SW PW"},
  };
  for (const Preset &p : presets) {
    for (int &c : msgclasscnt) c = 0;
    usageon = p.u, globalchk = p.g, warnon = p.w, fyion = p.f, noteson = p.m;
    porttargets = p.port ? NOTARGET | 0x8 : NOTARGET;
    suppcats();
    std::string got;
    for (int c = 0; c < NMSGCLASS; c++)
      if (msgclasscnt[c] < 0) got += std::string(got.empty() ? "" : " ") + msgclassname[c];
    // Rebuilds the expected names in class order, so the comparison also checks the order of
    // msgclassname. The blanks around each name make it match as a whole word.
    std::string want;
    for (const char *name : {"UE", "UW", "UF", "IE", "IW", "IF", "SE", "SW", "SF", "SM", "PE", "PW", "OO", "ZE", "PF"})
      if (std::string(" ") .append(p.supp).append(" ").find(std::string(" ") + name + " ") != std::string::npos)
        want += std::string(want.empty() ? "" : " ") + name;
    EXPECT_EQ(got, want) << p.supp;
  }
  // SetUp does not reset usageon, globalchk, warnon or fyion, so they are turned off here for the
  // tests that follow.
  usageon = globalchk = warnon = fyion = noteson = false;
  porttargets = NOTARGET;
}

// A message forced on in a class the switches leave off counts 1, not 0.
TEST_F(Stats, ForcedMessageCountsFromOne)
{
  msgcat[2] = 'U', msgsev[2] = 'W';
  // A negative count marks the class as suppressed; adding one to it would give 0, which reads as
  // no messages at all.
  msgclasscnt[MC_UW] = -1;
  errcount(2);
  EXPECT_EQ(msgclasscnt[MC_UW], 1);
  errcount(2);
  EXPECT_EQ(msgclasscnt[MC_UW], 2);
  out();
}

TEST_F(Stats, ProgressLine)
{
  progress(1), progress(2, 50), progress(4);
  summaryon = true;
  progress(2, 10); // before the start: ignored
  // The percentage is four characters wide, so four backspaces go before each new value; the
  // repeated 5 prints nothing. The end steps back over all 12 characters of "Parsed:" and its
  // number, and a second end adds nothing.
  progress(1), progress(2, 5), progress(2, 5), progress(2, 40), progress(4), progress(4);
  summaryon = false;
  EXPECT_EQ(out(), "Parsed:   0%\b\b\b\b  5%\b\b\b\b 40%\b\b\b\b\b\b\b\b\b\b\b\b");
}

TEST_F(Stats, HelpSections)
{
  out();
  std::string dir = scratchdir();
  // Any line starting with >> ends the section before it, and a bare >> opens none, so "not in 3"
  // belongs nowhere. The last line has no newline in the file but gets one in the output.
  std::ofstream(dir + "/quarn.hls") << "before any section\n>>2\nusage line\n\n>>3 rest ignored\n"
                                       "x words\n>>\nnot in 3\n>>4\nlast section\nto the end";
  setenv("QUARNCFG", dir.c_str(), 1);
  struct Want { int section; const char *text; };
  static const Want wants[] = {{2, "usage line\n\n"}, {3, "x words\n"}, {4, "last section\nto the end\n"}, {5, ""}};
  for (const Want &w : wants) {
    capture();
    linesleft = -1;
    prnhelp(w.section);
    EXPECT_EQ(out(), std::string("\n") + w.text) << w.section;
  }
  setenv("QUARNCFG", "/nonexistent-dir", 1);
  setenv("DAVAZARED", "/nonexistent-dir", 1);
  EXPECT_EXIT(prnhelp(2), ExitedWithCode(4), "can't open /nonexistent-dir/quarn.hls as input");
  // The environment outlasts the test, so both variables are removed before other tests run.
  unsetenv("QUARNCFG");
  unsetenv("DAVAZARED");
}

// The help file of the installation: every section there and no line wider than the report.
TEST_F(Stats, InstalledHelpFile)
{
  out();
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/data/quarn.hls");
  std::string line, sections;
  int n = 0;
  while (std::getline(in, line)) {
    n++;
    EXPECT_LE(line.size(), 78u) << "line " << n;
    // A bare >> adds nothing here, because substr at the end of a string is empty. The comparison
    // below thus also fixes the order of the sections and rules out duplicates.
    if (line.compare(0, 2, ">>") == 0) sections += line.substr(2, 1);
  }
  EXPECT_EQ(sections, "2345");
}

TEST_F(Stats, ReportSections)
{
  nsrcfiles = 2;
  rdstats.mainlines = 120, rdstats.maincomment = 250, rdstats.maincode = 750;
  rdstats.inclines = 5, rdstats.inccode = 100;
  nsubrs = 3, nfuncs = 2, nprogs = 1, nmodules = 1;
  // Suppressed classes must not lower the total: 2 SE, 1 UF and 1 ZE give the 4 messages expected
  // below, with both -1 counts left out.
  msgclasscnt[MC_SE] = 2, msgclasscnt[MC_SW] = -1, msgclasscnt[MC_UF] = 1, msgclasscnt[MC_SM] = -1;
  msgclasscnt[MC_ZE] = 1;
  nestmax = 7;
  ztables = true;
  prnstat();
  std::string s = out();
  // The total of 250 comment bytes in 1100 is 22.7%, cut to 22; code is shown as 100 - 22 = 78,
  // not as its own 77.
  for (const char *want : {
         "\n>>> Statistics:\n\n Number of source files:     2\n\n",
         " Source files:       120 lines,       1000 bytes  ( 25% comments, 75% code )\n",
         " Include files:        5 lines,        100 bytes  (  0% comments,100% code )\n",
         " Total parsed:       125 lines,       1100 bytes  ( 22% comments, 78% code )\n\n",
         " Total subprograms:      7\n   Subroutines:          3\n   Functions:            2\n",
         "   Modules:              1\n\n",
         "Total messages: 4\n",
         "\n    *** Missing include files: 1 ***\n",
         "    Syntax:                  2   <supp>        0 \n",
         "    Data usage:              0        0        1 \n",
         "\n    Implicit typing:         <supp> \n\n",
         " ___TABLE___      __MAX__ __USED__\n",
         "    NESTCOD         500        7\n",
         "    XREF_CNT   (info)          0\n",
         "    GLOSYMS    mem+disk        0\n",
       })
    EXPECT_NE(s.find(want), std::string::npos) << want << "\n" << s;
  EXPECT_EQ(s.find("Internal & overflow"), std::string::npos);
  EXPECT_EQ(s.find("Cyclomatic"), std::string::npos);
  // SetUp leaves nestmax alone, so it is put back here.
  nestmax = 0;
}

TEST_F(Stats, CyclomaticTable)
{
  std::string path = scratchdir() + "/cyclo";
  // The blank in "my dir" checks that a path containing spaces is not split into fields.
  std::ofstream(path) << "/src/my dir/a.f::LONGNAME (SUB) 12 40 7\n/b.f::P (PRG) 1 5 1\n";
  snprintf(cyclotmp, CYCLOPATH, "%s", path.c_str());
  // Counts the file (15) and unit name (8) without the "::" between them; the name column below is
  // 25 wide.
  cyclomaxlen = (int)strlen("/src/my dir/a.f") + 8;
  cycloon = true;
  prnstat();
  std::string s = out();
  EXPECT_NE(s.find("Program Unit Cyclomatic Complexity\n----------------------------------\n"
                   "PROCEDURE NAME            TYPE  LSTART LINES v(G)\n"
                   "/src/my dir/a.f::LONGNAME (SUB)     12    40    7\n"
                   "/b.f::P                   (PRG)      1     5    1\n\n"),
            std::string::npos) << s;
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the table file is deleted";
  capture();
  // The table file is gone but cyclotmp still names it, so a second report must exit. That happens
  // in a child process, and the test goes on.
  EXPECT_EXIT(prnstat(), ExitedWithCode(4), "can't find file " + path);
  out();
}

TEST_F(Stats, RunSummary)
{
  std::string dir = scratchdir();
  int lnt = txtopen((dir + "/out").c_str(), IO_UPDATE | IO_DEFEXT, ".lnt");
  int stt = txtopen((dir + "/out").c_str(), IO_UPDATE | IO_DEFEXT, ".stt");
  ASSERT_TRUE(lnt && stt);
  lntfp = sttfp = trefp = lnt;
  sttfp = stt;
  setoutfp(lnt);
  pagelen = 60, linesleft = 17, pagenum = 3;
  // Errors are UE 1, SE 2 and ZE 1, making 4; the -1 of IE is not subtracted.
  msgclasscnt[MC_UE] = 1, msgclasscnt[MC_IE] = -1, msgclasscnt[MC_SE] = 2, msgclasscnt[MC_PW] = 4;
  msgclasscnt[MC_SF] = 5, msgclasscnt[MC_ZE] = 1, msgclasscnt[MC_SM] = 6, msgclasscnt[MC_OO] = 2;
  noteson = true;
  prnsummary();
  noteson = false;
  std::string s = out();
  EXPECT_NE(s.find("QUARN-vetter    Rev 1"), std::string::npos) << s;
  // Both files share the base name, so it appears once with the two extensions. The third handle,
  // trefp, is the same file as lntfp and is not listed again.
  EXPECT_NE(s.find("\nERRORS: 4    WARNINGS: 4    FYIS: 5    IMPLICIT TYPES: 6    OVERFLOWS: 2\n"
                   "Output file(s): out.lnt,stt\n\n"),
            std::string::npos) << s;
  // The summary goes to stdout while the report is on another file, so the output file and page
  // position must come back unchanged.
  EXPECT_EQ(outfpno, lnt);
  EXPECT_EQ(pagelen, 60);
  EXPECT_EQ(linesleft, 17);
  EXPECT_EQ(pagenum, 3);
  iclose(lnt), iclose(stt);
  setoutfp(openstdout());
  pagelen = 0;
}

} // namespace
