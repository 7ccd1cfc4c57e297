// Global runs over several files: the store takes a routine of 300 dummies whole, and chains of
// pass-on calls and derived types from modules merge without a stop.
#include "run.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char *name;
  const char *files;   // fixtures under global/
  long minrecords;     // records of the store at least
  int status;          // the call of 299 arguments gets its too-few-arguments error
};

const Case cases[] = {
  {"300 dummies",       "call299.f big300.f",          1 + 217, 3},
  {"pass-on chain",     "chain_p.f chain_b.f",         3,       0},
  {"module types",      "types_mod.f90 types_use.f90", 6,       0},
};

TEST(Global, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-g", "-s", "-Z", "tables"};
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("global/" + f));
    runresult r = runquarn(args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_GE(tablefigure(r.out, "GLOSYMS "), c.minrecords) << c.name << "\n" << r.out;
  }
}

// Usage at the callers from what the callees do with their dummies.
struct UsageCase {
  const char *name;
  const char *file;   // fixture under global/
  const char *counts; // "N:k": message N raised k times
  const char *where;  // a fragment that must appear
};

const UsageCase usagecases[] = {
  {"value dummies",                 "value.f90",    "59:1 126:1 127:0", "CALLERS line 18:"},
  {"interface bodies",              "intfbody.f90", "59:1 127:0",       "DECLARED line 19:"},
  {"statement function body",       "stmtfun.f",    "127:0 126:0",      "S"},
  {"module procedure function",     "modproc.f90",  "743:0 744:0",      "Global checking"},
};

TEST(Global, ArgumentUsageAtTheCallers)
{
  for (const UsageCase &c : usagecases) {
    runresult r = runquarn({"-g", "-u", "-w", fixture(std::string("global/") + c.file)});
    expectcounts(r.out, c.counts, c.name);
    EXPECT_NE(r.out.find(c.where), std::string::npos) << c.name << "\n" << r.out;
  }
}

// A constant handed down a chain of 5,000 routines to the one that sets it.
TEST(Global, DeepChainSetsAConstant)
{
  constexpr int DEPTH = 5000;
  std::string src = "      PROGRAM P\n      CALL R0(1)\n      END\n";
  for (int i = 0; i < DEPTH; i++) {
    std::string body = i + 1 < DEPTH ? "      CALL R" + std::to_string(i + 1) + "(X)\n" : "      X = 1\n";
    src += "      SUBROUTINE R" + std::to_string(i) + "(X)\n      INTEGER X\n" + body + "      END\n";
  }
  std::string dir = tempdir();
  writefile(dir + "/deep.f", src);
  runresult r = runquarn({"-g", dir + "/deep.f"});
  expectcounts(r.out, "59:1", "deep chain");
  EXPECT_NE(r.out.find("P line 2:"), std::string::npos) << r.out.substr(0, 2000);
}

} // namespace
