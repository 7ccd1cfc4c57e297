// Declarations and scoping in valid programs that compilers accept: what a name or a type is
// where it is declared, imported or inherited, each beside the invalid form that is still reported.
#include "run.h"

#include <gtest/gtest.h>

// Each row carries its own switches, unlike fixturecase, whose runs all use the same set. That
// lets one fixture be run both with and without -g.
struct ScopeCase {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/scoping/
  const char *counts;  // "N:k ..." message N raised k times (0: not at all)
  // True demands a status below 3 and no "ERROR #" in the report; false demands a status of
  // exactly 3.
  bool valid;          // a valid program: no ERROR at all
};

static const ScopeCase scopecases[] = {
  {"names that begin with PARAMETER", "-g -u -w -f", "keyword_prefixed.f90", "28:0 126:0", true},
  {"interface bodies start with the default rules", "-g -u -w -f", "iface_implicit.f90", "136:0 878:0", true},
  {"an interface body's own IMPLICIT NONE", "-g -u -w -f", "iface_implicit_none.f90", "136:2", false},
  {"dummy procedures of PURE procedures", "-g -u -w -f", "pure_dummy_proc.f90", "805:0 806:0", true},
  {"a PURE function's data dummy without INTENT", "-g -u -w -f", "pure_dummy_nointent.f90", "805:1", false},
  {"INTENT dummies with default initialisation and pointer components", "-g -u -w -f", "intent_components.f90",
   "739:0 740:0", true},
  {"INTENT dummies still defined or never defined", "-g -u -w -f", "intent_components_bad.f90", "739:2 740:1", false},
  {"a type named by PUBLIC before its definition, referenced ahead", "-g -u -w -f", "fwd_access.f90", "643:0 147:0", true},
  {"a type named by PUBLIC and a component but never defined", "-g -u -w -f", "fwd_access_bad.f90", "853:1 643:0", false},
  {"a type and a generic of one name, one of them public", "-g -u -w -f", "use_type_generic.f90", "661:0", true},
  {"a type and a generic of one name, both private", "-g -u -w -f", "use_type_generic_bad.f90", "661:1", false},
  {"dummies passed on by keyword", "-g -u -w -f", "intent_keywords.f90", "739:0 59:0", true},
  {"an INTENT(IN) dummy given by keyword to an INTENT(OUT) one", "-g -u -w -f", "intent_keywords_bad.f90", "739:1", false},
  {"one derived type under two names and along two USE paths", "-g -u -w -f", "type_identity.f90", "538:0", true},
  {"one derived type under two names, without -g", "-u -w -f", "type_identity.f90", "873:0", true},
  {"two types of one layout from two modules", "-g -u -w -f", "type_identity_bad.f90", "538:1", false},
  {"ONLY lists: own name beside a local name, a namelist group", "-g -u -w -f", "use_only_names.f90",
   "136:0 661:0", true},
  {"a rename hides the own name; ONLY naming what the module lacks", "-g -u -w -f", "use_only_names_bad.f90",
   "136:1 661:1", false},
  {"FUNCTION prefix types with RESULT and from the function's own scope", "-g -u -w -f", "prefix_result.f90",
   "161:0 538:0 853:0 882:0", true},
  {"FUNCTION prefix types, without -g", "-u -w -f", "prefix_result.f90", "161:0 873:0 853:0 882:0", true},
  {"a result typed twice; a prefix type never defined", "-g -u -w -f", "prefix_result_bad.f90", "14:1 853:1", false},
  {"types a unit with USE statements names from modules, hosts and further on", "-g -u -w -f", "use_types.f90",
   "853:0 276:0", true},
  {"types renamed away, left out of ONLY, defined nowhere; a module not in the run", "-g -u -w -f",
   "use_types_bad.f90", "853:3 731:1", false},
  {"typed array constructors in assignments", "-g -u -w -f", "typed_ac.f90", "28:0 20:0", true},
  {"a statement with a typed array constructor is analysed", "-g -u -w -f", "typed_ac_bad.f90", "28:0 136:1", false},
  {"the host function's result in a contained procedure", "-g -u -w -f", "host_result.f90", "40:0", true},
  {"the host function's result, without -g", "-u -w -f", "host_result.f90", "40:0", true},
  {"a host subroutine's name as a variable", "-g -u -w -f", "host_result_bad.f90", "40:1", false},
  {"ENTRY dummies declared before the ENTRY", "-g -u -w -f", "entry_dummies.f90", "632:0", true},
  {"INTENT for a name no ENTRY makes a dummy", "-g -u -w -f", "entry_dummies_bad.f90", "632:1", false},
};

// The checks are all EXPECT, so a failing row is reported under its name and the rows after it
// still run.
TEST(Scoping, Cases)
{
  for (const ScopeCase &c : scopecases) {
    // The program is started without a shell, so the switches must be separate arguments: "-g -u
    // -w -f" becomes four words, and the fixture follows as the fifth.
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("scoping/") + c.fixture));
    runresult r = runquarn(words);
    // An internal error is looked for on both output streams, while the message counts below use
    // standard output alone.
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    // Only the numbers listed in the row are counted. Other messages pass unnoticed here, which is
    // why valid programs get the wider check below.
    expectcounts(r.out, c.counts, c.name);
    if (c.valid) {
      // This catches an ERROR of any number, including those the row does not list.
      EXPECT_EQ(r.out.find("ERROR #"), std::string::npos) << c.name << "\n" << r.out;
      EXPECT_LT(r.status, 3) << c.name << "\n" << r.out;
    } else {
      // The exact value fails a run that missed the fault and ended below 3, as well as one that
      // was killed (-1) or never started (127).
      EXPECT_EQ(r.status, 3) << c.name << "\n" << r.out;
    }
  }
}
