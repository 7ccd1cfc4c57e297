// Initial values and constructors through the real program: entity values, named constants
// with their kept values, array constructors with implied DOs, brackets and type
// specifications, structure constructors, and constructors nested past the analysis limits.
#include "run.h"

#include <gtest/gtest.h>

#include <sstream>

struct InitCase {
  const char *name;
  const char *args;     // switches before the fixtures
  const char *fixtures; // under tests/fixtures/initvals/, blank-separated
  const char *counts;   // "N:k ..." message N raised k times (0: not at all)
  int status;
};

static const InitCase initcases[] = {
  {"valid values and constructors", "", "good.f90", "", 0},
  {"faulty values and constructors", "", "errors.f90",
   "452:1 733:1 7:1 648:2 666:1 856:1 538:1 540:1 5:1 747:1 179:3 169:1 808:1", 3},
  {"old values between slashes and brackets for ANSI targets", "-V sun -P ansi90 -w",
   "slashes.f brackets.f90", "935:4 5:1 936:2", 3},
  {"no portability notes by default", "", "slashes.f brackets.f90", "935:0 936:0 5:1", 3},
};

TEST(InitVals, Cases)
{
  for (const InitCase &c : initcases) {
    std::vector<std::string> words = splitwords(c.args);
    for (const std::string &f : splitwords(c.fixtures)) words.push_back(fixture("initvals/" + f));
    runresult r = runquarn(words);
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
  }
}

// A free-form subroutine whose one declaration takes the given value, continued over lines.
static std::string deepsource(const std::string &value)
{
  std::string text = "subroutine deep\n  integer :: i\n  integer :: a(1) = &\n";
  for (size_t p = 0; p < value.size(); p += 120) text += "&" + value.substr(p, 120) + "&\n";
  text.resize(text.size() - 2);
  return text + "\nend subroutine deep\n";
}

static std::string repeat(const std::string &s, int n)
{
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Nesting past the analysis limits is refused as too complex, once and without a crash or a
// second message; nesting within them is silent.
TEST(InitVals, DeepNesting)
{
  struct Deep { const char *name; std::string value; size_t overflows; };
  const Deep cases[] = {
    {"brackets within the limit", repeat("[", 200) + "1" + repeat("]", 200), 0},
    {"brackets past the limit", repeat("[", 1500) + "1" + repeat("]", 1500), 1},
    {"implied DOs within the limit", "[" + repeat("(", 300) + "i" + repeat(",i=1,2)", 300) + "]", 0},
    {"implied DOs past the limit", "[" + repeat("(", 1200) + "i" + repeat(",i=1,2)", 1200) + "]", 1},
  };
  for (const Deep &d : cases) {
    std::string dir = tempdir();
    writefile(dir + "/deep.f90", deepsource(d.value));
    runresult r = runquarn({"deep.f90"}, {}, dir);
    EXPECT_EQ(countin(r.out, "#166-"), d.overflows) << d.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("ERROR #"), std::string::npos) << d.name << "\n" << r.out;
    EXPECT_EQ(r.status, 0) << d.name << "\n" << r.out; // an overflow message does not count
  }
}
