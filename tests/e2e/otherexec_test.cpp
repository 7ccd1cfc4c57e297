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

TEST(OtherExec, StopPauseAndReturnCodes)
{
  // The conditional note on a long code needs a source dialect and a standard target. Without the
  // Fortran 2003 rules a code must be a constant written as digits or a CHARACTER constant.
  runresult r = runquarn({"-9", "-u", "-w", "-V", "ultrix", "-P", "ansi77", fixture("otherexec/stops.f90")});
  for (const char *f : {"line 8:\nSyntax ERROR #565-", "line 10:\nSyntax ERROR #180-", "line 12:\nPort   WARNING #925-",
                        "line 14:\nPort   WARNING #605-"})
    EXPECT_NE(r.out.find(f), std::string::npos) << f << "\n" << r.out;
  EXPECT_EQ(countin(r.out, "#565-") + countin(r.out, "#180-"), 2u) << r.out;
  EXPECT_EQ(r.out.find("#124-"), std::string::npos) << r.out;
  // Under them (the default) a code is any INTEGER or CHARACTER expression.
  runresult later = runquarn({"-u", "-w", fixture("otherexec/stops.f90")});
  EXPECT_EQ(countin(later.out, "#565-") + countin(later.out, "#180-"), 0u) << later.out;
  runresult f77 = runquarn({"-7", "-w", fixture("otherexec/stops.f90")});
  EXPECT_EQ(countin(f77.out, "#605-"), 0u) << f77.out;
}

TEST(OtherExec, BufferMarksItsStartItem)
{
  runresult r = runquarn({"-u", "-f", fixture("otherexec/buffer.f")});
  EXPECT_NE(r.out.find("#128- The variable B is declared but never used."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("variable A "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Variable A "), std::string::npos) << r.out;
}
