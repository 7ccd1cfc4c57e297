// The Fortran 2003 and 2008 forms inside statements the system knows, through the real program:
// the keywords and the type specification of ALLOCATE and DEALLOCATE, the complex parts and type
// parameter inquiries of intrinsic-type objects, typed array constructors and the reallocation of
// an allocatable array by a whole-array assignment. Each valid form has a neighbour whose faults
// keep their messages.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/forms/.
static const fixturecase formcases[] = {
  {"ALLOCATE keywords in any order", "alloc_keywords.f90", "7:0 8:0 24:0 136:0 663:0 126:0 156:0 154:0 538:0", 0},
  {"ALLOCATE keywords misused", "alloc_keywords_bad.f90", "156:2 154:1 538:1 665:1 663:0 136:0", 3},
  {"ALLOCATE with a type specification", "alloc_typespec.f90", "115:0 136:0 663:0 643:0 538:0 20:0", 0},
  {"ALLOCATE with a wrong type specification", "alloc_typespec_bad.f90", "538:1 643:1 156:1 115:0 136:0", 3},
  {"complex parts and type parameter inquiries", "parts.f90", "5:0 7:0 8:0 20:0 33:0 107:0 147:0 167:0 276:0 136:0", 0},
  {"parts of objects that have none", "parts_bad.f90", "147:2 8:1 20:0 33:0 36:0", 3},
  {"typed array constructors", "typed_ac.f90", "20:0 28:0 161:0 181:0 252:0 449:0 538:0", 0},
  {"typed array constructors of another type", "typed_ac_bad.f90", "252:1 161:1", 3},
  {"type parameter values in declarations", "typeparams.f90", "7:0 33:0 136:0 147:0 663:0 20:0 607:0", 1},
  {"whole-array assignment reallocates", "realloc.f90", "176:0", 0},
  {"bounds kept by sections, scalars and fixed arrays", "realloc_bad.f90", "176:3", 3},
};

TEST(Fortran2003Forms, Cases) { expectfixturecases("forms", formcases, std::size(formcases)); }

// Under the Fortran 90 rules without the 2003 ones an assignment does not reallocate: the bounds
// ALLOCATE gave still hold.
TEST(Fortran2003Forms, NoReallocationUnderFortran95Rules)
{
  runresult r = runquarn({"-9", "-g", "-u", "-w", "-f", fixture("forms/realloc.f90")});
  expectcounts(r.out, "176:3", "realloc under -9");
}
