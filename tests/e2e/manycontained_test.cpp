// A module of twenty thousand contained procedures, made at run time, some giving array values in
// a DATA statement: the procedures share their host's DATA arrays instead of each leaving a fresh
// pair in the local pool, so the run takes time in proportion to the module's size, and the last
// procedure's surplus value is still found.
#include "run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The full check, the defaults, the listings and the paths.
const char *const switchsets[] = {"-g -u -w -f", "", "-Xen -Ten -s -l", "-F on", "-p"};

constexpr double RUNBOUND = 10.0; // seconds a run may take: the sanitizer build on a busy machine
constexpr int NCONTAINED = 20000; // contained procedures of the module
constexpr int DATAEVERY = 1000;   // every so many procedures, and the last, have a DATA statement

// Procedure k is two lines, or five with its DATA statement setting v to k and k + 1; the last
// gives one value too many. Answers the line of the last procedure's DATA statement.
std::string module(int *lastdata)
{
  std::string text = "module m\ncontains\n";
  int line = 2;
  char lines[192];
  for (int k = 0; k < NCONTAINED; k++) {
    bool last = k == NCONTAINED - 1;
    if (k % DATAEVERY == 0 || last) {
      std::snprintf(lines, sizeof lines,
                    "SUBROUTINE S%d\n  integer :: v(2)\n  data v /%d, %d%s/\n  print *, v\nEND SUBROUTINE\n", k, k,
                    k + 1, last ? ", 0" : "");
      *lastdata = line + 3;
      line += 5;
    } else {
      std::snprintf(lines, sizeof lines, "SUBROUTINE S%d\nEND SUBROUTINE\n", k);
      line += 2;
    }
    text += lines;
  }
  return text + "end module m\n";
}

TEST(ManyContained, ModuleOfThousandsOfProceduresEndsInTime)
{
  std::string dir = tempdir();
  int lastdata = 0;
  writefile(dir + "/m.f90", module(&lastdata));
  char where[64];
  std::snprintf(where, sizeof where, "m.f90:S%d line %d:", NCONTAINED - 1, lastdata);
  std::string fullcheck = std::string(where) + "|Syntax ERROR #259- Too many DATA values: 1 left over|"
                          "WARNING #189- The program has no main program.";
  for (const char *set : switchsets) {
    std::vector<std::string> args = splitwords(set);
    args.push_back("m.f90");
    auto t0 = std::chrono::steady_clock::now();
    runresult r = runquarn(args, {}, dir);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::string what = std::string("m.f90 with '") + set + "'";
    std::string all = r.out + r.err;
    for (const char *bad : {"internal error", "runtime error", "Sanitizer"})
      EXPECT_EQ(all.find(bad), std::string::npos) << what << "\n" << all.substr(0, 4000);
    EXPECT_LT(secs, RUNBOUND) << what;
    EXPECT_NE(r.out.find("#259-"), std::string::npos) << what;
    if (std::string(set) == "-g -u -w -f") {
      expectparts(r, fullcheck.c_str(), "", what);
      expectcounts(r.out, "259:1 132:1 189:1", what);
      EXPECT_EQ(r.status, 3) << what;
    }
  }
  std::filesystem::remove_all(dir);
}

} // namespace
