// The paged report as a user sees it: page headers with their numbers and form feeds, pages no
// longer than -Y, the unpaged title on standard output and its width.
#include "run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Empty pieces are kept, so n separators give n + 1 pieces: "a\n\nb\n" at '\n' gives "a", "", "b",
// "". An empty text gives one empty piece, so the result always has an element. The page test
// relies on this to count blank lines towards a page's length.
std::vector<std::string> split(const std::string &s, char sep)
{
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t e; (e = s.find(sep, at)) != std::string::npos; at = e + 1) v.push_back(s.substr(at, e - at));
  v.push_back(s.substr(at));
  return v;
}

// The fixture and copies of it, so that the file list fills more than one short page.
std::vector<std::string> sources(const std::string &dir, int copies)
{
  std::string text = readfile(fixture("report/prog.f"));
  std::vector<std::string> names;
  for (int i = 0; i < copies; i++) {
    std::string name = "p" + std::to_string(i) + ".f";
    writefile(dir + "/" + name, text);
    // The bare name is enough, because both tests hand dir to runquarn as the working directory; a
    // run started elsewhere would not find these files.
    names.push_back(name);
  }
  return names;
}

} // namespace

TEST(Report, ListingPagesHaveHeadersAndTheirLength)
{
  struct Case {
    const char *args;
    int width, lines, copies;
    bool titlenum; // the title page shows its number (not below 46 columns)
  };
  static const Case cases[] = {
    {"-Z test -S out -Y 10", 79, 10, 12,  true },
    {"-S out -Y 12 -W 45",   45, 12, 40,  false},
    {"-S out -W 60 -Y 20",   60, 20, 250, true },
  };
  for (const Case &c : cases) {
    std::string dir = tempdir();
    std::vector<std::string> args = splitwords(c.args);
    for (const std::string &n : sources(dir, c.copies)) args.push_back(n);
    runresult r = runquarn(args, {}, dir);
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    std::string lnt = readfile(dir + "/out.lnt");
    // Form feeds must stand between pages only. One at the start would make pages[0] empty and
    // shift every later page number by one.
    ASSERT_NE(lnt[0], '\f') << c.args;
    std::vector<std::string> pages = split(lnt, '\f');
    ASSERT_GE(pages.size(), 2u) << c.args << "\n" << lnt;
    for (size_t p = 0; p < pages.size(); p++) {
      std::vector<std::string> lines = split(pages[p], '\n');
      // A line end closing the page leaves an empty last piece that is not a line: 10 ended lines
      // split into 11 pieces. One piece is dropped, so further blank lines still count.
      if (!lines.empty() && lines.back().empty()) lines.pop_back();
      EXPECT_LE((int)lines.size(), c.lines) << c.args << " page " << p + 1;
      std::string num = "Page " + std::to_string(p + 1);
      EXPECT_EQ(lines[0].find("QUARN-vetter"), 0u) << c.args << " page " << p + 1;
      if (p > 0 || c.titlenum) {
        EXPECT_EQ(lines[0].substr(lines[0].size() - num.size()), num) << c.args << " page " << p + 1;
      }
      EXPECT_LE((int)lines[0].size(), c.width) << c.args << " page " << p + 1;
      EXPECT_EQ(lines[1], "") << c.args << " page " << p + 1;
    }
    EXPECT_NE(pages[1].find("(source analysis)"), std::string::npos) << c.args;
  }
}

TEST(Report, StandardOutputIsNotPaged)
{
  std::string dir = tempdir();
  std::vector<std::string> args = sources(dir, 40);
  runresult r = runquarn(args, {}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\f'), std::string::npos);
  std::vector<std::string> lines = split(r.out, '\n');
  size_t title = 0;
  while (title < lines.size() && lines[title].find("QUARN-vetter") == std::string::npos) title++;
  ASSERT_LT(title, lines.size()) << r.out;
  // The width must be exact here, while the paged test only sets an upper bound.
  EXPECT_EQ(lines[title].size(), 79u) << lines[title];
  EXPECT_NE(lines[title].find("Rev "), std::string::npos);
  EXPECT_EQ(lines[title].find("Page"), std::string::npos);
  // The second search starts one character past the first hit, so this fails if the title appears
  // twice.
  EXPECT_EQ(r.out.find("QUARN-vetter", r.out.find("QUARN-vetter") + 1), std::string::npos) << r.out;
}
