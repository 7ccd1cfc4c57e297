// The collection-pass merge over units built here: callers and definitions of one name, a second
// definition, dummy-argument entries, derived types with their component records, the passes of
// dummies written to the unkarg file, and the specifics of a generic.
#include "global/global.h"
#include "scratch.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds units by hand in the local symbol table, merges them into a global store, and reads the
// stored records back to check what was kept. A case usually opens a unit, adds symbols and dummy
// arguments to it and calls merge1, which leaves each merged symbol's record number in globalnum;
// two cases call the type-merging routines directly instead. The checks follow that number, or
// count records by name, so they test the store and not only the local symbols. Most of the state
// is global, so set-up and tear-down reset scopes, store and pass counters around each case.
struct Merge : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    clearlevels();
    scopelevel = 0;
    nenames = 0;
    dumusehead = dumusetail = nullptr;
    ndumuse = 0;
    setsymtdefaults();
    opensymt();
    nunkarg = 0;
    libmode = false;
    dialect = DIA_DEC;
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
    // The file of dummy passes is open only in a case that stored some. Zeroing the handle keeps
    // the next case from using a closed one.
    if (unkargfp) bincls(unkargfp), unkargfp = 0;
    closesymt();
  }

  // Class and usage are overwritten, not added to, whatever the lookup returned. Space 0 holds
  // ordinary names; derived types and components are put in spaces of their own, so their names
  // cannot collide with a variable's.
  static locsym *sym(const char *name, int cls, uint64_t usage = 0, int space = 0)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, space);
    s->sclass = (uint8_t)cls;
    s->usage = usage;
    return s;
  }

  // tail addresses the link to fill next, so the nodes keep the order given. A null entry still
  // gets a node, one without a symbol, which the merge records as an alternate return.
  static argnode *args(std::initializer_list<locsym *> dummies)
  {
    argnode *head = nullptr, **tail = &head;
    for (locsym *d : dummies) {
      *tail = (argnode *)qcalloc(localpool, sizeof(argnode));
      (*tail)->sym = d;
      tail = &(*tail)->next;
    }
    return head;
  }

  // Opens a level-1 unit: its symbol defines it.
  locsym *unit(const char *name, int cls)
  {
    clearlevels();
    scopelevel = 0;
    // Only the list of pending passes is dropped. ndumuse is left alone, and the test of pass
    // numbering relies on that: it sets a count before opening its unit.
    dumusehead = dumusetail = nullptr;
    increase_scoping_level();
    locsym *u = sym(name, cls, QB_SET);
    setlevelunit(u);
    cur_unit_kind = cls;
    return u;
  }

  // The cursor carries the place reached from one lookup to the next, so it must start at 0 and
  // stay outside the loop. The count is how many records share the name.
  static int records(const char *name)
  {
    symbuf b;
    uint32_t cursor = 0;
    int n = 0;
    while (lookup(name, b, &cursor, 0)) n++;
    return n;
  }

  // A failed read is a non-fatal failure: the test goes on with whatever the buffer holds.
  static symbuf record(uint32_t n)
  {
    symbuf b;
    EXPECT_TRUE(readsymb(n, b));
    return b;
  }
};

TEST_F(Merge, CallersShareTheRecordAndDefinitionsGetTheirOwn)
{
  locsym *a = unit("A", SC_SUB);
  locsym *x = sym("X", SC_VAR, QB_DUM | QB_SET);
  locsym *n = sym("N", SC_UNK, QB_DUM);
  a->members.args = args({x, nullptr, n});
  x->type.code = DT_R4;
  x->size = 4;
  // An empty dimension node is enough, since having one at all makes the entry an array.
  x->dims = (dimnode *)qcalloc(localpool, sizeof(dimnode));
  // SA_SAVE is set as well to show that the argument entry keeps the intent and drops the rest.
  x->attrs = SA_INTENT_IN | SA_SAVE;
  merge1();
  uint32_t na = a->globalnum;
  ASSERT_NE(na, 0u);
  symbuf b = record(na);
  glosym *g = gsym(b);
  EXPECT_EQ(g->sclass, SC_SUB);
  EXPECT_EQ(g->qual, SQ_EXTERNAL);
  ASSERT_EQ(g->nentries, 3u);
  EXPECT_EQ(gargs(b)[0].argclass, GA_ARRAY);
  EXPECT_EQ(gargs(b)[0].type.code, DT_R4);
  EXPECT_EQ(gargs(b)[0].attrs, (uint8_t)SA_INTENT_IN);
  EXPECT_EQ(gargs(b)[0].usage, QB_SET); // QB_DUM is not kept
  EXPECT_STREQ(gargs(b)[0].name, "X");
  EXPECT_EQ(gargs(b)[1].argclass, GA_ALTRET);
  EXPECT_EQ(gargs(b)[2].argclass, GA_SCALAR);
  EXPECT_EQ(gargs(b)[2].type.code, DT_UNK);

  // A caller, whatever class it takes the name for, adds its usage only.
  unit("P", SC_PROG);
  // The class disagrees with the stored SC_SUB on purpose: the call must still resolve to record
  // na without changing its class or its three entries.
  locsym *call = sym("A", SC_FUNC, QB_CALLED);
  merge1();
  EXPECT_EQ(call->globalnum, na);
  b = record(na);
  EXPECT_EQ(gsym(b)->sclass, SC_SUB);
  EXPECT_EQ(gsym(b)->nentries, 3u);
  EXPECT_EQ(gsym(b)->usage & (QB_SET | QB_CALLED), QB_SET | QB_CALLED);

  // A second definition in another file.
  curfile = 2;
  locsym *a2 = unit("A", SC_SUB);
  merge1();
  EXPECT_NE(a2->globalnum, na);
  EXPECT_EQ(records("A"), 2);
  EXPECT_EQ(gsym(b = record(a2->globalnum))->file, 2);
  curfile = 0;
}

TEST_F(Merge, UntypedDummyIsStoredUntypedAndTypedInTheUnit)
{
  locsym *f = unit("F", SC_FUNC);
  // Index 10, the rule for names beginning with K. It types the local symbol during the merge,
  // while the stored entry must still say DT_UNK.
  implicit_rules['K' - 'A'].code = DT_I4;
  locsym *k = sym("K", SC_VAR, QB_DUM | QB_REF);
  f->members.args = args({k});
  f->type.code = DT_I4;
  merge1();
  symbuf b = record(f->globalnum);
  EXPECT_EQ(gargs(b)[0].type.code, DT_UNK);
  EXPECT_NE(k->type.code, DT_UNK);
  EXPECT_EQ(gsym(b)->type.code, DT_I4);
  // The rules are global, so the entry is put back for later tests.
  implicit_rules['K' - 'A'] = typedesc{};
}

TEST_F(Merge, DerivedTypesGetComponentRecordsAndAreSharedByLayout)
{
  auto deftype = [this](const char *name) {
    locsym *t = sym(name, SC_STRUCT90, QB_SET, SC_STRUCT90);
    locsym *i = sym("I", SC_VAR, 0, NS_COMPONENT);
    i->qual = SQ_STRUCTFLD;
    i->type.code = DT_I4;
    i->size = 4;
    locsym *next = sym("NEXT", SC_REC90, 0, NS_COMPONENT);
    next->qual = SQ_STRUCTFLD;
    next->type.code = DT_REC90;
    PSetQStructsym(&next->type, t); // a linked list: the type holds itself
    next->size = 8;
    symnode *n2 = (symnode *)qcalloc(localpool, sizeof(symnode));
    n2->sym = next;
    symnode *n1 = (symnode *)qcalloc(localpool, sizeof(symnode));
    n1->sym = i;
    n1->next = n2;
    // The list runs I, then NEXT, and the record numbers in the stored entry follow it, so index 1
    // below is NEXT.
    t->members.list = n1;
    return t;
  };
  locsym *s = unit("S", SC_SUB);
  locsym *t = deftype("T");
  locsym *v = sym("V", SC_REC90, QB_DUM | QB_SET);
  v->type.code = DT_REC90;
  PSetQStructsym(&v->type, t);
  s->members.args = args({v});
  merge1();
  ASSERT_NE(t->globalnum, 0u);
  ASSERT_NE(s->globalnum, 0u);
  symbuf b = record(t->globalnum);
  ASSERT_EQ(gsym(b)->nentries, 2u);
  symbuf c = record(gnums(b)[1]);
  EXPECT_EQ(gsym(c)->qual, SQ_STRUCTFLD);
  EXPECT_STREQ(gsym(c)->namebuf, "NEXT");
  // The self-reference is stored as T's own record number, in place of the local symbol pointer.
  EXPECT_EQ(PGetQGlostruct(&gsym(c)->type), t->globalnum);
  symbuf sb = record(s->globalnum);
  EXPECT_EQ(gsym(sb)->sclass, SC_SUB);
  EXPECT_EQ(PGetQGlostruct(&gargs(sb)[0].type), t->globalnum);
  uint32_t first = t->globalnum;
  int count = glocount;
  // The same type in another unit reuses the record and its components.
  unit("U", SC_SUB);
  locsym *t2 = deftype("T");
  merge1();
  EXPECT_EQ(t2->globalnum, first);
  EXPECT_EQ(glocount, count + 1);
  EXPECT_EQ(records("T"), 1);
}

TEST_F(Merge, PassesOfDummiesAreNumberedByTheirPlaceInTheFile)
{
  // A unit whose passes were never merged leaves numbers behind that shift nothing.
  ndumuse = 5;
  locsym *a = unit("A", SC_SUB);
  locsym *x = sym("X", SC_VAR, QB_DUM | QB_SET);
  a->members.args = args({x});
  locsym *b = sym("B", SC_SUB, QB_CALLED);
  locsym *sf = sym("SF", SC_FUNC, QB_REF);
  sf->qual = SQ_STATFUN; // gets no number: its pass is dropped
  loc_dumarg_use(b, x, 0);
  loc_dumarg_use(sf, x, 1);
  loc_dumarg_use(b, x, 2);
  merge1();
  // Three passes were noted, but the one to SF is dropped, so two are stored and the numbers close
  // up: the pass with argpos 2 becomes number 2.
  EXPECT_EQ(nunkarg, 2u);
  symbuf r = record(a->globalnum);
  EXPECT_EQ(gargs(r)[0].firstuse, 1u);
  unkarg rec;
  // binrd counts positions from 0, while firstuse and next count from 1. So firstuse 1 is read at
  // position 0, its next of 2 at position 1, and a next of 0 ends the chain.
  binrd(unkargfp, 0, &rec);
  EXPECT_EQ(rec.callee, b->globalnum);
  EXPECT_EQ(rec.argpos, 0u);
  EXPECT_EQ(rec.next, 2u);
  EXPECT_EQ(rec.usage, QB_SET);
  binrd(unkargfp, 1, &rec);
  EXPECT_EQ(rec.argpos, 2u);
  EXPECT_EQ(rec.next, 0u);
}

TEST_F(Merge, GenericsRecordTheirSpecifics)
{
  unit("M", SC_MODULE);
  locsym *s1 = sym("S1", SC_SUB, QB_SET);
  locsym *s2 = sym("S2", SC_SUB, QB_SET);
  locsym *g = sym("G", SC_SUB, QB_SET);
  g->attrs = SA_SCOPE1;
  genintf *gi = (genintf *)qcalloc(localpool, sizeof(genintf));
  gi->gensym = g;
  specnode *n1 = (specnode *)qcalloc(localpool, sizeof(specnode));
  specnode *n2 = (specnode *)qcalloc(localpool, sizeof(specnode));
  n1->sym = s1;
  n2->sym = s2;
  n1->next = n2;
  gi->spechead = n1;
  gi->spectail = n2;
  // The merge finds generics through the list of the current scope, so gi has to be hung there
  // before merge1 runs.
  scopes[scopelevel].genhead = gi;
  merge1();
  ASSERT_NE(g->globalnum, 0u);
  symbuf b = record(g->globalnum);
  ASSERT_EQ(gsym(b)->nentries, 2u);
  EXPECT_EQ(gargs(b)[0].argclass, GA_SPECIFIC);
  // In a GA_SPECIFIC entry firstuse holds the record number of the specific procedure, not the
  // number of a pass as it does for a dummy.
  EXPECT_EQ(gargs(b)[0].firstuse, s1->globalnum);
  EXPECT_EQ(gargs(b)[1].firstuse, s2->globalnum);
  scopes[scopelevel].genhead = nullptr;
}

TEST_F(Merge, LibraryModeMergesOnlyWhatItRecordsArgumentsFor)
{
  libmode = true;
  unit("P", SC_PROG);
  locsym *call = sym("Q", SC_SUB, QB_CALLED);
  merge1();
  // Q is called but has no arguments recorded, so in library mode it keeps number 0 and leaves
  // nothing in the store.
  EXPECT_EQ(call->globalnum, 0u);
  EXPECT_EQ(records("Q"), 0);
  libmode = false;
}

TEST_F(Merge, LocalTypesFromStoredOnes)
{
  locsym *t = sym("T", SC_STRUCT90, QB_SET, SC_STRUCT90);
  unit("S", SC_SUB);
  t = sym("T", SC_STRUCT90, QB_SET, SC_STRUCT90);
  // Gives the type its record number without merging the unit around it.
  mergestruct(t);
  typedesc g, l;
  g.code = DT_REC90;
  PSetQGlostruct(&g, t->globalnum);
  ASSERT_EQ(glotypelocal(&g, &l), 1);
  // The stored number must lead back to the very symbol already in scope, not to a copy.
  EXPECT_EQ(PGetQStructsym(&l), t);
  typedesc c;
  c.code = DT_CHAR;
  PSetQCharsize(&c, 12);
  ASSERT_EQ(glotypelocal(&c, &l), 1);
  EXPECT_EQ(PGetQCharsize(&l), 12);
  typedesc none;
  EXPECT_EQ(glotypelocal(&none, &l), 0);
  // A descriptor without a type and a null pointer both give 0, meaning there is nothing to
  // convert.
  EXPECT_EQ(glotypelocal(nullptr, &l), 0);
}

TEST_F(Merge, StoredTypesAreImportedOnceAndMatchTheStore)
{
  // An input file after one byte: a linked-list type (records 1 and 4) and its two components.
  auto rec = [](const char *name, int cls, uint8_t qual, typedesc type, uint32_t count, uint32_t next) {
    std::string r(SYMTREC, '\0');
    glosym g{};
    strcpyn(g.namebuf, name, sizeof g.namebuf);
    g.sclass = (uint8_t)cls;
    g.qual = qual;
    g.type = type;
    g.size = 4;
    g.nentries = count;
    memcpy(r.data(), &g, sizeof g);
    // The link to the continuation record sits at SYMTDATA, behind the header. T has count 2 and
    // link 4, so its component numbers are read from record 4.
    memcpy(r.data() + SYMTDATA, &next, 4);
    return r;
  };
  typedesc none, i4, self;
  i4.code = DT_I4;
  self.code = DT_REC90;
  // Record 1 in the numbering of the input file, which the import has to translate.
  PSetQGlostruct(&self, 1);
  std::string entries(SYMTREC, '\0');
  uint32_t nums[2] = {2, 3};
  memcpy(entries.data(), nums, sizeof nums);
  std::string file = std::string(1, '\0') + rec("T", SC_STRUCT90, 0, none, 2, 4) +
                     rec("I", SC_VAR, SQ_STRUCTFLD, i4, 0, 0) + rec("NEXT", SC_REC90, SQ_STRUCTFLD, self, 0, 0) +
                     entries;
  std::string path = scratchdir() + "/types.qdb";
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
  int fp = iopen(path.c_str(), 0, nullptr, 0);
  ASSERT_NE(fp, 0);
  // With no memo the first import must do the work; the repeated call can then answer from what it
  // remembered.
  typememos = nullptr;
  qdbreccount = 4;
  uint32_t t = mergestoredtype(1, fp, 1, localpool);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(mergestoredtype(1, fp, 1, localpool), t); // memoised
  EXPECT_EQ(records("T"), 1);
  symbuf b = record(t);
  ASSERT_EQ(gsym(b)->nentries, 2u);
  symbuf c = record(gnums(b)[1]);
  EXPECT_EQ(gsym(c)->qual, SQ_STRUCTFLD);
  EXPECT_EQ(PGetQGlostruct(&gsym(c)->type), t); // remapped to the store's number
  // A second import finds the record the store holds.
  typememos = nullptr;
  EXPECT_EQ(mergestoredtype(1, fp, 1, localpool), t);
  EXPECT_EQ(records("T"), 1);
  // Record numbers begin at 1, so asking for 0 ends the process with code 4. EXPECT_EXIT runs the
  // call in a child process, and this test carries on.
  EXPECT_EXIT(qdbreadsym(fp, 0, b), testing::ExitedWithCode(4), "QdbCom \\[1\\]");
  iclose(fp);
  typememos = nullptr;
}

} // namespace
