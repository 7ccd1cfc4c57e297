// Function references that are valid Fortran get no error, whatever their results' shapes and
// however the functions are known (internal, module, interface body, elemental, generic), and so
// do the I/O and character forms that compilers accept, while the look-alike faults beside them
// keep theirs: each fixture's errors are compared, by source line, with the set it must raise
// under global checking and without it.
#include "run.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <iterator>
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
  const char *fixture;          // under tests/fixtures
  std::set<lineerror> global;   // the errors with -g
  std::set<lineerror> local;    // and without it
};

const Case cases[] = {
  // Without -g a host's reference before its CONTAINS cannot know the internal function yet.
  {"array-valued functions", "funcrefs/arrayfunc.f90", {}, {{48, 738}}},
  {"their look-alikes", "funcrefs/arrayfunc_bad.f90", {{15, 176}, {16, 509}, {17, 254}, {38, 40}},
   {{15, 176}, {16, 509}, {38, 40}}},
  {"elemental references", "funcrefs/elemental.f90", {}, {}},
  {"elemental results against dummies", "funcrefs/elemental_bad.f90", {{5, 254}, {6, 257}}, {}},
  {"procedures of interface bodies", "funcrefs/bodyproc.f90", {}, {}},
  {"PRESENT of what is no optional dummy", "funcrefs/bodyproc_bad.f90", {{12, 704}, {13, 704}}, {{12, 704}, {13, 704}}},
  // Without -g the internal function, referenced before the CONTAINS, is not known to be a pointer.
  {"NULL() and pointer results", "funcrefs/pointers.f90", {}, {{19, 666}, {19, 670}}},
  {"what is no pointer", "funcrefs/pointers_bad.f90", {{4, 257}, {5, 666}}, {{5, 666}}},
  {"generic with a specific without arguments", "funcrefs/generic0.f90", {}, {}},
  {"operator body without operands", "funcrefs/generic0_bad.f90", {{4, 258}}, {{4, 258}}},
  {"procedures defined further on", "funcrefs/laterproc.f90", {}, {}},
  {"their calls' faults", "funcrefs/laterproc_bad.f90", {{36, 57}, {80, 59}}, {}},
};

// Message 154 is an interface message, reported with -g only.
const Case ioforms[] = {
  {"I/O and character forms", "iochar/forms.f90", {}, {}},
  {"their faults", "iochar/forms_bad.f90", {{7, 156}, {8, 169}, {9, 3}, {10, 154}, {5, 137}},
   {{7, 156}, {8, 169}, {9, 3}, {5, 137}}},
};

void runcases(const Case *begin, const Case *end)
{
  for (const Case *c = begin; c != end; c++) {
    for (bool global : {true, false}) {
      std::vector<std::string> args = {"-u", "-w", "-f", fixture(c->fixture)};
      if (global) args.insert(args.begin(), "-g");
      runresult r = runquarn(args);
      std::string what = std::string(c->name) + (global ? " (-g)" : "");
      EXPECT_EQ(r.err.find("internal error"), std::string::npos) << what << "\n" << r.err;
      EXPECT_EQ(lineerrors(r.out), global ? c->global : c->local) << what << "\n" << r.out;
    }
  }
}

TEST(FunctionReferences, ErrorsByLine) { runcases(std::begin(cases), std::end(cases)); }

TEST(IoCharacterForms, ErrorsByLine) { runcases(std::begin(ioforms), std::end(ioforms)); }

// The helper source of IEEE_ARITHMETIC declares generics whose specifics take no argument.
TEST(FunctionReferences, IeeeGenericsWithoutArguments)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("funcrefs/ieeeuse.f90")});
  EXPECT_EQ(countin(r.out, "#258-"), 0u) << r.out;
  EXPECT_EQ(r.out.find("ieeea.lsh:"), std::string::npos) << r.out;
}

// A dummy passed on to a generic is used, and set where a specific sets it: its caller's variable
// is set too; one nothing sets beside it is still reported.
TEST(FunctionReferences, DummyPassedToGeneric)
{
  runresult r = runquarn({"-g", "-u", "-w", fixture("funcrefs/genericdummy.f90")});
  expectparts(r, "The variable OTHER is used but never set", "The variable ERR is used|Dummy argument ERR is|ERROR",
              "genericdummy.f90", true);
}

} // namespace
