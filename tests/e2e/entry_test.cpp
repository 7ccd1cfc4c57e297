// Function results and entry points in valid programs: the type and length of a FUNCTION or an
// ENTRY as its prefix, its RESULT variable or its own USE statements give them, each beside the
// invalid form that is still reported.
#include "run.h"

#include <gtest/gtest.h>

struct EntryCase {
  const char *name;
  const char *fixture; // under tests/fixtures/entry/, run with -g -u -w -f
  const char *counts;  // "N:k ..." message N raised k times (0: not at all)
  bool valid;          // a valid program: no ERROR at all
};

static const EntryCase entrycases[] = {
  {"CHARACTER prefix lengths from the function's own USE", "prefix_len.f90", "125:0 576:0", true},
  {"a prefix length that differs from the interface body's", "prefix_len_bad.f90", "576:1", false},
  {"CHARACTER prefix lengths given by dummy arguments", "prefix_len_dummy.f90", "124:1 105:0 576:0", true},
  {"file-level TYPE(name) prefixes from the function's own scope", "prefix_type.f90", "106:0 575:0 853:0", true},
  {"a prefix type never defined; a function of a USEd type never set", "prefix_type_bad.f90", "853:1 106:1", false},
  {"module procedures of INTERFACE blocks typed by their own declarations", "modproc_type.f90", "125:0 276:0", true},
  {"a module procedure typed by the implicit rules", "modproc_implicit.f90", "125:1 276:2", true},
  {"functions and entries typed through RESULT variables", "entry_result.f90", "125:0 575:0 743:0", true},
  {"an entry's implicitly typed result against its interface body", "entry_result_bad.f90", "125:1 575:1", false},
  {"module entries an operator names before their ENTRY, typed after it", "modentry_generic.f90", "22:0 136:0 244:0 872:0", true},
  {"an entry named like a module variable", "modentry_generic_bad.f90", "22:1", false},
  {"named generics whose specifics are a module function and its entry", "modentry_named.f90", "834:0 191:0 136:0", true},
  {"such a generic referenced with arguments neither takes", "modentry_named_bad.f90", "834:1 191:0", false},
};

TEST(Entry, Cases)
{
  for (const EntryCase &c : entrycases) {
    std::vector<std::string> words = splitwords("-g -u -w -f");
    words.push_back(fixture(std::string("entry/") + c.fixture));
    runresult r = runquarn(words);
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    if (c.valid) {
      EXPECT_EQ(r.out.find("ERROR #"), std::string::npos) << c.name << "\n" << r.out;
      EXPECT_LT(r.status, 3) << c.name << "\n" << r.out;
    } else {
      EXPECT_EQ(r.status, 3) << c.name << "\n" << r.out;
    }
  }
}
