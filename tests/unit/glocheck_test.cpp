// Interface bodies against definitions over a store built here: argument counts, argument and
// result types, intents, and a called interface body that no definition was compared with.
#include "driver/driver.h"
#include "global/global.h"
#include "reader/reader.h"
#include "msgtrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Stores linked routine records in a fresh symbol table, sorts them with glosort, runs glocheck
// over them and counts the messages by number. A definition and an interface body meet through
// their common name, so each test stores its records first, then sorts, then checks. The fixture
// switches the global check on and creates the pool xrefpool, which has to exist while the sorted
// list is in use; TearDown drops the list together with the pool.
struct Arg {
  int code;
  uint8_t intent;
  const char *name;
};

struct Globalcheck : ::testing::Test {
  void SetUp() override
  {
    loadcatalogue();
    clearmsgs();
    setsymtdefaults();
    opensymt();
    langlevel = 2;
    globalchk = true;
    nmainprogs = 1;
    xrefpool = qcreate(0, "xref");
  }
  void TearDown() override
  {
    globalchk = false;
    glolist = nullptr;
    qdelete(xrefpool);
    xrefpool = nullptr;
    closesymt();
  }

  // A linked routine record: a definition, or an interface body with SA_SCOPE2.
  static void add(const char *name, int cls, int rescode, bool body, std::vector<Arg> args, uint64_t usage = QB_SET,
                  int32_t file = -1)
  {
    symbuf b;
    uint32_t cursor = 0;
    // The tests store a name more than once, so the cursor carries lookup past the records already
    // there until it finds no more.
    while (lookup(name, b, &cursor, 0)) {}
    symbufinit(b, GLOENTOFF + SYMTREC + (int64_t)args.size() * (int64_t)sizeof(gloarg));
    glosym *g = gsym(b);
    strcpyn(g->namebuf, name, sizeof g->namebuf);
    g->sclass = (uint8_t)cls;
    g->qual = SQ_EXTERNAL;
    g->type.code = (int8_t)rescode;
    g->usage = usage;
    g->attrs = body ? SA_SCOPE2 : 0;
    g->file = file;
    g->line = body ? 20 : 10;
    g->nentries = (uint32_t)args.size();
    for (size_t k = 0; k < args.size(); k++) {
      gargs(b)[k].type.code = (int8_t)args[k].code;
      gargs(b)[k].attrs = args[k].intent;
      strcpyn(gargs(b)[k].name, args[k].name, sizeof gargs(b)[k].name);
    }
    linksym(b);
    writesymh((uint32_t)glocount + 1, b);
  }
};

TEST_F(Globalcheck, InterfaceBodiesAgainstDefinitions)
{
  add("TWO", SC_SUB, 0, false, {{DT_I4, 0x20, "A"}, {DT_R4, 0x40, "B"}});
  add("TWO", SC_SUB, 0, true, {{DT_I4, 0x20, "A"}, {DT_R4, 0x40, "B"}, {DT_R4, 0x20, "C"}});
  add("ONE", SC_SUB, 0, false, {{DT_I4, 0x20, "A"}, {DT_R4, 0x40, "B"}});
  add("ONE", SC_SUB, 0, true, {{DT_I4, 0x20, "A"}});
  // One difference for each argument: the type of P, the intent of Q, the name of the third.
  add("KINDS", SC_SUB, 0, false, {{DT_I4, 0x20, "P"}, {DT_R4, 0x20, "Q"}, {DT_R4, 0x20, "R"}});
  add("KINDS", SC_SUB, 0, true, {{DT_R4, 0x20, "P"}, {DT_R4, 0x40, "Q"}, {DT_R4, 0x20, "S"}});
  add("FRES", SC_FUNC, DT_R4, false, {{DT_R4, 0x20, "X"}});
  add("FRES", SC_FUNC, DT_I4, true, {{DT_R4, 0x20, "X"}});
  // Agrees in everything, so this pair must add nothing to the counts.
  add("SAME", SC_SUB, 0, false, {{DT_R4, 0x20, "X"}});
  add("SAME", SC_SUB, 0, true, {{DT_R4, 0x20, "X"}});
  add("LONE", SC_SUB, 0, true, {}, QB_SET | QB_CALLED);
  glosort();
  glocheck();
  EXPECT_EQ(countmsg(571), 1);
  EXPECT_EQ(countmsg(570), 1);
  EXPECT_EQ(countmsg(573), 1);
  EXPECT_EQ(countmsg(835), 1);
  EXPECT_EQ(countmsg(572), 1);
  EXPECT_EQ(countmsg(575), 1);
  EXPECT_EQ(countmsg(833), 1);
  // A body beside its definition is not a second definition.
  EXPECT_EQ(countmsg(191), 0);
}

TEST_F(Globalcheck, DefinitionsTwiceAndMainPrograms)
{
  // Both lie in file 0, and the pair gives one message.
  add("TWICE", SC_SUB, 0, false, {}, QB_SET, 0);
  add("TWICE", SC_SUB, 0, false, {}, QB_SET, 0);
  add("NOFILE", SC_SUB, 0, false, {}, QB_SET, -1); // a definition of no file is no duplicate
  add("NOFILE", SC_SUB, 0, false, {}, QB_SET, 0);
  nmainprogs = 3;
  glosort();
  glocheck();
  EXPECT_EQ(countmsg(191), 1);
  ASSERT_NE(findmsg(190), nullptr);
  // The message carries the count of main programs itself.
  EXPECT_EQ(findmsg(190)->arg0, 3);
}

} // namespace
