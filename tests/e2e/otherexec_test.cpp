// Database statements and the OS/32 directive lists seen from the command line: clause errors,
// labels named by clauses and directives, and the marks $SETS and $USES give.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

TEST(OtherExec, DatabaseClauses)
{
  runresult r = runquarn({"-f", "-u", fixture("otherexec/dbstmts.f")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("#479- BOGUS is not a clause of this database statement."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#479- UNIT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 200\n"), std::string::npos) << r.out;
}

TEST(OtherExec, Os32DirectiveLists)
{
  runresult r = runquarn({"-f", "-u", "-w", "-Vos32", fixture("otherexec/dirs.f")});
  EXPECT_NE(r.out.find("#127- Variable A is set but never used."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#127- Variable B is set but never used."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#126- The variable C is used but never set."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Variable B1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 30\n"), std::string::npos) << r.out;
}
