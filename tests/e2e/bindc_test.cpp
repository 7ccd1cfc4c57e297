// Procedures with binding labels in the global checks (a label, not the Fortran name, makes two
// records one procedure) and the USE statement's double colon without a module nature.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

TEST(UseDoubleColon, WithoutModuleNature)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("bindc/usedcolon.f90")});
  expectcounts(r.out, "609:0 136:0 6:0", "use :: m");
  expectparts(r, "", " ERROR ", "use :: m");
  r = runquarn({"-g", "-u", "-w", "-f", fixture("bindc/usedcolonbad.f90")});
  expectcounts(r.out, "731:1 609:1", "use :: with no module");
}
