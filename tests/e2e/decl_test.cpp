// Declarations through the real program: type statements, attribute lists and statements,
// declarators, derived-type definitions and kind selectors, each message counted.
#include "run.h"

#include <gtest/gtest.h>

// Runs each fixture under its row's switches and compares how often given messages occur in the
// report, where the construct tests look for their lines. The table drives one loop: switches and
// fixture form the command line, the counts are checked against standard output, and the exit
// status is checked last.
struct DeclCase {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/decl/
  // Messages not listed go unchecked here; an empty string leaves the verdict to the status, as
  // for good.f90.
  const char *counts;  // "N:k ..." message N raised k times (0: not at all)
  // Status 4 is a fatal stop, which no row accepts.
  int status;          // exit status, or -1 when any status but 4 will do
};

// Some fixtures appear twice to show what a switch changes: kinds.f90 raises message 732 three
// times by default but twice under "-V cray", and alloc.f90 raises 633 only under -9.
static const DeclCase declcases[] = {
  {"types given twice and after implicit typing", "-w", "types.f90",
   "14:2 244:1 9:1 33:1 640:1 607:1 22:0 535:0", 3},
  {"attribute lists and statements", "-w", "attrs.f90",
   "608:1 627:2 616:1 618:1 24:1 729:1 621:1 617:1 158:1 632:1 865:1 680:0", 3},
  {"IMPORT outside an interface body", "", "import.f90", "680:1", 3},
  {"IMPORT of a host constant", "-u -w -f", "importhost.f90", "872:1 126:0", -1},
  {"IMPORT of a host type and kind", "-g -u", "importtypes.f90", "136:0 872:0 24:0 38:0 55:0", 0},
  {"IMPORT of a host constant, global", "-g -u", "importhost.f90", "136:1 126:0", 3},
  {"IMPORT in bodies inside a module procedure", "-g -u -w -f", "importnested.f90", "255:0 125:0 136:0", -1},
  {"such a body importing too little", "-g -u -w -f", "importnested_bad.f90", "125:1 255:0", -1},
  {"ALLOCATABLE dummies and results by default", "", "alloc.f90", "633:0 197:0 86:0", 0},
  {"ALLOCATABLE dummies and results under -9", "-9", "alloc.f90", "633:3 197:0", 3},
  {"declarators", "-w", "dims.f90", "537:1 178:0 23:1 623:1 627:1 242:1 11:1 6:0", 3},
  {"derived types", "", "dtypes.f90", "539:1 645:1 642:2 22:0 853:0", 3},
  {"kind selectors on the default target", "", "kinds.f90", "732:3 638:1 284:1 637:1", 3},
  {"kind selectors on the Cray target", "-V cray", "kinds.f90", "732:2 638:1 284:1 637:1", 3},
  {"a type statement after a heading declares", "-w", "funcs.f", "66:0 28:0 14:1 242:1", -1},
  {"valid declarations", "", "good.f90", "", 0},
  {"INTRINSIC lists with and without a double colon", "-u -w -f", "intrlist.f90", "24:0", 0},
  {"INTRINSIC lists after a double colon checked name by name", "", "intrlist_bad.f90", "158:1 24:1", 3},
};

TEST(Decl, Cases)
{
  for (const DeclCase &c : declcases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("decl/") + c.fixture));
    runresult r = runquarn(words);
    // An internal error may show on either stream, so both are searched, while the counts use
    // standard output alone.
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    else EXPECT_NE(r.status, 4) << c.name << "\n" << r.out;
  }
}
