// Parameterised derived types and defined input/output through the real program: type parameter
// headings with their KIND and LEN declarations, components sized and kinded by them, declarations
// with parameter values, constructors and inquiries; READ and WRITE generic blocks and bindings,
// whose procedures the I/O statements call. Each valid form beside its faulty neighbour, which
// keeps its message.
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/typeparams/.
static const fixturecase typeparamcases[] = {
  {"type parameters, their components, values and inquiries", "params.f90", "20:0 607:0 136:0 170:0 7:0 6:0 147:0 24:0", -1},
  {"constructors with parameter values", "paramcons.f90", "7:0 17:0 733:0 147:0 538:0", -1},
  {"faults beside type parameters", "params_bad.f90", "633:1 136:2 170:2 284:1 7:2 607:0 20:0", 3},
  {"components kinded by KIND parameters take the declaration's values", "paramkinds.f90", "751:0 736:0 252:0 55:0", 0},
  {"such a component passed for a dummy of another kind", "paramkinds_bad.f90", "751:2 736:2", 3},
  {"an extension's components kinded by its parent's KIND parameters", "parentkinds.f90", "136:0 751:0 736:0 276:0", 0},
  {"such a component for a dummy of another kind, a parent's parameter declared again", "parentkinds_bad.f90",
   "751:1 736:1 633:1 136:0", 3},
  {"defined input/output generics, bindings and DT edits", "dtio.f90", "20:0 24:0 132:0 131:0 22:0 643:0", -1},
  {"malformed defined input/output specifications", "dtio_bad.f90", "24:2 136:1 20:0", 3},
  {"an external specific of a defined output generic", "dtio_external.f90", "132:0 20:0 833:0", -1},
};

TEST(TypeParams, Cases) { expectfixturecases("typeparams", typeparamcases, std::size(typeparamcases)); }
