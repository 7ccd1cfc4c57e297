// Submodules and separate module procedures through the real program: interface bodies with the
// MODULE prefix, their bodies as MODULE PROCEDURE and as full headings in a module and in
// submodules that see the module's private entities, the dependency order of their files, the
// attributes PROTECTED and CONTIGUOUS, and the faults beside them, each reported once.
#include "run.h"

#include <gtest/gtest.h>

struct SubmodCase {
  const char *name;
  const char *args;    // switches before the fixtures
  const char *files;   // under tests/fixtures/submodule/, separated by blanks
  const char *counts;  // "N:k ..." message N raised k times (0: not at all)
  const char *expect;  // fragments of the report, separated by '|'; empty for none
  int status;
};

static const SubmodCase cases[] = {
  {"every form of separate module procedure", "-g -u -w -f", "shapes.f90",
   "28:0 20:0 22:0 66:0 136:0 610:0 660:0 680:0 731:0 748:0 805:0 833:0 95:0 131:0 132:0", "", 0},
  {"the same without global checks", "-u -w -f", "shapes.f90", "28:0 20:0 66:0 136:0 610:0 660:0 680:0", "", 0},
  {"a full heading whose dummy differs from its interface body", "-g", "mismatch.f90", "573:1 833:0", "", 3},
  {"a body without interface, a stray END PROCEDURE, a malformed heading", "-g -u", "faults.f90",
   "680:1 66:1 6:1 610:0 190:0 660:0 136:1",
   "faults.f90:ORPHAN line 12|faults.f90:PLAIN line 18|faults.f90:(outside) line 21|MAIN line 37", 3},
  {"a protected variable set through USE", "-g -u", "protect.f90", "8:2 607:0", "protect.f90:MAIN line 21|protect.f90:MAIN line 22", 3},
  // The submodule's file comes first: the dependency order reads the module's before it.
  {"a submodule in a file before its module's", "-g -u", "deep.f90 base.f90", "731:0 136:0 28:0 24:0", "", 0},
  {"separate module procedures called through their interface bodies, one never called", "-g -u -w -f", "called.f90",
   "131:0 132:1", "never called: AUDIT\n", 1},
  {"a submodule's procedures without interfaces seen by the submodule below", "-g -u", "chain.f90", "136:0 129:0 132:0", "", 0},
  {"interface bodies whose dummies' bounds use the module's entities", "-g -u -w -f", "hostbounds.f90",
   "509:0 835:0 254:0 244:0 55:0 744:0", "", 0},
  {"the same called with a scalar for the array and a REAL for the INTEGER", "-g -u", "hostbounds_bad.f90",
   "257:1 55:1 835:0 254:0", "hostbounds_bad.f90:MAIN line 69|hostbounds_bad.f90:MAIN line 71", 3},
  {"a function no ancestor defines", "-g -u", "chain_bad.f90", "136:1 129:1", "Name THRICE has no type declaration", 3},
};

TEST(Submodules, Cases)
{
  for (const SubmodCase &c : cases) {
    std::vector<std::string> words = splitwords(c.args);
    for (const std::string &f : splitwords(c.files)) words.push_back(fixture("submodule/" + f));
    runresult r = runquarn(words);
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    expectparts(r, c.expect, "", c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
  }
}
