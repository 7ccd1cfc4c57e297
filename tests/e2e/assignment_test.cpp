// Assignments, CALL and ASSIGN seen from the command line: the type and shape rules of intrinsic
// assignment, derived types with and without global checking, the PURE rules, statement-function
// definitions, and the names CALL accepts or refuses.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

// Message number at a fixture line: each message is headed by "line N:" on the line before it.
static bool atline(const std::string &out, int line, int number)
{
  std::string head = " line " + std::to_string(line) + ":\n";
  std::string tag = "#" + std::to_string(number) + "-";
  for (size_t p = out.find(head); p != std::string::npos; p = out.find(head, p + 1)) {
    size_t from = p + head.size();
    if (out.substr(from, out.find('\n', from) - from).find(tag) != std::string::npos) return true;
  }
  return false;
}

struct At {
  int line;
  int number;
};

static void expectat(const runresult &r, std::initializer_list<At> list, const char *what)
{
  for (const At &a : list)
    EXPECT_TRUE(atline(r.out, a.line, a.number)) << what << ": #" << a.number << " at line " << a.line << "\n" << r.out;
}

TEST(Assignment, TypeAndShapeRules)
{
  runresult r = runquarn({"-w", "-f", fixture("assignment/types.f90")});
  expectat(r, {{9, 878}, {10, 161}, {11, 881}, {12, 276}, {13, 162}, {14, 877}, {15, 452}, {16, 451}, {17, 105}},
           "types");
  EXPECT_FALSE(atline(r.out, 18, 105)) << r.out;
  EXPECT_EQ(countin(r.out, "#105-"), 1u) << r.out;
  for (int line : {19, 20}) EXPECT_EQ(r.out.find(" line " + std::to_string(line) + ":"), std::string::npos) << r.out;
  // The truncation note and the mixed numeric assignment are FYIs.
  runresult quiet = runquarn({"-w", fixture("assignment/types.f90")});
  EXPECT_EQ(countin(quiet.out, "#105-") + countin(quiet.out, "#276-"), 0u) << quiet.out;
}

TEST(Assignment, DerivedTypes)
{
  runresult local = runquarn({"-f", fixture("assignment/derived.f90")});
  expectat(local, {{14, 873}}, "local");
  EXPECT_NE(local.out.find("Missing type declarations were encountered"), std::string::npos) << local.out;
  runresult global = runquarn({"-g", "-f", fixture("assignment/derived.f90")});
  expectat(global, {{14, 538}}, "global");
  EXPECT_EQ(countin(global.out, "#873-"), 0u) << global.out;
  for (const runresult *r : {&local, &global})
    EXPECT_EQ(countin(r->out, "#538-") + countin(r->out, "#873-"), 1u) << r->out;
}

TEST(Assignment, PureRulesAndPlaces)
{
  runresult r = runquarn({"-w", fixture("assignment/pure.f90")});
  expectat(r, {{10, 699}, {17, 809}, {18, 810}, {21, 813}}, "pure");
  EXPECT_NE(r.out.find("dummy argument KI."), std::string::npos) << r.out;
  for (int line : {19, 20, 25}) EXPECT_EQ(r.out.find(" line " + std::to_string(line) + ":"), std::string::npos) << r.out;
}

TEST(Assignment, StatementFunctions)
{
  runresult r = runquarn({"-u", "-w", fixture("assignment/stmtfunc.f")});
  expectat(r, {{6, 37}}, "stmtfunc");
  EXPECT_FALSE(atline(r.out, 5, 186)) << r.out;
  EXPECT_EQ(r.out.find("#126- The variable T"), std::string::npos) << r.out;
}

TEST(Assignment, CallAndAssign)
{
  // The conditional notes on CALL need a source dialect of their own.
  runresult r = runquarn({"-u", "-w", "-Vultrix", fixture("assignment/calls.f")});
  expectat(r, {{9, 22}, {10, 930}, {11, 962}, {12, 605}, {12, 187}}, "calls");
  EXPECT_NE(r.out.find("#124- Dummy argument X is never used."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#193- Variable R is set to a label"), std::string::npos) << r.out;
  runresult f77 = runquarn({"-7", "-w", fixture("assignment/calls.f")});
  EXPECT_EQ(countin(f77.out, "#605-"), 0u) << f77.out;
}
