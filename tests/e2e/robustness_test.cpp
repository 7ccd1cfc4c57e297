// Inputs that once crashed, hung or ran away with time and memory: each fixture is analysed under
// the default switches, global checking with every message class, the listings and statistics,
// and the flow analysis, and must end normally, quickly, with the message an invalid one deserves.
#include "run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// The switch sets every fixture goes through.
static const char *const switchsets[] = {
  "",
  "-g -u -w -f",
  "-Xen -Ten -s -l",
  "-F on",
};

constexpr double RUNSECONDS = 10; // far above a normal run, even on the sanitizer build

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
