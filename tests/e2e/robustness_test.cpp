// Inputs that once crashed, hung or ran away with time and memory: each fixture is analysed under
// the default switches, global checking with every message class, the listings and statistics,
// and the flow analysis, and must end normally, quickly, with the message an invalid one deserves.
#include "run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/resource.h>

// The switch sets every fixture goes through.
static const char *const switchsets[] = {
  "",
  "-g -u -w -f",
  "-Xen -Ten -s -l",
  "-F on",
};

constexpr double RUNSECONDS = 10; // far above a normal run, even on the sanitizer build
constexpr long RUNKBYTES = 64 * 1024; // the most memory a run may take, the sanitizer's included

// The largest resident size any run ended so far reached, in kilobytes.
static long childpeak()
{
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_maxrss;
}

struct RobustCase {
  const char *name;
  const char *fixture;
  const char *expect; // '|'-separated fragments expected under every switch set, or null
  const char *absent; // '|'-separated fragments never expected, or null
};

static const RobustCase robustcases[] = {
  {"path through a recursive type", "robustness/recursive_path.f90", nullptr, "ERROR"},
  {"path through two types",        "robustness/mutual_path.f90",    nullptr, "ERROR"},
  {"types holding each other",      "robustness/mutual_plain.f90",   "#539- Component of type SELF", nullptr},
  {"concatenated constructors",     "robustness/concat_constructor.f90", nullptr, "ERROR"},
  {"procedure attributes on components", "robustness/external_component.f90",
   "#633- Attribute not allowed for this entity", nullptr},
  {"names up to the longest",       "robustness/long_names.f90",     nullptr, "ERROR"},
  {"constants of huge lengths",     "robustness/huge_chars.f90",     nullptr, "ERROR"},
  {"bounds at the 64-bit ends",     "robustness/huge_bounds.f90",    nullptr, "ERROR"},
  {"COMMON block of 2 GiB",         "robustness/common_2g.f90",      nullptr, "ERROR"},
  {"unclosed function headings",    "robustness/bad_heading.f90",    "#7- Right parenthesis expected", "#116-|#805-"},
  {"a declaration after CONTAINS",  "robustness/contained_program.f90",
   "#660- A main program, module or block data unit cannot be", "internal error"},
  {"names waiting past a damaged module", "robustness/stale_waiting.f90", "#117-", "internal error"},
};

TEST(Robustness, EndsNormally)
{
  for (const RobustCase &c : robustcases) {
    for (const char *sw : switchsets) {
      std::string what = std::string(c.name) + " [" + sw + "]";
      std::vector<std::string> words = splitwords(sw);
      words.push_back(fixture(c.fixture));
      auto start = std::chrono::steady_clock::now();
      runresult r = runquarn(words);
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      EXPECT_GE(r.status, 0) << what << r.err;
      EXPECT_LT(r.status, 4) << what << r.out << r.err;
      EXPECT_LT(took.count(), RUNSECONDS) << what;
      EXPECT_LT(childpeak(), RUNKBYTES) << what;
      EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << r.err;
      expectparts(r, c.expect, c.absent, what);
    }
  }
}

// Every object a designator names is marked, each once, however often the path comes round; a
// value defined past a pointer component (HEAD%NEXT%NEXT%VAL, an actual O%L(1)%R%L(1)) is the
// target's, which the holder only references.
TEST(Robustness, RecursivePathMarks)
{
  runresult r = runquarn({"-Xen", fixture("robustness/recursive_path.f90")});
  expectparts(r, "HEAD : structure/NODE/ : local|is Ref, Nullified, Allocated", nullptr, "recursive", true);
  r = runquarn({"-Xen", fixture("robustness/mutual_path.f90")});
  expectparts(r, "mutual_path.f90:WALK) is Ref, Set, Dummy arg, Actual arg, Nullified, Allocated",
              nullptr, "mutual", true);
}

// Under -9 the attribute is refused already for being inside a definition.
TEST(Robustness, ComponentAttributesUnderF95)
{
  runresult r = runquarn({"-9", fixture("robustness/external_component.f90")});
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_EQ(countin(r.out, "#644-"), 3u) << r.out;
  EXPECT_EQ(countin(r.out, "#633-"), 0u) << r.out;
}

constexpr int PAGEWIDTH = 79; // the report's default page width

static std::vector<std::string> lines(const std::string &text)
{
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t nl = text.find('\n', p);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(p, nl - p));
    p = nl + 1;
  }
  return out;
}

// The value of the named constant whose listing line starts with name, put together from its
// pieces; each piece but the last ends 3 columns before the page width and the next one starts
// under the first.
static std::string listedvalue(const std::vector<std::string> &ls, const std::string &name)
{
  const std::string mark = " : VALUE= ";
  for (size_t i = 0; i < ls.size(); i++) {
    if (ls[i].compare(0, name.size() + 1, name + " ") != 0) continue;
    size_t at = ls[i].find(mark);
    if (at == std::string::npos) return "";
    size_t col = at + mark.size();
    std::string value = ls[i].substr(col);
    while (value.size() >= 2 && value.compare(value.size() - 2, 2, "'+") == 0 && i + 1 < ls.size()) {
      EXPECT_EQ(ls[i].size(), (size_t)PAGEWIDTH - 1) << name << ": " << ls[i];
      value.resize(value.size() - 2);
      const std::string &next = ls[++i];
      EXPECT_GT(next.size(), col) << name;
      if (next.size() <= col) return value;
      EXPECT_EQ(next.find_first_not_of(' '), col) << name << ": " << next;
      EXPECT_EQ(next[col], '\'') << name << ": " << next;
      value += next.substr(col + 1);
    }
    return value;
  }
  return "";
}

// Named constants of every name length up to the longest: a value goes in pieces while the
// line leaves room for one, and whole after a name that leaves none.
TEST(Robustness, LongNameValues)
{
  runresult r = runquarn({"-Xen", fixture("robustness/long_names.f90")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> ls = lines(r.out);
  const std::string text = "'the value of a named constant too long for one line of the listing, in pieces'";
  for (const char *name : {"C20_LONG_NAME_NNNNNN", "C40_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNN",
                           "C57_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
                           "C63_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"})
    EXPECT_EQ(listedvalue(ls, name), text) << name;
  EXPECT_EQ(listedvalue(ls, "I20_LONG_NAME_NNNNNN"), "20");
  EXPECT_EQ(listedvalue(ls, "I56_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"), "56");
  EXPECT_EQ(listedvalue(ls, "I57_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"), "57");
  EXPECT_EQ(listedvalue(ls, "I63_LONG_NAME_NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"), "63");
  EXPECT_EQ(countin(r.out, "'+"), 9u) << r.out;
}

// A value past the longest worked out is unknown; a shorter one is kept with its blanks.
TEST(Robustness, HugeLengthValues)
{
  runresult r = runquarn({"-Xen", fixture("robustness/huge_chars.f90")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> ls = lines(r.out);
  EXPECT_EQ(listedvalue(ls, "BIG"), "");
  EXPECT_EQ(listedvalue(ls, "VAST"), "");
  EXPECT_EQ(listedvalue(ls, "TWICE"), "");
  EXPECT_EQ(listedvalue(ls, "BOTH"), "'z" + std::string(999, ' ') + "w'");
  EXPECT_EQ(listedvalue(ls, "SMALL"), "'z" + std::string(999, ' ') + "'");
}

// The storage cells of the last member of a 2 GiB COMMON block end at the largest 32-bit offset.
TEST(Robustness, CommonCells)
{
  for (const char *sw : {"-Xen", "-x"}) {
    runresult r = runquarn({sw, fixture("robustness/common_2g.f90")});
    EXPECT_EQ(r.status, 0) << sw << r.out << r.err;
    expectparts(r, "bytes 2147483640-2147483647 of common /TWO_GIB/", nullptr, sw, true);
  }
}

// Types that hold each other are merged with the numbers of each other's records, so a listing
// names both, and copies of one layout share their records while a different layout is reported.
TEST(Robustness, MutualTypesMerged)
{
  runresult r = runquarn({"-Xen", fixture("robustness/mutual_path.f90")});
  expectparts(r, "LEFT : size = 8 bytes|R : structure/RIGHT/ : pointer|L (:) : structure/LEFT/ : allocatable",
              "structure/\?\?\?/", "mutual path", true);
  EXPECT_EQ(countin(r.out, "LEFT : size"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "RIGHT : size"), 1u) << r.out;
  r = runquarn({"-g", "-Xen", fixture("robustness/mutual_global.f90")});
  EXPECT_EQ(r.status, 3) << r.out;
  expectparts(r, "call odd(a)", "call take(a)|structure/\?\?\?/", "mutual global");
  EXPECT_EQ(countin(r.out, "#249-"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "L : structure/LEFT/ : pointer"), 2u) << r.out;
}

// The free and the tabular listing alike print a value up to a NUL character it holds.
TEST(Robustness, NulValueListed)
{
  for (const char *sw : {"-Xen", "-Xen,tab"}) {
    runresult r = runquarn({sw, fixture("robustness/nul_value.f90")});
    EXPECT_EQ(r.status, 0) << sw << r.out << r.err;
    EXPECT_EQ(r.out.find('\0'), std::string::npos) << sw;
    EXPECT_NE(r.out.find("'a\n"), std::string::npos) << sw << r.out;
  }
}
