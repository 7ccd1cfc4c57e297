// The reporting-pass merge over a store built here: EQUIVALENCE rings joined whatever their size.
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

struct Rings : ::testing::Test {
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
  }
  void TearDown() override { closesymt(); }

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
  EXPECT_EQ(ringof(y), 0u);
}

} // namespace
