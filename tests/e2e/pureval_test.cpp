// Forms of Fortran 2003 and 2008 that compilers accept, each beside the neighbouring form that is
// still wrong: dummies passed by value of PURE procedures, named constants whose shape comes
// from their value, and CHARACTER scalars passed to CHARACTER array dummies.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *fixture; // under pureval/
  const char *counts;  // "N:k": message N raised k times
  const char *expect;  // fragments that must appear, separated by '|'
  const char *absent;  // fragments that must not
  int status;
};

const Case cases[] = {
  {"VALUE dummies of PURE and ELEMENTAL procedures", "purevalue.f90", "805:0 806:0 810:0", "", "ERROR", 0},
  {"PURE dummies lacking what the rules ask", "purevaluebad.f90", "805:1 806:1 810:2",
   "NOIN line 8:\nSyntax ERROR #810- A PURE procedure cannot define its dummy argument N."
   "|#805- Dummy argument N of a PURE function must be INTENT(IN)."
   "|READONLY line 15:\nSyntax ERROR #810-|#806- Dummy argument B of a PURE subroutine has no INTENT.",
   "Dummy argument A of", 3},
  {"named constants of implied shape", "impliedshape.f90", "537:0", "", "ERROR", 0},
  {"\"*\" before \",\" elsewhere", "impliedshapebad.f90", "537:4",
   "STARFIRST line 5:\nSyntax ERROR #537-|STARFIRST line 6:\nSyntax ERROR #537-|STARFIRST line 7:\nSyntax ERROR #537-"
   "|STARFIRST line 8:\nSyntax ERROR #537-",
   "", 3},
  {"CHARACTER scalars as character sequences", "charseq.f90", "257:0 251:0", "", "ERROR", 0},
  {"scalars that stand for no array", "charseqbad.f90", "257:2 251:3 754:1",
   "NOSEQ line 7:\nInterface ERROR #257-|NOSEQ line 8:\nInterface ERROR #251-|NOSEQ line 9:\nInterface ERROR #251-"
   "|NOSEQ line 10:\nInterface ERROR #251- Scalar variable (I*4)|NOSEQ line 11:\nInterface ERROR #257-",
   "", 3},
};

} // namespace

TEST(PureValue, Cases)
{
  for (const Case &c : cases) {
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(std::string("pureval/") + c.fixture)});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    expectcounts(r.out, c.counts, c.name);
    expectparts(r, c.expect, c.absent, c.name);
  }
}
