// Parameterised derived types and defined input/output through the real program: type parameter
// headings with their KIND and LEN declarations, components sized and kinded by them, declarations
// with parameter values, constructors and inquiries; READ and WRITE generic blocks and bindings,
// whose procedures the I/O statements call. Each valid form beside its faulty neighbour, which
// keeps its message.
#include "run.h"

#include <gtest/gtest.h>

struct TypeParamCase {
  const char *name;
  const char *fixture; // under tests/fixtures/typeparams/
  const char *counts;  // "N:k ...": message N raised k times (0: not at all)
  int status;          // -1: below 3 (no ERROR)
};

static const TypeParamCase typeparamcases[] = {
  {"type parameters, their components, values and inquiries", "params.f90", "20:0 607:0 136:0 170:0 7:0 6:0 147:0 24:0", -1},
  {"constructors with parameter values", "paramcons.f90", "7:0 17:0 733:0 147:0 538:0", -1},
  {"faults beside type parameters", "params_bad.f90", "633:1 136:2 170:2 284:1 7:2 607:0 20:0", 3},
  {"defined input/output generics, bindings and DT edits", "dtio.f90", "20:0 24:0 132:0 131:0 22:0 643:0", -1},
  {"malformed defined input/output specifications", "dtio_bad.f90", "24:2 136:1 20:0", 3},
  {"an external specific of a defined output generic", "dtio_external.f90", "132:0 20:0 833:0", -1},
};

TEST(TypeParams, Cases)
{
  for (const TypeParamCase &c : typeparamcases) {
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(std::string("typeparams/") + c.fixture)});
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    else EXPECT_LT(r.status, 3) << c.name << "\n" << r.out; // no ERROR
  }
}
