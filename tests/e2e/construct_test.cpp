// WHERE, SELECT CASE, FORALL and INTERFACE blocks through the built program: each fault of a
// fixture at its own line, and valid constructs read without a construct message.
#include "run.h"

#include <gtest/gtest.h>

// Runs the built program once per table row over a fixture and searches the report for text
// fragments, then once more over a deeply nested source it generates itself. A row passes when its
// wanted fragments are all in standard output, its forbidden ones are not, and the exit status
// agrees. Rows share no state, so they can be added or reordered freely.
struct Case {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/construct/
  const char *expect;  // fragments of standard output, separated by '|', or null
  const char *absent;  // fragments that must not appear, separated by '|', or null
  int status;
};

static const Case cases[] = {
  {"valid SELECT CASE", "-w", "select_ok.f90", nullptr, "#", 0},
  {"SELECT CASE faults", "-w", "select_bad.f90",
   "line 14:\nSyntax ERROR #656-|line 18:\nSyntax ERROR #656-|line 22:\nSyntax ERROR #656-|"
   "line 26:\nSyntax ERROR #655-|line 30:\nSyntax ERROR #658-|line 34:\nSyntax ERROR #659-|"
   "line 37:\nSyntax ERROR #657-|line 40:\nSyntax ERROR #658-|line 46:\nSyntax ERROR #707-|"
   "line 50:\nSyntax ERROR #708-",
   "line 16:|line 20:|line 24:|line 38:|line 48:|#715-", 3},
  {"stray CASE and END SELECT", "-w", "select_stray.f90", "line 14:\nSyntax ERROR #653-|line 16:\nSyntax ERROR #654-",
   "line 8:|line 10:", 3},
  {"valid WHERE", "-w", "where_ok.f90", nullptr, "#", 0},
  {"WHERE faults", "-w", "where_bad.f90",
   "line 8:\nSyntax WARNING #879-|line 11:\nSyntax ERROR #80-|line 16:\nSyntax ERROR #707-|"
   "line 18:\nSyntax ERROR #708-|line 21:\nSyntax ERROR #707-|line 28:\nSyntax ERROR #651-|"
   "line 29:\nSyntax ERROR #652-",
   "#767-|#714-", 3},
  {"valid FORALL", "-w -F on", "forall_ok.f90", nullptr, "#|FLOW:", 0},
  {"FORALL faults", "-w", "forall_bad.f90",
   "line 11:\nSyntax WARNING #879-|line 12:\nSyntax ERROR #80-|line 13:\nSyntax ERROR #747-|"
   "line 14:\nSyntax ERROR #87-|line 15:\nSyntax ERROR #646-|line 17:\nSyntax ERROR #768-|"
   "line 19:\nSyntax ERROR #553-|line 22:\nSyntax ERROR #707-|line 25:\nSyntax ERROR #708-",
   "line 16:|line 18:|line 28:|#766-|#551-", 3},
  {"valid INTERFACE blocks", "-w", "intf_ok.f90", nullptr, "#", 0},
  {"sibling module procedure", "-w", "intf_sibling.f90", nullptr, "#", 0},
  {"bodies and MODULE PROCEDURE mixed", "-w", "intf_mix.f90", nullptr, "#", 0},
  {"mixed only under Fortran 2003 rules", "-w -9", "intf_mix.f90", "line 7:\nSyntax ERROR #66-", nullptr, 3},
  {"INTERFACE faults", "-w", "intf_bad.f90",
   "TRI line 9:\nSyntax ERROR #685-|INTFBAD line 15:\nSyntax ERROR #683-|ASS line 21:\nSyntax ERROR #688-|"
   "OPF line 27:\nSyntax ERROR #687-|OPF line 27:\nSyntax ERROR #686-|line 34:\nSyntax ERROR #677-|"
   "BODY line 39:\nSyntax ERROR #66-|line 47:\nSyntax ERROR #796-|line 52:\nSyntax ERROR #20-|"
   "FQ line 57:\nSyntax ERROR #610-|line 62:\nSyntax ERROR #695-|STRAY line 70:\nSyntax ERROR #679-",
   "#690-|#117-|#28-", 3},
};

TEST(Construct, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("construct/") + c.fixture));
    runresult r = runquarn(words);
    // Each fragment is searched from the start of the output, so neither the order of the messages
    // nor a repeated one is noticed.
    for (const std::string &f : splitlist(c.expect))
      EXPECT_NE(r.out.find(f), std::string::npos) << c.name << ": " << f << "\n" << r.out << r.err;
    for (const std::string &f : splitlist(c.absent))
      EXPECT_EQ(r.out.find(f), std::string::npos) << c.name << ": " << f << "\n" << r.out;
    // Valid rows expect no fragment, so a run that stopped early and printed nothing would pass
    // the searches; the status catches it.
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
  }
}

// SELECT CASE constructs nest past a hundred without stopping the run.
TEST(Construct, DeepSelectCase)
{
  std::string dir = tempdir(), src = "subroutine deep(i)\n  integer :: i\n";
  constexpr int depth = 120;
  for (int d = 0; d < depth; d++) src += "  select case (i)\n  case (1)\n";
  // Closes as many constructs as the loop before opened, 120 of each, so the source is valid and
  // must give no message.
  for (int d = 0; d < depth; d++) src += "  end select\n";
  src += "end subroutine deep\n";
  writefile(dir + "/deep.f90", src);
  runresult r = runquarn({"-w", dir + "/deep.f90"});
  EXPECT_EQ(r.out.find("#"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}
