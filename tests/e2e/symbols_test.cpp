// The symbol table seen from the command line: unit headings name contained units and their hosts,
// and the pool-consistency walk of -Z qmsane finds nothing on valid units.
#include "run.h"

#include <gtest/gtest.h>

TEST(Symbols, HeadingsNameTheHosts)
{
  for (const char *extra : {"-9", "-Zqmsane"}) {
    runresult r = runquarn({extra, fixture("symbols/hosts.f90")});
    EXPECT_EQ(r.status, 3) << extra << "\n" << r.out << r.err;
    for (const char *expect : {"Subroutine INNER", "<Module subprog of M>", "hosts.f90:INNER line 6:",
                               "Subroutine Q", "<Internal subprog of P>", "hosts.f90:Q line 12:"})
      EXPECT_NE(r.out.find(expect), std::string::npos) << extra << ": " << expect << "\n" << r.out;
  }
}

TEST(Symbols, SaneWalkFindsNothingOnValidUnits)
{
  for (const char *f : {"corpus/sweep_mods.f90", "corpus/sweep_ctrl.f90", "corpus/sweep_spec.f", "symbols/hosts.f90"}) {
    runresult plain = runquarn({"-Z", "test", "-g", fixture(f)});
    runresult sane = runquarn({"-Z", "test", "-Z", "qmsane", "-g", fixture(f)});
    EXPECT_EQ(sane.err.find("internal error"), std::string::npos) << f << "\n" << sane.err;
    EXPECT_EQ(withoutoptions(plain.out), withoutoptions(sane.out)) << f;
    EXPECT_EQ(plain.status, sane.status) << f;
  }
}
