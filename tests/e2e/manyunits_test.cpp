// Files of tens of thousands of program units, made at run time: unit names that share their first
// 8 characters fall in one chain of the global store, and a run over such a file still takes time
// in proportion to its units under every common switch set, with the report it always had.
#include "run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Every switch set the fuzzing run rotates through.
const char *const switchsets[] = {"", "-g -u -w -f", "-F on", "-Xen -Ten -s -l", "-V ovms",
                                  "-V cray", "-7 -a", "-M hpf", "-p"};

constexpr double RUNBOUND = 10.0; // seconds a run may take: the sanitizer build on a busy machine

constexpr int NMAINS = 30000;  // bare END lines: a main program each, named Program, Program2, ...
constexpr int NROUTINES = 10000;

// ROUTINES00000 .. ROUTINES09999, one chain of the store, each calling the next and the last
// calling the first, so every one is called; the last but one passes one argument too many.
std::string routines()
{
  std::string text;
  char line[96];
  for (int k = 0; k < NROUTINES; k++) {
    int next = (k + 1) % NROUTINES;
    std::snprintf(line, sizeof line, "      SUBROUTINE ROUTINES%05d\n      CALL ROUTINES%05d%s\n      END\n", k, next,
                  k == NROUTINES - 2 ? "(1.0)" : "");
    text += line;
  }
  return text;
}

struct Input {
  const char *file;
  std::string text;
  const char *fullcheck; // '|'-separated fragments of the report under -g -u -w -f
  const char *counts;    // messages and how often they are raised there (see expectcounts)
  int fullstatus;
};

double timedrun(const std::vector<std::string> &args, const std::string &dir, runresult *r)
{
  auto t0 = std::chrono::steady_clock::now();
  *r = runquarn(args, {}, dir);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(ManyUnits, EachRunEndsInTimeWithItsReport)
{
  std::string mains;
  for (int k = 0; k < NMAINS; k++) mains += "      END\n";
  const Input inputs[] = {
    {"mains.f", mains, "ERROR #190- The program has 30000 main programs.", "190:1", 3},
    {"calls.f", routines(),
     "calls.f:ROUTINES09998 line 29996:|Interface ERROR #57- More actual arguments than dummy arguments.|"
     "WARNING #189- The program has no main program.", "57:1 132:0 189:1", 3},
  };
  std::string dir = tempdir();
  for (const Input &in : inputs) writefile(dir + "/" + in.file, in.text);
  for (const Input &in : inputs)
    for (const char *set : switchsets) {
      std::vector<std::string> args = splitwords(set);
      args.push_back(in.file);
      runresult r;
      double secs = timedrun(args, dir, &r);
      std::string what = std::string(in.file) + " with '" + set + "'";
      std::string all = r.out + r.err;
      for (const char *bad : {"internal error", "runtime error", "Sanitizer"})
        EXPECT_EQ(all.find(bad), std::string::npos) << what << "\n" << all.substr(0, 4000);
      EXPECT_NE(r.status, 4) << what;
      EXPECT_LT(secs, RUNBOUND) << what;
      if (std::string(set) == "-g -u -w -f") {
        expectparts(r, in.fullcheck, "", what);
        expectcounts(r.out, in.counts, what);
        EXPECT_EQ(r.status, in.fullstatus) << what;
      }
    }
  std::filesystem::remove_all(dir);
}

} // namespace
