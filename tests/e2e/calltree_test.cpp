// The call tree of -T over whole runs: the trees of the programs and of uncalled routines, undefined
// callees, trimming, the layout of a tree too wide for the page, and an empty tree.
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr long TREELINES = 100000; // lines drawn before repeated subtrees are numbered

struct Case {
  const char *name;
  const char *opts;
  const char *file;   // fixture under calltree/
  const char *expect;
};

const Case cases[] = {
  {"program alone",   "-T en",        "lone.f",      "This is a primary tree starting at the program 'MAIN'\n\nMAIN\n\n"},
  {"block data only", "-T en",        "blockdata.f", "\n     Tree is empty.\n"},
  {"calls",           "-T en",        "calls.f90",
   "program 'MAIN'\n\nMAIN-+-SUBA-+-*SUBA* \n     |      |\n     |      +-SUBC--(MISSING)\n     |\n"
   "     +-SUBB--SUBC--(MISSING)\n     |\n     +-[INNER]\n"},
  {"uncalled",        "-T en",        "calls.f90",   "This is a detached tree starting at the subprogram 'LONE'\n\nLONE\n"},
  {"trimmed",         "-T trim",      "calls.f90",   "+-SUBC (2)--(MISSING)\n     |\n     +-SUBB--SUBC see 2\n"},
  {"no undefined",    "-T noundef",   "calls.f90",   "MAIN-+-SUBA-+-*SUBA* \n     |      |\n     |      +-SUBC\n"},
  {"wide",            "-T en -W 79",  "wide.f90",    "MAIN--A_ROUTINE_WITH_A_LONG_NAME--ANOTHER_ROUTINE_WITH_LONG_NAME\n"},
  {"skinny",          "-T en -W 40",  "wide.f90",
   "\nMAIN\n |\n +-A_ROUTINE_WITH_A_LONG_NAME\n    |\n    +-ANOTHER_ROUTINE_WITH_LONG_NAME\n"},
};

TEST(CallTree, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.opts);
    args.push_back(fixture("calltree/" + std::string(c.file)));
    runresult r = runquarn(args);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.name << "\n" << r.out;
  }
}

// Thirty levels of two routines, each calling both of the next level: 2^29 paths from the program.
TEST(CallTree, ExponentialPathsPrintInSeconds)
{
  std::string src = "      PROGRAM MAIN\n      CALL R0A\n      CALL R0B\n      END\n";
  for (int l = 0; l < 30; l++)
    for (char c : {'A', 'B'}) {
      src += "      SUBROUTINE R" + std::to_string(l) + c + "\n";
      if (l + 1 < 30)
        for (char d : {'A', 'B'}) src += "      CALL R" + std::to_string(l + 1) + d + "\n";
      src += "      END\n";
    }
  std::string dir = tempdir();
  writefile(dir + "/paths.f", src);
  auto start = std::chrono::steady_clock::now();
  runresult r = runquarn({"-T", "en", dir + "/paths.f"});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(seconds, 60.0);
  EXPECT_NE(r.out.find("This is a primary tree starting at the program 'MAIN'\n\nMAIN"), std::string::npos);
  EXPECT_NE(r.out.find("     (tree too large: repeated subtrees are numbered)\n"), std::string::npos);
  EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 3 * TREELINES);
}

} // namespace
