// Actual arguments against the dummies of procedures in other files, with global checking: each
// faulty call of a fixture raises its message once, and its correct twin in the same file nothing.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *opts;   // options besides -g -w -f
  const char *files;  // fixtures under argcheck/
  const char *counts; // "N:k": message N raised k times
  const char *expect; // fragments that must appear, separated by '|'
};

const Case cases[] = {
  {"kinds and types", "", "callees.f90 kinds.f90",
   "250:1 258:1 251:1 257:1 254:1 252:1 253:1 55:2 736:2 751:1 59:1 63:1 752:1 56:1 57:1 900:0 901:0",
   "Argument is SCALAR but the dummy argument is a SUBPROGRAM.|Argument of kind 8 for a dummy argument of kind 4."
   "|Array of rank 2 passed for an array dummy argument of rank 1."},
  {"integer sizes where the dialect tells", "-V sun", "callees.f90 kinds.f90", "900:1 901:1",
   "Argument (I*8) and dummy argument (I*4) of different sizes."},
  {"sizes and lengths", "", "callees.f90 sizes.f90",
   "287:1 279:1 253:1 753:1 754:1 281:2 280:1 282:1 752:0",
   "Array (R*4) is smaller than the dummy argument (R*4) by 20 bytes."
   "|Array (R*4) is larger than the dummy argument (R*4) by 40 bytes."
   "|Argument (CHAR*2) is shorter than the dummy argument (CHAR*4)."},
  {"structures", "", "structures.f90 structs.f90", "256:1 249:2 255:1 274:1 272:1 273:1 279:1 248:2",
   "structs.f90:INNER line 41:|structs.f90:INNER line 43:"},
  {"line naming a procedure using IMPORT", "", "relaxed.f90", "254:1", "relaxed.f90:RELAXED line 18:"},
  {"derived-type arrays for an ELEMENTAL function", "", "elemental.f90", "254:1", "elemental.f90:ELEMENTAL line 29:"},
  {"HPF mappings", "-M hpf", "hpfmap.f90", "597:1 596:0", "hpfmap.f90:HPFMAP line 7:"},
};

TEST(ArgCheck, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-g", "-w", "-f"};
    for (const std::string &o : splitwords(c.opts)) args.push_back(o);
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("argcheck/" + f));
    runresult r = runquarn(args);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    expectcounts(r.out, c.counts, c.name);
    std::string flat;
    for (char ch : r.out)
      if (!(ch == ' ' || ch == '\n') || (!flat.empty() && flat.back() != ' ')) flat += ch == '\n' ? ' ' : ch;
    for (const std::string &e : splitlist(c.expect)) {
      if (e.empty()) continue;
      EXPECT_NE(flat.find(e), std::string::npos) << c.name << ": " << e << "\n" << r.out;
    }
  }
}

} // namespace
