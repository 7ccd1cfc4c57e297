// Procedure pointers and PROCEDURE declarations, the specifics of generic blocks named with a
// double colon, and pointer assignments with bounds or an initial target, through the real
// program: the valid forms get no message, their invalid neighbours the messages their faults
// have in the older forms.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/procptr/.
static const fixturecase procptrcases[] = {
  {"specifics after MODULE PROCEDURE :: and PROCEDURE ::, an empty generic LEN elsewhere",
   "genspecs.f90", "24:0 95:0 136:0 127:0 834:0", 0},
  {"a generic specific that is a variable, one named twice, a reference no specific takes", "genspecs_bad.f90",
   "689:1 22:1 834:1 95:0", 3},
  {"procedure pointers declared, associated, called, nullified and inquired", "procptrs.f90",
   "40:0 666:0 670:0 704:0 129:0 131:0 132:0 136:0 55:0", 0},
  {"a call through a pointer with a wrong argument, a subroutine for a function pointer",
   "procptrs_bad.f90", "55:1 95:1 40:0", 3},
  {"pointers typed by an intrinsic type in place of an interface, DOUBLE PRECISION in two words",
   "typed.f90", "136:0 40:0 76:0 95:0 162:0", 0},
  {"a subroutine and a function of another type for such pointers", "typed_bad.f90", "95:1 162:1 136:0", 3},
  {"PROCEDURE(f) of a module procedure: f later in the module, seen typed by a user; f a sibling",
   "later.f90", "136:0 40:0 161:0 55:0", 0},
  {"values of those pointers' type assigned to another type", "later_bad.f90", "161:2 136:0", 3},
  {"lower bounds and remapping in pointer assignments", "remap.f90", "33:0 676:0 7:0 6:0", 0},
  {"lower bounds of a pointer of another rank than its target", "remap_bad.f90", "676:1 33:0", 3},
  {"pointers initialised with targets, also in a component default", "ptrinit.f90", "42:0 670:0 69:0", 0},
  {"an initial target without TARGET", "ptrinit_bad.f90", "670:1 42:0", 3},
  {"procedure-pointer components: PASS, PASS(name) after the positional arguments, NOPASS, "
   "none, passed on as a procedure", "components.f90", "147:0 22:0 136:0 152:0 56:0 250:0 85:0 40:0", 0},
  {"calls through components with a wrong argument type, a subroutine for a function component",
   "components_bad.f90", "55:2 95:1 147:0 22:0", 3},
  {"functions whose results point at a subroutine or a function, of a module and internal ones "
   "referenced before them, as targets and as actual arguments", "ptrresult.f90", "136:0 140:0 95:0 250:0 40:0", 0},
  {"such results given to a pointer of the other class", "ptrresult_bad.f90", "140:1 95:1 136:0", 3},
  {"a module's procedure pointers given targets and called by a user", "useptr.f90", "55:0 136:0 40:0", 0},
  {"calls through them with an argument of another type", "useptr_bad.f90", "55:2", 3},
  {"PROCEDURE(f) before f's interface body, in a module and a program; f an intrinsic; f a body "
   "with RESULT as a target", "laterintf.f90", "136:0 40:0 191:0 95:0 55:0", 0},
  {"calls through such pointers with an argument of another type, a subroutine for one",
   "laterintf_bad.f90", "55:2 95:1 136:0", 3},
  {"targets that the module or the program defines further on", "latertarget.f90", "40:0 136:0 128:0", 0},
  {"a target that no procedure of the module defines", "latertarget_bad.f90", "40:1 136:1", 3},
};

TEST(ProcedurePointers, Cases) { expectfixturecases("procptr", procptrcases, std::size(procptrcases)); }

// Without global checking the same forms are read alike: nothing is taken for an undeclared name.
TEST(ProcedurePointers, LocalOnly)
{
  for (const char *f : {"genspecs.f90", "procptrs.f90", "remap.f90", "ptrinit.f90", "components.f90",
                        "laterintf.f90", "useptr.f90", "latertarget.f90"}) {
    runresult r = runquarn({"-u", "-w", "-f", fixture(std::string("procptr/") + f)});
    expectcounts(r.out, "24:0 33:0 40:0 42:0 666:0 670:0 872:0 136:0", f);
  }
  // A target no procedure defines is told at the END of the module, where the name stops waiting.
  runresult r = runquarn({"-u", "-w", "-f", fixture("procptr/latertarget_bad.f90")});
  expectcounts(r.out, "40:1 872:1 128:0", "latertarget_bad.f90");
  EXPECT_EQ(r.status, 3) << r.out;
}
