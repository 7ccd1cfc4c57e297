// The reporting-pass merge over a store built here: EQUIVALENCE rings joined whatever their size;
// the reference records of a symbol's uses with and without line numbers.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Runs the reporting-pass routines on small stores of variable records. One group joins
// EQUIVALENCE rings, in which each record's ring field holds the number of the next member and 0
// means no ring; the other turns a symbol's list of uses into sorted reference records. The second
// fixture builds on the first, adding one variable both as a stored record and as a local symbol
// with linked uses. The ring tests name records by fixed numbers, so they need a new store whose
// first record is 1.
struct Rings : ::testing::Test {
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
  }
  void TearDown() override { closesymt(); }

  // The number is taken before the write, which raises glocount. The record is not linked by name,
  // so it can be reached only by number.
  static uint32_t add(const char *name, uint32_t ring)
  {
    symbuf b;
    symbufinit(b, GLOENTOFF + SYMTREC);
    strcpyn(gsym(b)->namebuf, name, sizeof gsym(b)->namebuf);
    gsym(b)->sclass = SC_VAR;
    gsym(b)->ring = ring;
    uint32_t n = (uint32_t)glocount + 1;
    writesymh(n, b);
    return n;
  }

  static uint32_t ringof(uint32_t n)
  {
    unsigned char hdr[SYMTREC];
    readsymhdr(n, hdr);
    return ((glosym *)hdr)->ring;
  }

  // A ring of count records, from - 1 + 1 .. from - 1 + count.
  static void ring(uint32_t count)
  {
    // Read once, before add moves glocount. In a new store ring(30) makes record 1 point to 2, and
    // so on to 30, which points back to 1; a second call fills 31 to 60.
    uint32_t first = (uint32_t)glocount + 1;
    for (uint32_t k = 0; k < count; k++) add("V", k + 1 < count ? first + k + 1 : first);
  }
};

TEST_F(Rings, TwoRingsOfThirtyBecomeOneOfSixty)
{
  ring(30);
  ring(30);
  locsym a{}, b{};
  a.globalnum = 1;
  b.globalnum = 31;
  a.partner = &b;
  MergeEquivBitmap(&a);
  for (uint32_t start : {1u, 17u, 31u, 60u}) {
    std::set<uint32_t> seen;
    uint32_t n = start;
    do {
      // A repeat means the walk fell into a loop that misses its start, as a badly joined ring
      // would give; without this check it might not end.
      ASSERT_TRUE(seen.insert(n).second) << "ring from " << start << " repeats " << n;
      n = ringof(n);
      ASSERT_NE(n, 0u);
    } while (n != start && seen.size() <= 60);
    EXPECT_EQ(seen.size(), 60u) << start;
  }
}

TEST_F(Rings, EmptyRingTakesThePartner)
{
  uint32_t x = add("X", 0), y = add("Y", 0);
  locsym a{}, b{};
  a.globalnum = x;
  b.globalnum = y;
  a.partner = &b;
  MergeEquivBitmap(&a);
  EXPECT_EQ(ringof(x), y);
  // The link goes one way: the partner's own field stays 0.
  EXPECT_EQ(ringof(y), 0u);
}

// Five uses of one variable, the third through storage association.
struct Emitters : Rings {
  locsym v{};
  locxref uses[5]{};
  uint32_t n = 0;
  void SetUp() override
  {
    Rings::SetUp();
    xrefon = true;
    xrefimplied = treeon = dbwrite = false;
    xrfstats = {};
    symbuf b;
    uint32_t cursor = 0;
    lookup("V", b, &cursor, 0);
    symbufinit(b, GLOENTOFF + SYMTREC);
    strcpyn(gsym(b)->namebuf, "V", sizeof gsym(b)->namebuf);
    gsym(b)->sclass = SC_VAR;
    linksym(b);
    n = (uint32_t)glocount + 1;
    writesymh(n, b);
    static const uint64_t bits[5] = {QB_DECL, QB_SET, QB_REF | QB_BOUND, QB_REF | QB_ACT, QB_INDET};
    for (int k = 0; k < 5; k++) {
      uses[k].sym = &v;
      uses[k].line = (uint32_t)(10 + k);
      uses[k].col = 7;
      uses[k].usage = bits[k];
      uses[k].next = k < 4 ? &uses[k + 1] : nullptr;
    }
    uses[2].assoc = 1;
    v.name = (char *)"V";
    v.sclass = SC_VAR;
    v.usehead = &uses[0];
    v.usetail = &uses[4];
  }
  void TearDown() override
  {
    if (xrefstream.fp) iclose(xrefstream.fp);
    xrefstream = {};
    // These switches are global and would otherwise change later tests.
    xrefon = xrflinenos = noeqv = false;
    Rings::TearDown();
  }

  // The records of V after the sort: line, usage and unit of each.
  std::vector<normxref> emitted(bool linenos, bool skipeqv)
  {
    xrflinenos = linenos;
    noeqv = skipeqv;
    readsymh(n, globuf);
    xrefuses(n, &v, 7);
    // xrefuses changes the record in globuf only, so it must be written back before the sort works
    // on the store.
    writesymh(n, globuf);
    qlist *pool = qcreate(0, "xref");
    xrefpool = pool;
    glosort();
    sortxref();
    std::vector<normxref> out;
    // Read again because the sort sets where the references start and how many there are.
    readsymh(n, globuf);
    int64_t pos = gsym(globuf)->xrefoff;
    unsigned char rec[sizeof(normxref)];
    for (uint32_t k = 0; k < gsym(globuf)->nxref && xrefread(&pos, rec) == XK_REF; k++)
      out.push_back(*(normxref *)rec);
    qdelete(pool);
    // Both globals could still point into the deleted pool, so they are cleared; the records were
    // copied out before.
    xrefpool = nullptr;
    glolist = nullptr;
    return out;
  }
};

TEST_F(Emitters, OneSummaryWithoutLineNumbers)
{
  std::vector<normxref> got = emitted(false, false);
  ASSERT_EQ(got.size(), 1u);
  // A summary stands for all five uses, so it has no position, and its usage is their union.
  EXPECT_EQ(got[0].line, 0u);
  EXPECT_EQ(got[0].col, 0u);
  EXPECT_EQ(got[0].usage, QB_DECL | QB_SET | QB_REF | QB_BOUND | QB_ACT | QB_INDET);
  EXPECT_EQ(got[0].unit, 7u);
  readsymh(n, globuf);
  EXPECT_EQ(gsym(globuf)->usage, QB_DECL | QB_SET | QB_REF | QB_BOUND | QB_ACT | QB_INDET);
}

TEST_F(Emitters, OnePerUseWithLineNumbers)
{
  std::vector<normxref> got = emitted(true, true);
  ASSERT_EQ(got.size(), 4u); // the use through storage association is left out
  EXPECT_EQ(got[0].line, 10u);
  EXPECT_EQ(got[1].line, 11u);
  EXPECT_EQ(got[2].line, 13u);
  EXPECT_EQ(got[2].usage, QB_REF | QB_ACT);
  EXPECT_EQ(got[3].col, 7u);
  // The record still takes the usage of every use.
  readsymh(n, globuf);
  // QB_BOUND came only from the use left out of the list, so its presence shows that skipping a
  // reference does not lose its usage.
  EXPECT_TRUE(gsym(globuf)->usage & QB_BOUND);
}

} // namespace
