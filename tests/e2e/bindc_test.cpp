// Procedures with binding labels in the global checks (a label, not the Fortran name, makes two
// records one procedure) and the USE statement's double colon without a module nature.
#include "run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct BindCase {
  const char *name;
  const char *fixture;
  const char *counts; // "N:k": message N raised k times
  const char *expect; // '|'-separated parts the report holds, flattened
};

static const BindCase bindcases[] = {
  {"one name, two labels: two procedures", "bindc/twolabels.f90", "191:0", "Subroutines defined but never called: TWIN TWIN"},
  {"one label twice: a duplicate, by name or not", "bindc/samelabel.f90", "191:3",
   "DUP is defined twice|PLAIN is defined twice|SECOND is defined twice"},
  {"a body with a label declares that label's procedure", "bindc/intflabel.f90", "570:0 571:0 833:0 191:0", ""},
  {"a body is compared with the definition of its label", "bindc/intfsame.f90", "570:2",
   "The interface body of BOTH|The interface body of TALLY"},
};

TEST(BindingLabels, GlobalIdentity)
{
  for (const BindCase &c : bindcases) {
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(c.fixture)});
    expectcounts(r.out, c.counts, c.name);
    expectparts(r, c.expect, "", c.name, true);
  }
}

// Across files: a labelled and an unlabelled procedure of one name are two procedures, the same
// label in two files one procedure defined twice.
TEST(BindingLabels, AcrossFiles)
{
  std::string dir = tempdir();
  writefile(dir + "/a.f90", "subroutine s() bind(c, name=\"s_a\")\nend subroutine s\n");
  writefile(dir + "/b.f90", "subroutine s()\nend subroutine s\n");
  runresult r = runquarn({"-g", "a.f90", "b.f90"}, {}, dir);
  expectcounts(r.out, "191:0", "labelled and unlabelled");
  writefile(dir + "/c.f90", "subroutine s() bind(c, name=\"s_a\")\nend subroutine s\n");
  r = runquarn({"-g", "a.f90", "c.f90"}, {}, dir);
  expectcounts(r.out, "191:1", "labelled twice in two files");
}

TEST(UseDoubleColon, WithoutModuleNature)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("bindc/usedcolon.f90")});
  expectcounts(r.out, "609:0 136:0 6:0", "use :: m");
  expectparts(r, "", " ERROR ", "use :: m");
  r = runquarn({"-g", "-u", "-w", "-f", fixture("bindc/usedcolonbad.f90")});
  expectcounts(r.out, "731:1 609:1", "use :: with no module");
}

// IEEE_SELECTED_REAL_KIND gives a constant kind, with and without a collection pass: the kind it
// folds to is the one SELECTED_REAL_KIND gives (the double precision kind for 15 digits).
TEST(IeeeKind, ConstantKindFromTheModuleFunction)
{
  for (const char *opts : {"-u -w -f", "-g -u -w -f"}) {
    std::vector<std::string> args = splitwords(opts);
    args.push_back(fixture("bindc/ieeekind.f90"));
    runresult r = runquarn(args);
    expectcounts(r.out, "284:0 136:0", opts);
    expectparts(r, "Value of type R*4 assigned to a variable of type R*8", " ERROR ", opts, true);
  }
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("bindc/ieeekindbad.f90")});
  expectcounts(r.out, "284:2 136:1", "not constant, or not from the module");
}
