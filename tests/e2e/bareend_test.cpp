// A plain END closing a contained, module or separate module procedure: accepted under the
// default rules, reported under the Fortran 90/95 rules (-9, and -a, which turns them on), and
// the faults beside it (a host left open, a name after END that is not the unit's) reported under
// both.
#include "run.h"

#include <gtest/gtest.h>

struct Case {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/bareend/
  const char *counts;  // "N:k": message N raised k times
  const char *expect;  // fragments of the report, separated by '|'; empty for none
  int status;
};

static const Case cases[] = {
  {"default rules",       "-g -u -w -f", "contained.f90", "709:0 710:0", "", 0},
  // Each message stands at the END of the procedure it closes, not at its host's.
  {"Fortran 90/95 rules", "-9", "contained.f90", "709:3 710:3",
   "contained.f90:AREA line 11|contained.f90:SCALE line 16|contained.f90:SHOW line 33|"
   "contained.f90:HALF line 36|contained.f90:DBL line 47|contained.f90:TOP line 58", 3},
  {"ANSI Fortran 90",     "-a", "contained.f90", "709:3 710:3", "", 3},
  // The END of a module subroutine with procedures of its own is judged as the subroutine's.
  {"host procedure",      "-g -u -w -f", "hostproc.f90", "709:0 710:0", "", 0},
  {"host procedure, -9",  "-9", "hostproc.f90", "709:1 710:2",
   "BUMP line 12:\nSyntax ERROR #710|NEXT line 16:\nSyntax ERROR #709|ADVANCE line 17:\nSyntax ERROR #710", 3},
  {"host left open",      "", "hostopen.f90", "117:1 710:0", "", 3},
  {"host left open, -9",  "-9", "hostopen.f90", "117:1 710:1", "", 3},
  {"host's name after END", "", "wrongname.f90", "610:1 710:0 20:0", "wrongname.f90:NEXT line 9", 3},
  {"host's name after END, -9", "-9", "wrongname.f90", "610:0 710:1 20:0", "wrongname.f90:NEXT line 9", 3},
  // A plain END closes each separate module procedure body, so the main program after them is a
  // unit of its own and no END is missing.
  {"separate module procedures", "-u -f", "modproc.f90", "28:0 66:0 117:0 610:0 709:0 710:0", "", 0},
};

TEST(BareEnd, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("bareend/") + c.fixture));
    runresult r = runquarn(words);
    expectcounts(r.out, c.counts, c.name);
    expectparts(r, c.expect, "", c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
  }
}
