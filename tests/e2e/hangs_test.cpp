// Inputs that once made a run hang or grow without end: a file that includes itself, a web of
// jumps under the path analysis, a preprocessor that reads a device, waits on a FIFO or writes
// without end. Each run ends soon, under every common switch set, with a message for the fault.
#include "run.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The switch sets a user runs most: the defaults, the full check, the listings, the paths.
static const char *const switchsets[] = {"", "-g -u -w -f", "-Xen -Ten -s -l", "-F on -u -w"};

struct HangCase {
  const char *fixture; // under tests/fixtures/hangs, run in a copy of that folder
  const char *expect;  // fragments of standard output and error together, '|'-separated
  const char *absent;  // fragments that must not appear, '|'-separated; null none
  int status;          // under every switch set
};

static const HangCase hangcases[] = {
  {"selfinc.f90", "include file selfinc.f90 named in line 7 is already being read", "#4-", 3},
  {"incloop.f90", "include file incloop_a.inc named in line 2 is already being read", "#4-", 3},
  {"incagain.f90", "incagain.f90", "already being read", 0},
  // /dev/zero fills the preprocessor's memory bound at once: it ends without output.
  {"devinclude.F90", "Nonzero return code running preprocessor|can't open devinclude.F90 as input", nullptr, 3},
};

static std::string hangfixtures()
{
  std::string dir = tempdir();
  std::string cmd = "cp -R '" + fixture("hangs") + "/.' '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
  return dir;
}

// Runs quarn and answers the wall time in seconds.
static double timedrun(const std::vector<std::string> &args, const std::string &dir, runresult *r)
{
  auto t0 = std::chrono::steady_clock::now();
  *r = runquarn(args, {}, dir);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The report and standard error together, as a user sees them.
static runresult both(const runresult &r)
{
  runresult b = r;
  b.out = r.out + r.err;
  return b;
}

static void expectclean(const runresult &r, const std::string &what)
{
  std::string all = r.out + r.err;
  for (const char *bad : {"internal error", "runtime error", "Sanitizer"})
    EXPECT_EQ(all.find(bad), std::string::npos) << what << "\n" << all;
}

TEST(Hangs, EachEndsSoonWithItsMessage)
{
  std::string dir = hangfixtures();
  for (const HangCase &c : hangcases)
    for (const char *set : switchsets) {
      std::vector<std::string> args = splitwords(set);
      args.push_back(c.fixture);
      runresult r;
      double secs = timedrun(args, dir, &r);
      std::string what = std::string(c.fixture) + " with '" + set + "'";
      expectparts(both(r), c.expect, c.absent ? c.absent : "", what);
      expectclean(r, what);
      EXPECT_EQ(r.status, c.status) << what << "\n" << r.out << r.err;
      EXPECT_LT(secs, 5.0) << what; // the sanitizer build, with room for a busy machine
    }
}

// The web of arithmetic IFs makes the flow graph dense: its reduction stops at the budget, the
// unit's paths are given up with the overflow line, and the next unit is still analysed.
TEST(Hangs, PathAnalysisOfAJumpWebStopsAtItsBudget)
{
  std::string dir = hangfixtures();
  runresult r;
  double secs = timedrun({"-F", "on", "-u", "-w", "ifweb.f"}, dir, &r);
  expectparts(r, "Program IFWEB|INTERNAL OVERFLOW - exceeded FLOWREDUCE max of 200000|Subroutine AFTER|"
                 "ifweb.f:AFTER line 316:|#502-", "", "ifweb.f -F on");
  EXPECT_EQ(countin(r.out, "INTERNAL OVERFLOW"), 1u) << r.out;
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_LT(secs, 5.0);
  for (const char *set : {"", "-g -u -w -f", "-Xen -Ten -s -l"}) {
    std::vector<std::string> args = splitwords(set);
    args.push_back("ifweb.f");
    runresult q;
    secs = timedrun(args, dir, &q);
    expectclean(q, std::string("ifweb.f with '") + set + "'");
    EXPECT_EQ(q.out.find("INTERNAL OVERFLOW"), std::string::npos) << set << "\n" << q.out;
    EXPECT_NE(q.status, 4) << set;
    EXPECT_LT(secs, 5.0) << set;
  }
}

// A preprocessor that waits on a FIFO named by an #include is stopped at its time bound; the
// hand-off fails as for a preprocessor error about a file, and a later pass does not wait again.
TEST(Hangs, PreprocessorWaitingOnAFifoIsStopped)
{
  std::string dir = tempdir();
  ASSERT_EQ(mkfifo((dir + "/wait.inc").c_str(), 0600), 0);
  writefile(dir + "/waits.F90", "program waits\n#include \"wait.inc\"\nend program waits\n");
  runresult r;
  double secs = timedrun({"-g", "waits.F90"}, dir, &r);
  expectparts(both(r), "#1-|(error from cpp) waits.F90: preprocessing stopped, no end within 10 s|"
                 "can't open waits.F90 as input", "", "FIFO include");
  expectclean(r, "FIFO include");
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_GE(secs, 9.5);
  EXPECT_LT(secs, 20.0); // once, not once a pass
}

// Macros that expand tenfold at each level: the output passes its bound within seconds.
TEST(Hangs, PreprocessorOutputIsBounded)
{
  std::string dir = tempdir();
  std::string text = "program grows\n#define W0 ";
  text += std::string(100, 'w') + "\n";
  for (int i = 1; i <= 6; i++) {
    text += "#define W" + std::to_string(i);
    for (int j = 0; j < 10; j++) text += " W" + std::to_string(i - 1);
    text += "\n";
  }
  text += "W6\nW6\nW6\nend program grows\n"; // 300 MB
  writefile(dir + "/grows.F90", text);
  runresult r;
  double secs = timedrun({"grows.F90"}, dir, &r);
  expectparts(both(r), "#1-|(error from cpp) grows.F90: preprocessing stopped, output beyond 256 MiB", "", "output");
  expectclean(r, "output bound");
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_LT(secs, 10.0);
}

// Array constructors nested thousands deep over hundreds of continuation lines, open to the end
// or closed again: the depth limit stops the analysis with its message, and each level looks only
// at its own start for a type specification, so the run does not grow with the square of the text.
TEST(Hangs, DeeplyNestedConstructorsEndSoon)
{
  std::string dir = tempdir();
  for (bool closed : {false, true}) {
    std::string text = "program nest\n  real :: x(1)\n  x = &\n";
    const int lines = closed ? 245 : 490;
    for (int i = 0; i < lines; i++) {
      text += "&";
      for (int j = 0; j < 30; j++) text += "(/";
      text += "&\n";
    }
    text += closed ? "&1.0&\n" : "&1.0\n";
    for (int i = 0; closed && i < lines; i++) {
      text += "&";
      for (int j = 0; j < 30; j++) text += "/)";
      text += i < lines - 1 ? "&\n" : "\n";
    }
    text += "end program nest\n";
    writefile(dir + "/nest.f90", text);
    for (const char *set : switchsets) {
      std::vector<std::string> args = splitwords(set);
      args.push_back("nest.f90");
      runresult r;
      double secs = timedrun(args, dir, &r);
      std::string what = std::string(closed ? "closed" : "open") + " constructors with '" + set + "'";
      expectparts(r, "#166- Expression too complex", "", what);
      expectclean(r, what);
      EXPECT_LT(secs, 3.0) << what;
    }
  }
}

// Thousands of conditional jumps back to one label leave no cheap node to remove: each removal
// searches the whole graph, and that search counts against the reduction's budget. A large unit
// stops at the budget at once; a small one of the same form is still analysed.
TEST(Hangs, PathAnalysisOfManyJumpsToOneLabelStopsAtItsBudget)
{
  std::string dir = tempdir();
  for (int n : {1000, 20000}) {
    std::string text = "      PROGRAM LOOPS\n      INTEGER I\n      I = 0\n";
    for (int k = 1; k <= n; k++) {
      std::string label = std::to_string(k);
      text += std::string(5 - label.size(), ' ') + label + " I = I + 1\n";
      text += "      IF (I .EQ. " + label + ") GO TO 1\n";
    }
    text += "      END\n";
    writefile(dir + "/loops.f", text);
    runresult r;
    double secs = timedrun({"-F", "on", "loops.f"}, dir, &r);
    std::string what = std::to_string(n) + " jumps";
    expectclean(r, what);
    EXPECT_EQ(countin(r.out, "INTERNAL OVERFLOW - exceeded FLOWREDUCE max of 200000"), n > 1000 ? 1u : 0u) << what;
    EXPECT_LT(secs, 5.0) << what;
  }
}

// Thousands of DO loops left open by a unit heading inside them, then thousands of statements
// under their shared label: the node they loop on gets a self-loop each, and each would wrap every
// other edge of the node. That work counts against the budget too, so time and memory stay small.
TEST(Hangs, PathAnalysisOfManySelfLoopsStopsAtItsBudget)
{
  std::string dir = tempdir();
  std::string text = "program p\n  implicit none\n";
  for (int i = 0; i < 8000; i++) text += "do 10 i = 1, 2\n";
  text += "x = 1\n";
  for (int i = 0; i < 500; i++) text += "10 continue\n";
  text += "subroutine inner\nx = 1\nend\n";
  for (int i = 0; i < 8000; i++) text += "10 continue\n";
  text += "end program p\n";
  writefile(dir + "/selfloops.f90", text);
  runresult r;
  double secs = timedrun({"-F", "on", "selfloops.f90"}, dir, &r);
  expectclean(r, "self-loops");
  expectparts(r, "INTERNAL OVERFLOW - exceeded FLOWREDUCE max of 200000|#101-", "", "self-loops");
  EXPECT_LT(secs, 5.0);
}
