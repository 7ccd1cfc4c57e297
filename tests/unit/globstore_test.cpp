// The global record store: memory blocks and the spill file, records of many pieces that shrink
// and grow, the stored form of the fixed part, and the name lookup over the hash chains.
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Globstore : ::testing::Test {
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
    bigsymmax = hugesymmax = 0;
  }
  void TearDown() override
  {
    closesymt();
    setsymtdefaults();
  }
};

void rawrecord(unsigned char *rec, uint32_t n)
{
  for (int i = 0; i < SYMTREC; i++) rec[i] = (unsigned char)(n * 7 + i);
}

// A SUBROUTINE record named name with count argument entries whose names tell their index.
void routine(symbuf &b, const char *name, uint32_t count)
{
  symbufinit(b, GLOENTOFF + (int64_t)count * (int64_t)sizeof(gloarg));
  glosym *s = gsym(b);
  strcpyn(s->namebuf, name, sizeof s->namebuf);
  s->sclass = SC_SUB;
  s->nentries = count;
  s->file = -1;
  for (uint32_t i = 0; i < count; i++) snprintf(gargs(b)[i].name, 64, "A%u", i);
}

// Makes and links a new record.
uint32_t addnamed(const char *name, uint32_t count = 0)
{
  symbuf b;
  uint32_t cursor = 0;
  EXPECT_EQ(lookup(name, b, &cursor, 0), 0u);
  routine(b, name, count);
  linksym(b);
  uint32_t n = (uint32_t)glocount + 1;
  writesymh(n, b);
  return n;
}

uint32_t pieces(uint32_t n)
{
  unsigned char rec[SYMTREC];
  uint32_t k = 0;
  for (uint32_t r = n; r; k++) {
    readsymt(r, rec);
    memcpy(&r, rec + SYMTDATA, 4);
  }
  return k;
}

TEST_F(Globstore, BlocksAreTakenOneAtATimeAndSpillPastTheCapacity)
{
  unsigned char rec[SYMTREC], back[SYMTREC];
  for (uint32_t n = 1; n < 1024; n++) rawrecord(rec, n), writesymt(n, rec);
  EXPECT_EQ(symtmemlim(), 1024);
  rawrecord(rec, 1024);
  writesymt(1024, rec);
  EXPECT_EQ(symtmemlim(), 2048);
  closesymt();
  glocapacity = 2048;
  opensymt();
  for (uint32_t n = 1; n <= 3000; n++) rawrecord(rec, n), writesymt(n, rec);
  EXPECT_EQ(symtcount(), 3000);
  EXPECT_EQ(symtmemlim(), 2048);
  EXPECT_GE(tempdiskmax, (3000 - 2048 + 1) * SYMTREC);
  rawrecord(rec, 9);
  writesymt(2500, rec); // rewriting a spilled record
  for (uint32_t n = 1; n <= 3000; n++) {
    rawrecord(rec, n == 2500 ? 9 : n);
    readsymt(n, back);
    ASSERT_EQ(memcmp(rec, back, SYMTREC), 0) << n;
  }
}

// Past the first blocks the store takes its blocks from one region; a store opened again after
// it is closed starts with none of them.
TEST_F(Globstore, BlocksPastTheFirstKeepTheirRecordsAcrossAReopen)
{
  constexpr uint32_t MANY = 12 * 1024 + 5;
  unsigned char rec[SYMTREC], back[SYMTREC];
  for (int round = 0; round < 2; round++) {
    for (uint32_t n = 1; n <= MANY; n++) rawrecord(rec, n + (uint32_t)round), writesymt(n, rec);
    EXPECT_EQ(symtmemlim(), 13 * 1024);
    rawrecord(rec, 3);
    writesymt(5000, rec); // rewriting a record of the region
    for (uint32_t n = 1; n <= MANY; n++) {
      rawrecord(rec, n == 5000 ? 3 : n + (uint32_t)round);
      readsymt(n, back);
      ASSERT_EQ(memcmp(rec, back, SYMTREC), 0) << n;
    }
    closesymt();
    EXPECT_EQ(symtcount(), 0);
    opensymt();
  }
}

TEST_F(Globstore, OutOfRangeRecordsAreFatal)
{
  unsigned char rec[SYMTREC] = {};
  writesymt(1, rec);
  EXPECT_EXIT(readsymt(2, rec), testing::ExitedWithCode(4), "readsymt \\(rec #2\\)");
  EXPECT_EXIT(writesymt(3, rec), testing::ExitedWithCode(4), "illegal symbol table write");
  EXPECT_EQ(readsymhdr(0, rec), nullptr);
  EXPECT_EQ(readsymhdr(2, rec), nullptr);
  // A closed store has no records left: its blocks are gone, so nothing may be read from them.
  ASSERT_NE(readsymhdr(1, rec), nullptr);
  closesymt();
  EXPECT_EQ(symtcount(), 0);
  EXPECT_EQ(readsymhdr(1, rec), nullptr);
  EXPECT_EXIT(readsymt(1, rec), testing::ExitedWithCode(4), "readsymt \\(rec #1\\)");
}

TEST_F(Globstore, LongRecordsReadBackWhole)
{
  // 201 pieces pass the bigsym size, 600 the hugesym size: both assemble whole.
  for (uint32_t want : {201u, 600u}) {
    uint32_t count = (uint32_t)((int64_t)(want - 1) * SYMTDATA / (int64_t)sizeof(gloarg));
    symbuf probe;
    routine(probe, "X", count);
    while ((glodatalen(gsym(probe)) + SYMTDATA - 1) / SYMTDATA < want) routine(probe, "X", ++count);
    std::string name = "LONG" + std::to_string(want);
    uint32_t n = addnamed(name.c_str(), count);
    EXPECT_EQ(pieces(n), want);
    symbuf b;
    ASSERT_STREQ(readsymb(n, b), name.c_str());
    EXPECT_EQ(gsym(b)->nentries, count);
    EXPECT_STREQ(gargs(b)[count - 1].name, ("A" + std::to_string(count - 1)).c_str());
    EXPECT_EQ(gsym(b)->entries, b.data() + GLOENTOFF);
    symbuf h;
    readsymh(n, h);
    EXPECT_EQ(memcmp(b.data() + 72, h.data() + 72, (size_t)glodatalen(gsym(b)) - 72), 0); // past the pointers
    // A fixed bigsym buffer keeps the entries that fit.
    static unsigned char fixed[BIGSYM];
    readsymb(n, fixed);
    EXPECT_LE(glodatalen((glosym *)fixed), BIGSYM);
    EXPECT_STREQ(((gloarg *)(fixed + GLOENTOFF))[5].name, "A5");
  }
  EXPECT_GE(bigsymmax, 600 * SYMTDATA);
  EXPECT_GE(hugesymmax, 600 * SYMTDATA);
}

// The argument count of a routine record of exactly want pieces.
uint32_t countfor(uint32_t want)
{
  symbuf probe;
  uint32_t count = 0;
  routine(probe, "X", count);
  while ((glodatalen(gsym(probe)) + SYMTDATA - 1) / SYMTDATA < want) routine(probe, "X", ++count);
  return count;
}

TEST_F(Globstore, OneBufferReadsRecordsOfAnySizeAndABigsymOneNeverMovesIt)
{
  // Pieces of each record, read in this order into one buffer: up and down across the point where
  // the buffer's own growth would pass the bigsym room, to its last piece, and one piece past it.
  static const uint32_t order[] = {1, 2, 10, 100, 101, 200, 3, 150, 1, 201, 2};
  symbuf b;
  for (uint32_t want : order) {
    std::string name = "P" + std::to_string(want);
    uint32_t count = countfor(want), cursor = 0;
    uint32_t n = lookup(name.c_str(), b, &cursor, 0);
    if (!n) n = addnamed(name.c_str(), count);
    ASSERT_EQ(pieces(n), want);
    const unsigned char *before = b.data();
    ASSERT_STREQ(readsymb(n, b), name.c_str()) << want;
    EXPECT_EQ(gsym(b)->nentries, count) << want;
    if (count) {
      EXPECT_STREQ(gargs(b)[count - 1].name, ("A" + std::to_string(count - 1)).c_str()) << want;
    }
    EXPECT_EQ(gsym(b)->entries, b.data() + GLOENTOFF) << want;
    if (before && (int64_t)want * SYMTDATA + 4 <= BIGSYM) {
      EXPECT_EQ(b.data(), before) << want;
    }
  }
}

TEST_F(Globstore, ChainsShrinkInPlaceAndGrowPastTheCount)
{
  uint32_t n = addnamed("R", 12); // 200 + 12 x 144 bytes: 10 pieces
  ASSERT_EQ(pieces(n), 10u);
  int before = glocount;
  symbuf b;
  readsymb(n, b);
  gsym(b)->nentries = 3;
  writesymh(n, b);
  EXPECT_EQ(pieces(n), 4u);
  EXPECT_EQ(glocount, before);
  routine(b, "R", 30); // 23 pieces: 4 reused, 19 new
  writesymh(n, b);
  EXPECT_EQ(pieces(n), 23u);
  EXPECT_EQ(glocount, before + 19);
  readsymb(n, b);
  EXPECT_STREQ(gargs(b)[29].name, "A29");
  EXPECT_EQ(gloentries, 1);
}

TEST_F(Globstore, StoredRecordsCarryNoPointersAndNoStrayBytes)
{
  symbuf b;
  routine(b, "P", 1);
  b.resize(b.size() + 400, 0xEE); // bytes past the data of the last piece
  glosym *s = gsym(b);
  s->treenode = s;
  s->reserved60 = 5;
  linksym(b);
  writesymh(1, b);
  unsigned char first[SYMTREC], second[SYMTREC];
  readsymt(1, first);
  readsymt(2, second);
  glosym *st = (glosym *)first;
  EXPECT_EQ(st->name, nullptr);
  EXPECT_EQ(st->entries, nullptr);
  EXPECT_EQ(st->treenode, nullptr);
  EXPECT_EQ(st->reserved60, 0u);
  int end = (int)(glodatalen(s) - SYMTDATA);
  for (int i = end; i < SYMTDATA; i++) ASSERT_EQ(second[i], 0) << i;
}

TEST_F(Globstore, FunctionResultOfALocalStructureIsStoredByNumber)
{
  locsym def{};
  def.globalnum = 7;
  symbuf b;
  routine(b, "F", 0);
  gsym(b)->sclass = SC_FUNC;
  gsym(b)->type.code = DT_REC90;
  PSetQStructsym(&gsym(b)->type, &def);
  linksym(b);
  writesymh(1, b);
  readsymb(1, b);
  ASSERT_TRUE(IsQGlostruct(&gsym(b)->type));
  EXPECT_EQ(PGetQGlostruct(&gsym(b)->type), 7u);
  gsym(b)->sclass = SC_VAR;
  PSetQStructsym(&gsym(b)->type, &def);
  EXPECT_EXIT(writesymh(1, b), testing::ExitedWithCode(4), "writesymh");
}

TEST_F(Globstore, LookupKeepsChainsInNameOrder)
{
  // Names alike in their first 8 characters share a chain.
  const char *names[] = {"LONGNAME_C", "LONGNAME_A", "LONGNAME_B", "LONGNAME"};
  uint32_t num[4];
  for (int i = 0; i < 4; i++) num[i] = addnamed(names[i]);
  int head = glohash[hashname("LONGNAME", 8)];
  EXPECT_EQ((uint32_t)head, num[3]); // the smallest went in at the bucket head
  unsigned char hdr[SYMTREC];
  std::string order;
  for (uint32_t r = (uint32_t)head; r; r = ((glosym *)hdr)->chainnext) order += std::string(readsymhdr(r, hdr)) + " ";
  EXPECT_EQ(order, "LONGNAME LONGNAME_A LONGNAME_B LONGNAME_C ");
  symbuf b;
  uint32_t cursor = 0;
  EXPECT_EQ(lookup("LONGNAME_B", b, &cursor, 0), num[2]);
  EXPECT_EQ(cursor, num[2]);
  EXPECT_EQ(lookup("LONGNAME_B", b, &cursor, 0), 0u);
  EXPECT_EQ(cursor, 0u);
  // Under the 8-character rule every one of them matches, in chain order.
  std::string seen;
  cursor = 0;
  while (lookup("LONGNAMEZZZ", b, &cursor, LU_NAME8)) seen += std::string(gsym(b)->namebuf) + " ";
  EXPECT_EQ(seen, "LONGNAME LONGNAME_A LONGNAME_B LONGNAME_C ");
  // A second record of the same name goes directly behind the first.
  cursor = 0;
  lookup("LONGNAME_A", b, &cursor, 0);
  routine(b, "LONGNAME_A", 0);
  linksym(b);
  uint32_t twin = (uint32_t)glocount + 1;
  writesymh(twin, b);
  readsymhdr(num[1], hdr);
  EXPECT_EQ(((glosym *)hdr)->chainnext, twin);
  readsymhdr(twin, hdr);
  EXPECT_EQ(((glosym *)hdr)->chainnext, num[2]);
}

// What a walk of a chain from its head finds, on a copy of the chain kept here: the numbers of the
// records the lookups of name yield in turn, and the place where a record linked after them goes.
struct modelrec {
  std::string name; // as stored: cut at MAXNAME characters
  uint32_t number;
};

int modelcmp(const std::string &name, const std::string &stored, bool name8)
{
  if (name8) return strncmp(name.c_str(), stored.c_str(), 8);
  int c = strncmp(name.c_str(), stored.c_str(), MAXNAME);
  return c == 0 && name.size() > (size_t)MAXNAME ? 1 : c;
}

std::vector<uint32_t> modelwalk(const std::vector<modelrec> &chain, const std::string &name, bool name8, size_t *at)
{
  std::vector<uint32_t> found;
  size_t i = 0;
  for (; i < chain.size(); i++) {
    int c = modelcmp(name, chain[i].name, name8);
    if (c < 0) break;
    if (c == 0) found.push_back(chain[i].number);
  }
  *at = i;
  return found;
}

std::vector<uint32_t> storedchain(int h)
{
  std::vector<uint32_t> order;
  unsigned char hdr[SYMTREC];
  for (uint32_t r = (uint32_t)glohash[h]; r && order.size() <= (size_t)glocount; r = ((glosym *)hdr)->chainnext) {
    order.push_back(r);
    readsymhdr(r, hdr);
  }
  return order;
}

// Names that share their first 8 characters, in and out of order, alike up to MAXNAME characters,
// renamed in place, dropped from a chain by a raw write, linked after being stored, and looked up
// by 8 characters: every lookup yields what a walk from the head yields, and every record goes
// where that walk puts it.
TEST_F(Globstore, LookupsAnswerAsAWalkFromTheHead)
{
  std::vector<std::string> pool;
  for (int i = 0; i < 60; i++) pool.push_back("PROGRAM1" + std::to_string(i * 7919 % 1000));
  pool.push_back("PROGRAM1");
  pool.push_back("PROGRAM");
  pool.push_back("OTHERS");
  std::string longname(MAXNAME, 'Q');
  for (const char *tail : {"", "A", "B"}) pool.push_back(longname + tail);
  std::vector<modelrec> chains[GLOHASH];
  auto bucket = [](const std::string &n) { return hashname(n.c_str(), (int)strnlen(n.c_str(), MAXNAME)); };
  uint32_t seed = 12345;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  symbuf b;
  for (int step = 0; step < 3000; step++) {
    std::string name = pool[rnd((uint32_t)pool.size())];
    int h = bucket(name);
    std::vector<modelrec> &chain = chains[h];
    int op = (int)rnd(20);
    std::string what = "step " + std::to_string(step) + " op " + std::to_string(op) + " " + name;
    // Past the first steps, records may leave name order (a random rename, an 8-character
    // lookup's insertion point); the chain is then walked as it stands.
    bool disorder = step >= 2500;
    if (op == 0 && !chain.empty()) {
      // A record takes another name where it stands: its successor's, which keeps the order
      // (the last keeps its own), or any.
      size_t i = rnd((uint32_t)chain.size());
      std::string other = i + 1 < chain.size() ? chain[i + 1].name : chain[i].name;
      if (disorder) other = pool[rnd((uint32_t)pool.size())];
      readsymh(chain[i].number, b);
      strcpyn(gsym(b)->namebuf, other.c_str(), sizeof gsym(b)->namebuf);
      writesymh(chain[i].number, b);
      chain[i].name = other.substr(0, MAXNAME);
    } else if (op == 1 && chain.size() > 1) {
      // A raw write of a record's head takes its successor out of the chain.
      size_t i = rnd((uint32_t)chain.size() - 1);
      unsigned char rec[SYMTREC];
      readsymt(chain[i].number, rec);
      ((glosym *)rec)->chainnext = i + 2 < chain.size() ? chain[i + 2].number : 0;
      writesymt(chain[i].number, rec);
      chain.erase(chain.begin() + (long)i + 1);
    } else {
      bool name8 = op == 2 && disorder;
      bool stored = op == 3;
      size_t at;
      std::vector<uint32_t> want = modelwalk(chain, name, name8, &at);
      uint32_t n = 0;
      if (stored) {
        // A record written before it is linked, as an imported type is.
        routine(b, name.c_str(), 0);
        n = (uint32_t)glocount + 1;
        writesymh(n, b);
      }
      std::vector<uint32_t> got;
      uint32_t cursor = 0;
      while (uint32_t r = lookup(name.c_str(), b, &cursor, name8 ? LU_NAME8 : 0)) got.push_back(r);
      ASSERT_EQ(got, want) << what;
      if (stored) {
        linkstored(n);
      } else {
        routine(b, name.c_str(), 0);
        linksym(b);
        n = (uint32_t)glocount + 1;
        writesymh(n, b);
      }
      chain.insert(chain.begin() + (long)at, modelrec{name.substr(0, MAXNAME), n});
    }
    std::vector<uint32_t> want;
    for (const modelrec &m : chain) want.push_back(m.number);
    ASSERT_EQ(storedchain(h), want) << what;
  }
}

TEST_F(Globstore, ScopeCodes)
{
  EXPECT_EQ(scopecode(SA_SCOPE1 | SA_SCOPE2), 1);
  EXPECT_EQ(scopecode(SA_SCOPE2 | SA_SCOPE3), 2);
  EXPECT_EQ(scopecode(SA_SCOPE3), 3);
  EXPECT_EQ(scopecode(SA_POINTER), 0);
}

} // namespace
