// The message file as a user meets it: a faulty catalogue stops the run with status 4 before any
// analysis; and the magic-comment helper finds the comments in the sources it is given.
#include "run.h"

#include <gtest/gtest.h>

struct CatCase {
  const char *name;
  const char *catalogue;
  // Fragment looked for in standard error; the two blanks after the message number are part of the
  // text matched.
  const char *expect_err;
};

// Each catalogue holds one kind of fault: "too many items", for instance, gives message I9002
// eleven items, 1 to 11.
static const CatCase catcases[] = {
  {"duplicate",      " 12 SE one\n 12 SE two\n",   "error file message 12  duplicated"},
  {"bad number",     "I9001 *CRAY:1000\n",          "error file message I9001  has a bad message number"},
  {"too many items", "I9002 :1:2:3:4:5:6:7:8:9:10:11\n", "error file message I9002  has too many items"},
  {"bad version",    "I9003 *Cray:5\n",             "error file message I9003  has a bad FORTRAN version name"},
  {"bad operator",   "I9004 =CRAY:5\n",             "error file message I9004  is formatted incorrectly"},
};

TEST(Messages, CatalogueFaultsStopTheRun)
{
  for (const CatCase &c : catcases) {
    // A fresh directory for each case, so that a run sees no catalogue but its own.
    std::string home = tempdir();
    writefile(home + "/quarn.err", c.catalogue);
    // ShippedCatalogueLoads runs this same source and expects a status other than 4, so a 4 here
    // comes from the catalogue.
    writefile(home + "/a.f", "      END\n");
    writehelpers(home);
    runresult r = runquarn({"a.f"}, {"DAVAZARED=" + home}, home);
    EXPECT_EQ(r.status, 4) << c.name;
    EXPECT_NE(r.err.find(c.expect_err), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("quarn (fatal): "), std::string::npos) << c.name;
  }
}

TEST(Messages, ShippedCatalogueLoads)
{
  std::string dir = tempdir();
  writefile(dir + "/a.f", "      END\n");
  runresult r = runquarn({"a.f"}, {}, dir);
  // These words begin every expect_err in catcases, so one search rules out all five faults.
  EXPECT_EQ(r.err.find("error file message"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 4) << r.err;
}

// The helper alone: a list file in, the suppression records out.
TEST(Messages, HelperWritesSuppressionRecords)
{
  std::string dir = tempdir();
  std::string fixed = fixture("messages/magic_fixed.f"), free = fixture("messages/magic_free.f90");
  std::string inc = fixture("messages/magic_inc.h");
  // The INC: line comes first, then one source per line; magic_inc.h is not listed, yet a record
  // for it is expected.
  writefile(dir + "/list", "INC:/lib/cpp -I" + dir + "\n" + fixed + "\n" + free + "\n");
  std::string cmd = "'" + std::string(QUARN_HOME) + "/qvxsm' '" + dir + "/list'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::string mag = readfile(dir + "/list.mag");
  // The first line counts the records that follow: three for fixed, one for inc and three for free
  // make 7.
  std::string expect = "7\n" + fixed + " 6 54\n" + fixed + " 7 103\n" + fixed + " 7 104\n" +
                       inc + " 1 200\n" + free + " 7 55\n" + free + " 8 56\n" + free + " 8 57\n";
  EXPECT_EQ(mag, expect);
}

TEST(Messages, HelperFailsWithoutItsList)
{
  std::string dir = tempdir();
  std::string cmd = "'" + std::string(QUARN_HOME) + "/qvxsm' '" + dir + "/nolist' 2>/dev/null";
  // The redirection in cmd keeps the expected complaint out of the test's own output.
  EXPECT_NE(system(cmd.c_str()), 0);
}
