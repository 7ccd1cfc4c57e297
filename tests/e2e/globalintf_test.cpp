// Global checking of whole programs: interface bodies against definitions in another file in
// either file order, routines called and defined nowhere, the count of main programs, COMMON
// members only set or only referenced, and routine names matched on 8 characters under OS/32.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *opts;   // options before the fixtures
  const char *files;  // fixtures under global/ (or a path below the fixtures)
  const char *expect; // fragments of the flattened report, separated by '|'
  const char *absent;
};

const Case cases[] = {
  {"interfaces after definitions", "-g -w -f", "global/intf_defs.f90 global/intf_bodies.f90",
   "#571- The interface body of TWOARGS|has more arguments than its definition"
   "|#570- The interface body of PAIR|has fewer arguments"
   "|#573- Argument K of TYPED is I*4 in the definition|and R*4 in the interface body"
   "|#575- Function RESULT1 is I*4 in its definition|#835- Argument A of INTENTS has another intent"
   "|#129- Functions called but never defined: MISSINGF",
   "#833-|#572-|#574-|#576-|#191-"},
  {"interfaces before definitions", "-g -w -f", "global/intf_bodies.f90 global/intf_defs.f90",
   "#571- The interface body of TWOARGS|#570- The interface body of PAIR|#573- Argument K of TYPED"
   "|#575- Function RESULT1|#835- Argument A of INTENTS",
   "#833-|#191-"},
  {"subroutine defined nowhere", "-g", "calltree/calls.f90", "#130- Subroutines called but never defined: MISSING",
   "#129-"},
  {"three main programs", "-g", "global/dup_main.f global/clean_main.f global/com_main.f global/clean_sub.f global/com_sub.f",
   "#190- The program has 3 main programs.", "#189-"},
  {"common members", "-g -w -f", "global/com_main.f global/com_sub.f",
   "#133- Common members referenced but never set: /F/V|#134- Common members set but never referenced: /F/U"
   "|#135- Common members never used: /F/W", "/F/W /F/|/C/X"},
  {"uncalled functions", "-g -f", "global/uncalled.f90", "#131- Functions defined but never called: C_HELPER IEEE_HELPER|PLAINONE\n",
   "#132-"},
  {"module variables, no listing", "-g -w -f", "global/modvar.f90", "#742-|#743-|#744-", "SYMBOL TABLE|*** Vars/Arrays:"},
  {"OS/32 names", "-V OS32 -X en", "global/os32names.f", "\nLONGNAMESUB : defined at line 6", "LONGNAMEX :"},
};

TEST(GlobalInterfaces, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.opts);
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture(f));
    runresult r = runquarn(args);
    expectparts(r, c.expect, c.absent, c.name, true);
  }
}

} // namespace
