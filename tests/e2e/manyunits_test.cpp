// Files of tens of thousands of program units, modules, labels or calls, made at run time: unit
// names that share their first 8 characters fall in one chain of the global store, a USE finds its
// module among thousands, a module's names alike in their first 8 characters and a unit's labels
// are found at once, and a unit's calls are listed without a search per call: a run over such a
// file still takes time in proportion to its size under every common switch set, with the report
// it always had.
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
constexpr int NMODULES = 6000;
constexpr int NMODNAMES = 20000;
constexpr int NLABELS = 50000;
constexpr int NCALLEES = 15000;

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


// Runs quarn on file under the switch set, in time and without a fault; answers what the run was.
static std::string checkedrun(const char *file, const char *set, const std::string &dir, runresult *r)
{
  std::vector<std::string> args = splitwords(set);
  args.push_back(file);
  double secs = timedrun(args, dir, r);
  std::string what = std::string(file) + " with '" + set + "'";
  std::string all = r->out + r->err;
  for (const char *bad : {"internal error", "runtime error", "Sanitizer"})
    EXPECT_EQ(all.find(bad), std::string::npos) << what << "\n" << all.substr(0, 4000);
  EXPECT_NE(r->status, 4) << what;
  EXPECT_LT(secs, RUNBOUND) << what;
  return what;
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
      runresult r;
      std::string what = checkedrun(in.file, set, dir, &r);
      if (std::string(set) == "-g -u -w -f") {
        expectparts(r, in.fullcheck, "", what);
        expectcounts(r.out, in.counts, what);
        EXPECT_EQ(r.status, in.fullstatus) << what;
      }
    }
  std::filesystem::remove_all(dir);
}

// Modules named alike, each with one variable, all used by one program, which also uses a module
// never analysed.
std::string modules()
{
  std::string text;
  char line[96];
  for (int k = 0; k < NMODULES; k++) {
    std::snprintf(line, sizeof line, "module module%05d\n  integer :: modulevar%05d\nend module module%05d\n", k, k, k);
    text += line;
  }
  text += "program usesall\n";
  for (int k = 0; k < NMODULES; k++) {
    std::snprintf(line, sizeof line, "  use module%05d\n", k);
    text += line;
  }
  std::snprintf(line, sizeof line, "  use nosuchmodule\n  modulevar%05d = 1\n  print *, modulevar%05d\n", NMODULES - 1,
                NMODULES - 1);
  return text + line + "end program usesall\n";
}

// One module of many variables alike in their first 8 characters; the program sets the last and
// reads the one before it.
std::string modulenames()
{
  std::string text = "module manynames\n";
  char line[96];
  for (int k = 0; k < NMODNAMES; k++) {
    std::snprintf(line, sizeof line, "  integer :: variable%05d\n", k);
    text += line;
  }
  std::snprintf(line, sizeof line, "  variable%05d = variable%05d + 1\n", NMODNAMES - 1, NMODNAMES - 2);
  return text + "end module manynames\nprogram usesmany\n  use manynames\n" + line + "end program usesmany\n";
}

// Labels 1 .. NLABELS - 1, each branched to but the middle one, and a branch to NLABELS, which no
// statement bears.
std::string labels()
{
  std::string text = "      PROGRAM LABELS\n";
  char line[32];
  for (int k = 1; k < NLABELS; k++) {
    std::snprintf(line, sizeof line, "%5d CONTINUE\n", k);
    text += line;
  }
  for (int k = 1; k <= NLABELS; k++) {
    if (k == NLABELS / 2) continue;
    std::snprintf(line, sizeof line, "      GOTO %d\n", k);
    text += line;
  }
  return text + "      END\n";
}

struct NamesCase {
  const char *file;
  std::string text;
  bool paths;            // also under the path analysis (-F on)
  const char *fullcheck; // '|'-separated fragments of the report under -g -u -w -f
  int fullstatus;
};

TEST(ManyUnits, ManyModulesAndLabelsAreFoundAtOnce)
{
  const NamesCase cases[] = {
    {"modules.f90", modules(), true,
     "Module NOSUCHMODULE is not known here|FYI #744- Module variables never used: MODULE00000:MODULEVAR00000", 3},
    {"names.f90", modulenames(), true,
     "#742- Module variables referenced but never set:|MANYNAMES:VARIABLE19998|"
     "#743- Module variables set but never referenced:|MANYNAMES:VARIABLE19999", 2},
    // The path analysis of a unit of that many branches is bounded by its own budget, not here.
    {"labels.f", labels(), false,
     "#137- Labels referenced but not defined: 50000|#138- Labels defined but not referenced: 25000", 3},
  };
  std::string dir = tempdir();
  for (const NamesCase &c : cases) writefile(dir + "/" + c.file, c.text);
  for (const NamesCase &c : cases)
    for (const char *set : switchsets) {
      if (!c.paths && std::string(set).find("-F") != std::string::npos) continue;
      runresult r;
      std::string what = checkedrun(c.file, set, dir, &r);
      if (std::string(set) == "-g -u -w -f") {
        expectparts(r, c.fullcheck, "", what, true);
        EXPECT_EQ(r.status, c.fullstatus) << what;
      }
    }
  std::filesystem::remove_all(dir);
}

// The call tree and the symbol table's call lists keep their orders: link order, by name, once
// each when condensed.
struct TreeCase {
  const char *args;
  const char *expect; // flattened
};

const TreeCase treecases[] = {
  {"-T en", "MAIN-+-CHARLIE--ALPHA-+-BRAVO | | | +-BRAVO | +-ALPHA-+-BRAVO | | | +-BRAVO | +-BRAVO | "
            "+-ALPHA-+-BRAVO | | | +-BRAVO | +-BRAVO"},
  {"-T condensed -T alphabetical", "MAIN-+-ALPHA--BRAVO | +-BRAVO | +-CHARLIE--ALPHA--BRAVO"},
  {"-T condensed", "MAIN-+-CHARLIE--ALPHA--BRAVO | +-ALPHA--BRAVO | +-BRAVO"},
  {"-s -Xen", "Calls- tree.f:CHARLIE, tree.f:ALPHA, tree.f:BRAVO|Called by- tree.f:MAIN, tree.f:CHARLIE"},
};

TEST(ManyUnits, CallListsKeepTheirOrdersAtAnySize)
{
  std::string dir = tempdir();
  writefile(dir + "/tree.f", readfile(fixture("manyunits/tree.f")));
  for (const TreeCase &c : treecases) {
    std::vector<std::string> args = splitwords(c.args);
    args.push_back("tree.f");
    runresult r = runquarn(args, {}, dir);
    expectparts(r, c.expect, "", c.args, true);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out;
  }
  // One routine calling tens of thousands of others, each twice.
  std::string text = "      SUBROUTINE CALLER\n";
  char line[64];
  for (int pass = 0; pass < 2; pass++)
    for (int k = 0; k < NCALLEES; k++) {
      std::snprintf(line, sizeof line, "      CALL EXTERNAL%05d\n", k);
      text += line;
    }
  writefile(dir + "/callees.f", text + "      END\n");
  for (const char *set : {"-T condensed", "-T en", "-Xen -Ten -s -l", "-s -Xen"}) {
    std::vector<std::string> args = splitwords(set);
    args.push_back("callees.f");
    runresult r;
    double secs = timedrun(args, dir, &r);
    EXPECT_NE(r.out.find("EXTERNAL14999"), std::string::npos) << set;
    EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << set;
    EXPECT_NE(r.status, 4) << set;
    EXPECT_LT(secs, RUNBOUND) << set;
  }
  std::filesystem::remove_all(dir);
}

} // namespace
