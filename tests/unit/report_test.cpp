// The report writer: line gathering, held-back headings and section banners, pagination with
// page headers, the page and section header layouts, the source-line echo and unit headings.
#include "base/base.h"
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture shared by the tests here. The writer keeps its state in globals, so each test starts
// by putting them into a known state and then redirecting stdout. A test writes through the output
// calls, takes the text once with out() and checks it; whatever it leaves captured is collected on
// teardown.
struct Report : ::testing::Test {
  void SetUp() override
  {
    reset();
    capture();
  }
  // True between capture() and out(). Googletest allows one stdout capture at a time, so teardown
  // uses this to end a capture exactly once.
  bool capturing = false;
  void capture()
  {
    testing::internal::CaptureStdout();
    capturing = true;
  }
  static void reset()
  {
    setoutfp(openstdout());
    pagewidth = 79;
    pagelen = 0;
    linesleft = 0;
    linelen = 0;
    pagenum = 0;
    hdrlen = 0;
    ztestmode = false;
    // Paging is off by default here (pagelen 0), and reportpass is not reset, so a test that
    // changes it must put it back.
    liston = false; // a listing run prints no unit headings of its own
    sethdmode(0);
    dropheading();
  }
  std::string out()
  {
    // Flush first, or text still in the stdio buffer would be absent from the captured string.
    fflush(stdout);
    capturing = false;
    return testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    if (capturing) out();
    pagewidth = 79, pagelen = 0;
  }
};

// Splits text at newlines and drops them. A final newline adds no empty entry, but blank lines
// inside do: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty vector.
std::vector<std::string> lines(const std::string &s)
{
  std::vector<std::string> v;
  size_t at = 0;
  while (at < s.size()) {
    size_t nl = s.find('\n', at);
    if (nl == std::string::npos) nl = s.size();
    v.push_back(s.substr(at, nl - at));
    at = nl + 1;
  }
  return v;
}

} // namespace

TEST_F(Report, PiecesMakeOneLineAndNumbersAreDecimal)
{
  outstr("a=");
  outint(-42);
  outstr(" b=");
  outintw(7, 4);
  outstr(" c=");
  outintw(123456, 5);
  // 5 for "a=-42", 7 for " b=   7" and 8 for " c=*****". A number too wide for its field becomes
  // asterisks, so the line length stays predictable.
  EXPECT_EQ(linelen, 20);
  outstr("\n");
  EXPECT_EQ(linelen, 0);
  EXPECT_EQ(out(), "a=-42 b=   7 c=*****\n");
}

TEST_F(Report, LongLineIsCutTo500AndStillEnds)
{
  std::string big(600, 'x');
  big += "\n";
  outstr(big.c_str());
  outstr("next\n");
  std::string s = out();
  std::vector<std::string> v = lines(s);
  ASSERT_EQ(v.size(), 2u);
  // The newline takes the last of the 500 places, leaving 499 for text; the other 101 characters
  // are lost and do not spill into the next line.
  EXPECT_EQ(v[0].size(), 499u);
  EXPECT_EQ(v[1], "next");
}

// Blanks go out in runs: a run across the run size and across the line's room gives what the
// same number of single blanks would.
TEST_F(Report, BlankRunsAsSingleBlanks)
{
  for (int n : {0, 1, 31, 32, 33, 70}) {
    outstr("x");
    outblanks(n);
    outstr("^\n");
  }
  outstr(std::string(480, 'y').c_str());
  outblanks(40);
  outstr("^\n");
  std::vector<std::string> v = lines(out());
  ASSERT_EQ(v.size(), 7u);
  int i = 0;
  for (int n : {0, 1, 31, 32, 33, 70}) EXPECT_EQ(v[i++], "x" + std::string(n, ' ') + "^");
  // After 480 characters only 19 of the 40 blanks fit, and the "^" is dropped too.
  EXPECT_EQ(v[6], std::string(480, 'y') + std::string(19, ' ')); // cut as single blanks would be
}

TEST_F(Report, HeadingIsPrintedOnlyBeforeAFollowingLine)
{
  pagewidth = 45;
  sethdmode(1);
  outstr("dropped heading\n");
  // Discards the held text and also leaves heading mode, since "plain" then goes out without a
  // rule above it.
  dropheading();
  outstr("plain\n");
  sethdmode(1);
  outstr("kept heading\n");
  outstr("after\n");
  std::string rule(45, '*');
  EXPECT_EQ(out(), "plain\n\n" + rule + "\nkept heading\nafter\n");
}

TEST_F(Report, RuleIsAtMost79Long)
{
  pagewidth = 120;
  sethdmode(1);
  outstr("h\n");
  outstr("x\n");
  EXPECT_EQ(out(), "\n" + std::string(79, '*') + "\nh\nx\n");
}

TEST_F(Report, PagesHaveHeadersNumbersAndTheirLength)
{
  pagewidth = 60;
  pagelen = 10;
  mksecthdr("(source analysis)");
  for (int i = 1; i <= 30; i++) {
    outstr("line ");
    outint(i);
    outstr("\n");
  }
  std::string s = out();
  // The first page starts without a form feed; later ones are separated by it, which is what the
  // split below relies on.
  EXPECT_NE(s[0], '\f');
  EXPECT_EQ(s.find("QUARN-vetter"), 0u);
  std::vector<std::string> pages;
  size_t at = 0;
  for (size_t ff; (ff = s.find('\f', at)) != std::string::npos; at = ff + 1) pages.push_back(s.substr(at, ff - at));
  pages.push_back(s.substr(at));
  // Two of the ten lines go to the header and its blank line, so 30 lines at no more than 8 a page
  // need at least 4 pages.
  ASSERT_GE(pages.size(), 4u);
  for (size_t p = 0; p < pages.size(); p++) {
    std::vector<std::string> v = lines(pages[p]);
    EXPECT_LE(v.size(), 10u) << "page " << p + 1;
    std::string want = "   Page " + std::to_string(p + 1);
    EXPECT_EQ(v[0].substr(v[0].size() - want.size()), want) << v[0];
    EXPECT_EQ(v[1], "");
  }
  EXPECT_NE(s.find("line 30\n"), std::string::npos);
}

TEST_F(Report, BannerNearThePageEndMovesToTheNextPage)
{
  pagewidth = 50;
  pagelen = 10;
  mksecthdr("(x)");
  // Header and body use 7 of 10 lines. The 3 left cannot hold a blank line, the rule, the heading
  // and the line after it, so the whole banner moves.
  for (int i = 0; i < 5; i++) outstr("body\n");
  sethdmode(1);
  outstr("heading\n");
  outstr("first\n");
  std::string s = out();
  size_t ff = s.find('\f');
  ASSERT_NE(ff, std::string::npos);
  std::vector<std::string> v = lines(s.substr(ff + 1));
  ASSERT_GE(v.size(), 5u);
  // The rule directly follows the page header's own blank line; the banner adds no second one at
  // the top of a page.
  EXPECT_EQ(v[2], std::string(50, '*'));
  EXPECT_EQ(v[3], "heading");
  EXPECT_EQ(v[4], "first");
}

TEST_F(Report, WithoutPagingTheHeaderIsWrittenOnce)
{
  mksecthdr("(statistics)");
  outstr("a\n");
  outstr("b\n");
  std::string s = out();
  EXPECT_EQ(s.find("QUARN-vetter    (statistics)"), 0u);
  EXPECT_EQ(s.find('\f'), std::string::npos);
  EXPECT_EQ(s.find("QUARN-vetter", 1), std::string::npos);
  EXPECT_NE(s.find("\na\nb\n"), std::string::npos);
}

TEST_F(Report, FullHeaderLayouts)
{
  struct Case {
    int width, len;
    bool ztest;
    int hdrwidth;     // characters before the newline
    const char *tail; // the header ends with this
  };
  static const Case cases[] = {
    {79, 0,  false, 79, nullptr},
    {79, 60, false, 79, "Page 1"},
    {55, 60, false, 55, "Page 1"},
    {48, 0,  false, 47, nullptr},
    {79, 60, true,  73, "QUARN-vetter" },
  };
  // Ends the capture started in SetUp.
  out(); // nothing is written: failures show on the terminal
  setrundate();
  for (const Case &c : cases) {
    pagewidth = c.width, pagelen = c.len, ztestmode = c.ztest;
    std::string h = mkpagehdr("Rev 9");
    ASSERT_EQ(h.back(), '\n');
    h.pop_back();
    EXPECT_EQ(hdrlen, (int)h.size() + 1);
    EXPECT_EQ(h.find("QUARN-vetter"), 0u) << h;
    if (c.ztest) {
      EXPECT_EQ(h, std::string("QUARN-vetter") + std::string(79 - 12 - 12, ' ') + "Page 1");
    } else {
      EXPECT_EQ((int)h.size(), c.hdrwidth) << c.width << " " << h;
      EXPECT_NE(h.find("Rev 9"), std::string::npos) << h;
      if (c.tail) {
        EXPECT_EQ(h.substr(h.size() - 6), c.tail) << h;
      }
    }
  }
  ztestmode = false;
}

TEST_F(Report, SectionHeaderWithALongTitle)
{
  pagewidth = 60;
  pagelen = 20;
  std::string title(40, 't');
  mksecthdr(title.c_str());
  std::string h(hdrbuf, hdrlen);
  EXPECT_EQ(h[0], '\f');
  EXPECT_EQ(h.substr(1, 13), "QUARN-vetter ");
  EXPECT_EQ(h.substr(h.size() - 6), " Page ");
  // The stored header stops before the page number. Of its 54 characters, the form feed, program
  // name and " Page " take 20, so at most 34 remain for the 40-character title.
  EXPECT_EQ((int)h.size(), 60 - 6);
}

TEST_F(Report, SourceEchoExpandsTabsAndControlCharacters)
{
  // The result is the printed column of the character at the given index: the tab fills columns 0
  // to 7, so index 3, the "1", lands in column 10.
  EXPECT_EQ(prnsrcline("\tX=1", 3), 10);
  // The control character prints as two, moving "B" from index 2 to column 3. Trailing blanks are
  // not printed.
  EXPECT_EQ(prnsrcline("A\001B   ", 2), 3);
  EXPECT_EQ(out(), "        X=1\nA^AB\n");
}

TEST_F(Report, SourceEchoIsCutAtThePageWidth)
{
  pagewidth = 40;
  outstr(">");
  std::string text(60, 'y');
  prnsrcline(text.c_str(), 0);
  outstr(">");
  prnsrcline((std::string(39, 'z') + "      ").c_str(), 0);
  std::vector<std::string> v = lines(out());
  ASSERT_EQ(v.size(), 2u);
  // The ">" already on the line counts towards the width: 1 + 36 + 3 dots = 40.
  EXPECT_EQ(v[0], ">" + std::string(36, 'y') + "...");
  // Exactly 40 with the ">". Trailing blanks do not count as overflow, so no dots appear.
  EXPECT_EQ(v[1], ">" + std::string(39, 'z'));
}

TEST_F(Report, UnitHeadingLayouts)
{
  struct Case {
    int width;
    int cls;
    const char *name, *file, *ctx;
    std::vector<std::string> want;
  };
  // On a wide page the file part starts at column 40 and " Line" at column 65, whatever the name's
  // length here.
  const std::string f79 = "   Subroutine SOLVE" + std::string(40 - 19, ' ') + "File solve.f  ";
  static const Case cases[] = {
    {79, 6, "SOLVE", "solve.f", nullptr, {f79 + std::string(65 - (int)f79.size(), ' ') + " Line 12"}},
    {79, 7, nullptr, "p.f", nullptr, {"      Program  " + std::string(25, ' ') + "File p.f  " + std::string(15, ' ') + " Line 12"}},
    {40, 5, "A_RATHER_LONG_FUNCTION_NAME", "some_long_file_name.f90", nullptr,
     {"     Function A_RATHER_LONG_FUNCTION_N  ", "         File some_long_file_name.f90   Line 12"}},
    {79, 6, "INNER", "m.f90", "<Module subprog of M>",
     {"   Subroutine INNER" + std::string(21, ' ') + "File m.f90  " + std::string(13, ' ') + " Line 12",
      std::string(14, ' ') + "<Module subprog of M>", ""}},
  };
  out();
  for (const Case &c : cases) {
    // out() ended the previous capture, so each case needs fresh state and a new one.
    reset();
    capture();
    pagewidth = c.width;
    sethdmode(1);
    prnunitlines(c.cls, c.name, c.file, 12, c.ctx);
    // The heading is held until an ordinary line follows; without this one nothing would be
    // printed.
    outstr("message\n");
    std::vector<std::string> v = lines(out());
    ASSERT_GE(v.size(), 3u + c.want.size());
    EXPECT_EQ(v[0], "");
    EXPECT_EQ(v[1], std::string(c.width < 79 ? c.width : 79, '*'));
    for (size_t i = 0; i < c.want.size(); i++) EXPECT_EQ(v[2 + i], c.want[i]) << c.width << " line " << i;
    EXPECT_EQ(v[2 + c.want.size()], "message");
  }
}

TEST_F(Report, UnitHeadingOnlyInTheReportingPass)
{
  reportpass = 0;
  prnunithdr(7, nullptr);
  outstr("x\n");
  reportpass = 1;
  prnunithdr(7, nullptr);
  // The heading just made is still held, so dropping it leaves "y" directly after "x".
  dropheading();
  outstr("y\n");
  prnunithdr(0, nullptr);
  outstr("z\n");
  // Restored by hand because reset() does not touch it and later tests share the global.
  reportpass = 0;
  std::string s = out();
  EXPECT_EQ(s.find("x\ny\n"), 0u) << s;
  EXPECT_NE(s.find("   <outside of subprogram>  "), std::string::npos) << s;
}
