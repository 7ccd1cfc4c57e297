// The module table's name lookup: every module finds its own record of a name that many modules
// hold, in the name space asked for, also after the chains have been spread over more buckets.
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

locsym *find(const std::string &name, int flags, int space, modentry *e)
{
  return l2L100(name.c_str(), (int)name.size(), flags | LK_NOLENCHK, space, e);
}

locsym *store(const std::string &name, int cls, modentry *e)
{
  locsym *r = find(name, LK_INSERT, namespaceof(cls), e);
  if (r && !r->sclass) r->sclass = cls;
  return r;
}

TEST(Modtbl, EachModuleFindsItsOwnRecordOfASharedName)
{
  if (!modulepool) modulepool = qcreate(0, "module");
  modtbl_reset();
  constexpr int NMODS = 3000; // some 10,000 records: the chains are spread more than once
  std::vector<modentry> mods(NMODS);
  for (int i = 0; i < NMODS; i++) {
    locsym *m = store("M" + std::to_string(i), SC_MODULE, &mods[i]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->owner, m) << i;
    mods[i].modsym = m;
    store("SHARED", SC_VAR, &mods[i]);
    store("OWN" + std::to_string(i), SC_VAR, &mods[i]);
    if (i % 2 == 0) store("SHARED", SC_COM, &mods[i]);
  }
  for (int i = 0; i < NMODS; i++) {
    modentry *e = &mods[i];
    locsym *var = find("SHARED", 0, 0, e);
    ASSERT_NE(var, nullptr) << i;
    EXPECT_EQ(var->owner, e->modsym) << i;
    EXPECT_EQ(var->sclass, SC_VAR) << i;
    EXPECT_EQ(store("SHARED", SC_VAR, e), var) << i; // found again, not made twice
    locsym *com = find("SHARED", 0, SC_COM, e);
    if (i % 2 == 0) {
      ASSERT_NE(com, nullptr) << i;
      EXPECT_EQ(com->owner, e->modsym) << i;
      EXPECT_EQ(com->sclass, SC_COM) << i;
    } else {
      EXPECT_EQ(com, nullptr) << i;
    }
    EXPECT_NE(find("OWN" + std::to_string(i), 0, 0, e), nullptr) << i;
    EXPECT_EQ(find("OWN" + std::to_string((i + 1) % NMODS), 0, 0, e), nullptr) << i;
  }
  EXPECT_EQ(find("SHARED", 0, 0, nullptr), nullptr);
  modtbl_reset();
}

} // namespace
