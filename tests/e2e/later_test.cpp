// Forms of Fortran 2003 and 2008 that valid programs use, each read as those standards define it,
// through the real program: a valid fixture gets none of the messages its form used to get, and
// its faulty neighbour keeps the message of its fault.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/later/.
static const fixturecase latercases[] = {
  {"a pointer dummy of INTENT(IN) given targets", "ptrin.f90", "754:0 136:0", -1},
  {"a pointer dummy given a plain variable, or a target without INTENT(IN)", "ptrin_bad.f90", "754:2", 3},
  {"components of a type's own type, allocatable; defaults by => NULL() left out", "selfcomp.f90", "539:0 733:0", -1},
  {"a component of its own type, plain; a pointer without default left out", "selfcomp_bad.f90", "539:1 733:1", 3},
  {"an initial target and a procedure pointer's => NULL() as component defaults", "ptrdefaults.f90",
   "733:0 126:0", -1},
  {"pointer components without defaults left out; an object of such a type used unset", "ptrdefaults_bad.f90",
   "733:1 126:1", 3},
  {"a dummy passed on through procedure pointers; a variable set and passed nowhere", "ptrpasson.f90", "127:1",
   -1},
  {"abstract interfaces called through a deferred binding and a pointer; an external's body never defined",
   "abstractcalls.f90", "833:1 132:0", -1},
  {"a constructor of structures as an operand of a defined operator", "structcons.f90", "449:0 136:0", -1},
  {"a constructor of structures given to a scalar", "structcons_bad.f90", "452:1 449:0", 3},
  {"a host function's derived-type result in a contained procedure", "hostresult.f90", "33:0 108:0 249:0", -1},
  {"a component the host's result lacks; a binding through it given too much", "hostresult_bad.f90",
   "147:1 57:1 33:0 249:0", 3},
  {"defined operators that only bindings give, in other modules and the program", "boundops.f90", "69:0 72:0 136:0",
   -1},
  {"a binding's operator on an operand of another type; an operator nothing defines", "boundops_bad.f90",
   "72:2 69:0", 3},
  {"a module procedure named like a used module's private specific of a generic", "hostpriv.f90",
   "191:0 131:0 55:0", -1},
  {"a module procedure named like a used module's public one", "hostpriv_bad.f90", "191:1", 3},
  {"module procedures referenced before their definitions, named like another module's private ones",
   "privlater.f90", "59:0 57:0 126:0", -1},
  {"the module's own procedure setting the dummy a constant is passed for", "privlater_bad.f90", "59:1 126:0", 3},
};

// The rows work in pairs, which is why a fixture and its _bad neighbour should be changed
// together: ptrin.f90 wants message 754 absent (754:0) while ptrin_bad.f90 wants it twice (754:2),
// so silencing 754 altogether would satisfy the first row and fail the second. Each _bad row also
// expects status 3, where the other rows hold -1 in that field. The directory name "later" goes
// with the bare file names in the table. std::size takes the row count from the array type at
// compile time, so a new row needs no change here, but latercases has to stay an array, since a
// pointer would not compile.
TEST(LaterForms, Cases) { expectfixturecases("later", latercases, std::size(latercases)); }
