// Function references that are valid Fortran get no error, whatever their results' shapes and
// however the functions are known (internal, module, interface body, elemental, generic), while
// the look-alike faults beside them keep theirs: each fixture's errors are compared, by source
// line, with the set it must raise under global checking and without it.
#include "run.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

using lineerror = std::pair<int, int>; // source line, message number

// The errors of a report with the line each was raised at ("file:UNIT line N:" heads each one).
std::set<lineerror> lineerrors(const std::string &out)
{
  std::set<lineerror> found;
  std::istringstream in(out);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    size_t at = text.rfind(" line ");
    if (at != std::string::npos && !text.empty() && text.back() == ':') {
      std::string digits = text.substr(at + 6, text.size() - at - 7);
      if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) line = std::stoi(digits);
      continue;
    }
    size_t hash = text.find(" ERROR #");
    if (hash == std::string::npos) continue;
    size_t dash = text.find('-', hash);
    if (dash == std::string::npos) continue;
    found.insert({line, std::stoi(text.substr(hash + 8, dash - hash - 8))});
  }
  return found;
}

struct Case {
  const char *name;
  const char *fixture;          // under funcrefs/
  std::set<lineerror> global;   // the errors with -g
  std::set<lineerror> local;    // and without it
};

const Case cases[] = {
  // Without -g a host's reference before its CONTAINS cannot know the internal function yet.
  {"array-valued functions", "arrayfunc.f90", {}, {{48, 738}}},
  {"their look-alikes", "arrayfunc_bad.f90", {{15, 176}, {16, 509}, {17, 254}, {38, 40}},
   {{15, 176}, {16, 509}, {38, 40}}},
  {"elemental references", "elemental.f90", {}, {}},
  {"elemental results against dummies", "elemental_bad.f90", {{5, 254}, {6, 257}}, {}},
  {"procedures of interface bodies", "bodyproc.f90", {}, {}},
  {"PRESENT of what is no optional dummy", "bodyproc_bad.f90", {{12, 704}, {13, 704}}, {{12, 704}, {13, 704}}},
  // Without -g the internal function, referenced before the CONTAINS, is not known to be a pointer.
  {"NULL() and pointer results", "pointers.f90", {}, {{19, 666}, {19, 670}}},
  {"what is no pointer", "pointers_bad.f90", {{4, 257}, {5, 666}}, {{5, 666}}},
  {"generic with a specific without arguments", "generic0.f90", {}, {}},
  {"operator body without operands", "generic0_bad.f90", {{4, 258}}, {{4, 258}}},
};

TEST(FunctionReferences, ErrorsByLine)
{
  for (const Case &c : cases) {
    for (bool global : {true, false}) {
      std::vector<std::string> args = {"-u", "-w", "-f", fixture("funcrefs/" + std::string(c.fixture))};
      if (global) args.insert(args.begin(), "-g");
      runresult r = runquarn(args);
      std::string what = std::string(c.name) + (global ? " (-g)" : "");
      EXPECT_EQ(r.err.find("internal error"), std::string::npos) << what << "\n" << r.err;
      EXPECT_EQ(lineerrors(r.out), global ? c.global : c.local) << what << "\n" << r.out;
    }
  }
}

// The helper source of IEEE_ARITHMETIC declares generics whose specifics take no argument.
TEST(FunctionReferences, IeeeGenericsWithoutArguments)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("funcrefs/ieeeuse.f90")});
  EXPECT_EQ(countin(r.out, "#258-"), 0u) << r.out;
  EXPECT_EQ(r.out.find("ieeea.lsh:"), std::string::npos) << r.out;
}

} // namespace
