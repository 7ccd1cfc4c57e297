// The cross-reference sort over a store built here: one run, two runs and six runs with an early
// merge; the records of one entity in emission order; program units before COMMON blocks, derived
// types and their components after the variables.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

struct Xrefsort : ::testing::Test {
  qlist *pool = nullptr;
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
    xrfstats = {};
    pool = qcreate(0, "xref");
    xrefpool = pool;
  }
  void TearDown() override
  {
    if (xrefstream.fp) iclose(xrefstream.fp);
    xrefstream = {};
    qdelete(pool);
    xrefpool = nullptr;
    glolist = nullptr;
    closesymt();
  }

  // A linked record; a STRUCTURE or TYPE with the components given.
  static uint32_t add(const char *name, int cls, std::vector<uint32_t> comps = {})
  {
    symbuf b;
    uint32_t cursor = 0;
    while (lookup(name, b, &cursor, 0)) {}
    symbufinit(b, GLOENTOFF + SYMTREC + 4 * (int64_t)comps.size());
    glosym *g = gsym(b);
    strcpyn(g->namebuf, name, sizeof g->namebuf);
    g->sclass = (uint8_t)cls;
    g->nentries = (uint32_t)comps.size();
    for (size_t k = 0; k < comps.size(); k++) gnums(b)[k] = comps[k];
    linksym(b);
    uint32_t n = (uint32_t)glocount + 1;
    writesymh(n, b);
    return n;
  }

  // A component record, never linked.
  static uint32_t component(const char *name)
  {
    symbuf b;
    symbufinit(b, GLOENTOFF + SYMTREC);
    strcpyn(gsym(b)->namebuf, name, sizeof gsym(b)->namebuf);
    gsym(b)->sclass = SC_VAR;
    gsym(b)->qual = SQ_STRUCTFLD;
    uint32_t n = (uint32_t)glocount + 1;
    writesymh(n, b);
    return n;
  }

  // A reference record whose line tells the order of emission.
  static void ref(uint32_t entity, uint32_t line)
  {
    normxref r{};
    r.line = line;
    r.usage = QB_REF;
    putxref(entity, XK_REF, &r);
  }

  // The lines of an entity's records in the final file.
  static std::vector<uint32_t> lines(uint32_t n)
  {
    symbuf b;
    readsymh(n, b);
    std::vector<uint32_t> out;
    int64_t pos = gsym(b)->xrefoff;
    unsigned char rec[sizeof(normxref)];
    for (uint32_t k = 0; k < gsym(b)->nxref; k++) {
      int kind = xrefread(&pos, rec);
      EXPECT_NE(kind, 0);
      out.push_back(((normxref *)rec)->line);
    }
    return out;
  }

  static uint32_t offset(uint32_t n)
  {
    symbuf b;
    readsymh(n, b);
    return gsym(b)->xrefoff;
  }
};

// Raw records spread over a few entities in turn; every entity gets its own back in order.
TEST_F(Xrefsort, RunsAndMerges)
{
  struct Case { long records; int maxopen; };
  static const Case cases[] = {
    {31250, 0},  // one run, written directly
    {31251, 2},  // two run files merged into the final file
    {156251, 5}, // the sixth run finds five slots taken: the five are merged first
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.records);
    TearDown();
    SetUp();
    uint32_t ents[3] = {add("ALPHA", SC_SUB), add("BETA", SC_VAR), add("GAMMA", SC_FUNC)};
    glosort();
    for (long i = 0; i < c.records; i++) ref(ents[i % 3], (uint32_t)i);
    sortxref();
    EXPECT_EQ(xrfstats.raw, c.records);
    EXPECT_EQ(xrfstats.runsize, 31250);
    EXPECT_EQ(xrfstats.ways, 5);
    EXPECT_EQ(xrfstats.maxopen, c.maxopen);
    EXPECT_EQ(xrefstream.nrecs, c.records);
    EXPECT_EQ(xrefstream.nbytes, c.records * (int64_t)sizeof(normxref));
    for (int e = 0; e < 3; e++) {
      std::vector<uint32_t> got = lines(ents[e]);
      ASSERT_EQ((long)got.size(), (c.records - e + 2) / 3);
      bool ordered = true;
      for (size_t k = 0; k < got.size(); k++) ordered = ordered && got[k] == (uint32_t)(3 * k + e);
      EXPECT_TRUE(ordered) << "entity " << e;
    }
    // Program units (ALPHA, GAMMA) before the variable BETA.
    EXPECT_LT(offset(ents[0]), offset(ents[2]));
    EXPECT_LT(offset(ents[2]), offset(ents[1]));
    EXPECT_EQ(xrfstats.maxentity, (c.records + 2) / 3);
  }
}

// Groups: units, COMMON, types, other entities, constants and components, by name within each.
TEST_F(Xrefsort, RankBands)
{
  uint32_t c1 = component("C1"), c2 = component("C2");
  uint32_t aaa = add("AAA", SC_COM);
  uint32_t typ = add("BTYPE", SC_STRUCT90, {c1, c2});
  uint32_t par = add("APAR", SC_PAR);
  uint32_t var = add("ZVAR", SC_VAR);
  uint32_t sub = add("ZSUB", SC_SUB);
  uint32_t mod = add("MOD", SC_MODULE);
  glosort();
  // Emitted in the reverse of the expected order, with links among them.
  uint32_t order[] = {c2, c1, par, var, typ, aaa, sub, mod};
  uint32_t line = 0;
  for (uint32_t n : order) ref(n, ++line);
  subprogxref link{};
  link.code = XL_CALLS;
  link.other = sub;
  link.line = 99;
  putxref(mod, XK_LINK, &link);
  sortxref();
  std::vector<uint32_t> want = {mod, sub, aaa, typ, var, par, c1, c2};
  for (size_t k = 1; k < want.size(); k++) EXPECT_LT(offset(want[k - 1]), offset(want[k])) << k;
  EXPECT_EQ(lines(mod), (std::vector<uint32_t>{8, 99}));
  EXPECT_EQ(offset(sub), sizeof(normxref) + sizeof(subprogxref));
  EXPECT_EQ(xrefstream.nrecs, 9);
}

} // namespace
