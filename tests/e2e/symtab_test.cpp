// The symbol-table listing of -X over whole runs: free and tabular forms, the legend, selection
// rules in both orders and the debugging dump.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the program once per table row on one common-block fixture and compares the listing with
// fragments that must appear and fragments that must not. The rows differ only in their switches,
// so a changed result comes from the selection or layout those ask for.
struct Case {
  const char *name;
  const char *opts;
  // A fragment cannot itself contain '|'; line breaks inside one are part of what is matched.
  const char *expect; // fragments, separated by '|'
  // Split at '|' too, as in "LEGEND|DEBUGGING"; empty when a row rules nothing out.
  const char *absent;
};

// Order matters in the only-used and no-dummy rows: with no-dummy last X must be missing, with
// only-used last X must be listed.
const Case cases[] = {
  {"free form", "-X en",
   "******** SYMBOL TABLE ********\n|\n*** Program:\n\nMAIN : defined at line 2 to 9 of |\n*** Common blocks:\n\n"
   "BLK : size = 12 bytes : Members- A, B, C\n|C : real*4 : bytes 8-11 of common /BLK/\n",
   "LEGEND|DEBUGGING"},
  {"tabular", "-X tabular",
   "\nName         Size     Members                                       Consistency     References\n"
   "-----------------------------------------------------------------------------------------------------------------------------------\n"
   "BLK          12       A  B  C |C            real*4                     bytes 8-11 of |------ LEGEND ------",
   "*** Subroutines:"},
  {"legend", "-X legend", "\n                 ------------------ LEGEND ------------------\n|                  S - set", ""},
  {"only used, no dummy", "-X only-used,no-dummy", "\nC : real*4 : bytes 8-11 of common /BLK/\n", "\nX : real*4"},
  {"no dummy, only used", "-X no-dummy,only-used", "\nX : real*4 : local\n", ""},
  {"dump", "-X en -Z dump_xref", "******** DEBUGGING XREF DUMP ********\n|name:BLK\nsc:4\n", "SYMBOL TABLE"},
};

TEST(SymbolTable, Cases)
{
  for (const Case &c : cases) {
    // One string holds several arguments, so it is split before -g and the fixture are appended.
    std::vector<std::string> args = splitwords(c.opts);
    args.push_back("-g");
    args.push_back(fixture("listing/common.f90"));
    runresult r = runquarn(args);
    expectparts(r, c.expect, c.absent, c.name);
  }
}

} // namespace
