// ALLOCATE, DEALLOCATE, NULLIFY and pointer assignment end to end: the allocation-state messages
// with their block filter, the object and STAT= rules, and the pointer and target checks.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

struct PtrCase {
  const char *name;
  const char *args;
  const char *fixture;
  const char *expect; // '|'-separated fragments, each expected exactly once
  const char *absent; // '|'-separated fragments never expected, or null
};

static const PtrCase ptrcases[] = {
  {"allocation states",  "-O+874",               "pointers/alloc.f90",
   "#874- Array A|#664-|#663-|#665-", "#874- Array B|#159-"},
  {"customer mode 159",  "-O+159 -Z tez4170",   "pointers/alloc.f90",
   "#159- C is deallocated", "#159- A|#159- B"},
  {"pointer association", "-O+676,+745,+812",    "pointers/assoc.f90",
   "PLAIN does not have the POINTER|Z does not have the POINTER|#676- The rank differs from that of the pointer|"
   "#670-|#745- INTENT(IN) dummy argument D|#812-", "#816-|#815-"},
};

TEST(Pointers, Cases)
{
  for (const PtrCase &c : ptrcases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(c.fixture));
    runresult r = runquarn(words);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << r.err;
    for (const std::string &e : splitlist(c.expect)) EXPECT_EQ(countin(r.out, e), 1u) << c.name << ": " << e << "\n" << r.out;
    if (!c.absent) continue;
    for (const std::string &e : splitlist(c.absent)) EXPECT_EQ(countin(r.out, e), 0u) << c.name << ": " << e << "\n" << r.out;
  }
}
