// The sorted global list and the propagation of argument usage over a store built here: the
// order of names, buckets and interface bodies; usage that travels down pass-on chains, through
// cycles and very deep chains, and the routines that are never expanded.
#include "driver/driver.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

struct Globalstore : ::testing::Test {
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
    nunkarg = 0;
    langlevel = 2;
  }
  void TearDown() override
  {
    if (unkargfp) bincls(unkargfp), unkargfp = 0;
    closesymt();
  }

  // A linked record; a routine with nargs dummies whose usage is given.
  static uint32_t add(const char *name, int cls, uint64_t usage = QB_SET, uint32_t attrs = 0,
                      std::initializer_list<uint64_t> argusage = {})
  {
    symbuf b;
    uint32_t cursor = 0;
    while (lookup(name, b, &cursor, 0)) {}
    symbufinit(b, GLOENTOFF + SYMTREC + (int64_t)argusage.size() * (int64_t)sizeof(gloarg));
    glosym *g = gsym(b);
    strcpyn(g->namebuf, name, sizeof g->namebuf);
    g->sclass = (uint8_t)cls;
    g->usage = usage;
    g->attrs = attrs;
    g->nentries = (uint32_t)argusage.size();
    uint32_t k = 0;
    for (uint64_t u : argusage) gargs(b)[k++].usage = u;
    linksym(b);
    uint32_t n = (uint32_t)glocount + 1;
    writesymh(n, b);
    return n;
  }

  // Argument k of g passes itself on to argument j of callee, with the usage it had before.
  static void pass(uint32_t g, uint32_t k, uint32_t callee, uint32_t j, uint64_t before = 0)
  {
    if (!unkargfp) unkargfp = binopen(nullptr, (int)sizeof(unkarg), IO_UPDATE, nullptr);
    unkarg rec{};
    rec.callee = callee;
    rec.argpos = j;
    rec.usage = before;
    uint32_t pos = ++nunkarg;
    symbuf b;
    readsymb(g, b);
    gloarg *e = &gargs(b)[k];
    if (!e->firstuse) {
      e->firstuse = pos;
    } else {
      uint32_t r = e->firstuse;
      unkarg last;
      for (;;) {
        binrd(unkargfp, r - 1, &last);
        if (!last.next) break;
        r = last.next;
      }
      last.next = pos;
      binwrt(unkargfp, r - 1, &last);
    }
    binwrt(unkargfp, pos - 1, &rec);
    writesymh(g, b);
  }

  static uint64_t usage(uint32_t g, uint32_t k)
  {
    symbuf b;
    readsymb(g, b);
    return gargs(b)[k].usage & (QB_SET | QB_REF | QB_INDET | QB_RBS);
  }

  static std::string sorted()
  {
    qlist *pool = qcreate(0, "xref");
    xrefpool = pool;
    glosort();
    std::string out;
    unsigned char hdr[SYMTREC];
    for (glolistnode *n = glolist; n; n = n->next) out += std::string(readsymhdr(n->number, hdr)) + ":" + std::to_string(n->number) + " ";
    qdelete(pool);
    xrefpool = nullptr;
    return out;
  }
};

TEST_F(Globalstore, SortedListOrder)
{
  add("BETA", SC_SUB);
  add("A", SC_SUB);
  add("$A", SC_SUB);
  add("AB", SC_SUB);
  uint32_t intf = add("F", SC_FUNC, QB_SET, SA_SCOPE2);
  uint32_t def = add("F", SC_FUNC);
  add("Aa", SC_VAR);
  add("F", SC_COM);
  EXPECT_EQ(sorted(), "$A:3 A:2 AB:4 Aa:7 BETA:1 F:" + std::to_string(def) + " F:8 F:" + std::to_string(intf) + " ");
  EXPECT_EQ(symlimit, 9u);
  // FORTRAN 77 knows no interface bodies: equal names go by number.
  langlevel = 1;
  EXPECT_EQ(sorted().substr(sorted().find("F:")), "F:5 F:6 F:8 ");
  langlevel = 2;
}

TEST_F(Globalstore, UsageTravelsDownTheChain)
{
  uint32_t p = add("P", SC_SUB, QB_SET, 0, {0});
  uint32_t a = add("A", SC_SUB, QB_SET, 0, {QB_REF});
  uint32_t b = add("B", SC_SUB, QB_SET, 0, {QB_SET});
  pass(p, 0, a, 0);
  pass(a, 0, b, 0);
  propargs();
  EXPECT_EQ(usage(a, 0), QB_SET | QB_REF);
  EXPECT_EQ(usage(p, 0), QB_SET | QB_REF);
  EXPECT_EQ(unkargfp, 0); // closed
  symbuf rec;
  readsymb(p, rec);
  EXPECT_EQ(gargs(rec)[0].firstuse, 0u); // followed once
}

TEST_F(Globalstore, UndefinedCalleesAreIndeterminate)
{
  uint32_t p = add("P", SC_SUB, QB_SET, 0, {QB_REF});
  uint32_t x = add("X", SC_SUB, QB_CALLED);
  pass(p, 0, x, 0);
  propargs();
  EXPECT_EQ(usage(p, 0), QB_REF | QB_INDET);
}

TEST_F(Globalstore, ReferenceBeforeSetStaysOnlyWhileNothingSetIt)
{
  uint32_t rbs = add("RBS", SC_SUB, QB_SET, 0, {QB_REF | QB_RBS});
  uint32_t p = add("P", SC_SUB, QB_SET, 0, {0});
  uint32_t q = add("Q", SC_SUB, QB_SET, 0, {QB_SET});
  pass(p, 0, rbs, 0);
  pass(q, 0, rbs, 0, QB_SET); // set before the call: the callee's reference comes after the set
  propargs();
  EXPECT_EQ(usage(p, 0), QB_REF | QB_RBS);
  EXPECT_EQ(usage(q, 0), QB_SET | QB_REF);
}

TEST_F(Globalstore, LibraryRoutinesAndGenericsAreNotExpanded)
{
  uint32_t lib = add("LIB", SC_SUB, QB_SET, 0, {QB_SET});
  uint32_t gen = add("GEN", SC_SUB, QB_SET, SA_SCOPE1, {0});
  uint32_t b = add("B", SC_SUB, QB_SET, 0, {QB_SET});
  uint32_t p = add("P", SC_SUB, QB_SET, 0, {0, 0});
  symbuf rec;
  readsymb(lib, rec);
  gsym(rec)->qual = SQ_LIBRTN;
  writesymh(lib, rec);
  pass(lib, 0, b, 0);
  pass(gen, 0, b, 0);
  pass(p, 0, lib, 0);
  pass(p, 1, gen, 0);
  propargs();
  EXPECT_EQ(usage(p, 0), QB_SET); // the library routine answers with its own usage
  EXPECT_EQ(usage(p, 1), 0u);     // a generic answers nothing
  readsymb(lib, rec);
  EXPECT_NE(gargs(rec)[0].firstuse, 0u); // never followed for itself
}

TEST_F(Globalstore, CyclesEnd)
{
  uint32_t a = add("A", SC_SUB, QB_SET, 0, {QB_REF});
  uint32_t b = add("B", SC_SUB, QB_SET, 0, {0});
  pass(a, 0, b, 0);
  pass(b, 0, a, 0);
  pass(a, 0, a, 0);
  propargs();
  EXPECT_EQ(usage(a, 0), QB_REF);
  symbuf rec;
  readsymb(b, rec);
  EXPECT_EQ(gargs(rec)[0].firstuse, 0u);
  EXPECT_LE(gargs(rec)[0].visits, 3);
}

TEST_F(Globalstore, DeepChainsDeliverToTheTop)
{
  constexpr int DEPTH = 5000;
  std::vector<uint32_t> r(DEPTH);
  for (int i = 0; i < DEPTH; i++)
    r[i] = add(("R" + std::to_string(i)).c_str(), SC_SUB, QB_SET, 0, {i == DEPTH - 1 ? QB_SET : 0});
  for (int i = 0; i + 1 < DEPTH; i++) pass(r[i], 0, r[i + 1], 0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(propargs1(r[0], 0), QB_SET);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  // An unkarg number past the file ends a chain.
  pass(r[1], 0, r[2], 0);
  nunkarg--;
  EXPECT_EQ(propargs1(r[1], 0), QB_SET);
}

} // namespace
