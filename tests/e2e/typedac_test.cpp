// Typed array constructors ([REAL :: ...], (/ CHARACTER(LEN=3) :: /)) through the real program:
// what takes its type from one (an intrinsic result, a comparison operand, an actual argument) has
// the constructor's type, not that of its items, while the untyped neighbours keep their messages.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/typedac/.
static const fixturecase typedcases[] = {
  {"intrinsic results of a typed constructor", "intrresult.f90", "161:0 276:0 292:0 34:0 136:0", 0},
  {"intrinsic results of untyped constructors", "intrresult_bad.f90", "161:1 276:1 292:1", 3},
  {"CHARACTER compared with a typed constructor", "relational.f90", "181:0 76:0", 0},
  {"CHARACTER compared with integers or added to a constructor", "relational_bad.f90", "181:2 76:2", 3},
  {"typed constructor for a REAL array dummy", "argtype.f90", "252:0 55:0", 0},
  {"integer constructor for a REAL array dummy", "argtype_bad.f90", "252:2", 3},
};

TEST(TypedConstructors, Cases) { expectfixturecases("typedac", typedcases, std::size(typedcases)); }
