// Usage marking: the referenced-before-set mark, one use entry per source position (lines of
// continued statements, INCLUDE files), storage association through EQUIVALENCE and COMMON,
// components of designators, Cray pointers, host variables and the first uses of other units.
#include "unitfix.h"

#include <string>

namespace {

struct Usage : LocalUnit {
  static int uses(const locsym *s)
  {
    int n = 0;
    for (const locxref *e = s->usehead; e; e = e->next) n++;
    return n;
  }

  // A REAL variable of n elements at a byte offset.
  static locsym *real(const char *name, int64_t offset, int64_t n)
  {
    locsym *s = make(name);
    s->type.code = DT_R4;
    s->offset = offset;
    s->size = 4 * n;
    return s;
  }

  static void ring(std::initializer_list<locsym *> members)
  {
    locsym *first = *members.begin(), *prev = nullptr;
    for (locsym *m : members) {
      m->flags |= CP_EQVGRP;
      if (prev) prev->link = m;
      prev = m;
    }
    prev->link = first;
  }
};

TEST_F(Usage, ReferencedBeforeSet)
{
  openunit("S", SC_SUB);
  locsym *x = make("X"), *y = make("Y"), *d = make("D");
  markuse(x, QB_REF, 1);
  EXPECT_TRUE(x->usage & QB_RBS);
  EXPECT_TRUE(x->usehead->usage & QB_RBS);
  markuse(y, QB_SET, 1);
  statement("Z=Y", 11);
  markuse(y, QB_REF, 3);
  EXPECT_FALSE(y->usage & QB_RBS);
  // A name initialised by DATA is never referenced before set.
  markuse(d, QB_INIT, 1);
  markuse(d, QB_REF, 3);
  EXPECT_FALSE(d->usage & QB_RBS);
  EXPECT_EQ(countmsg(823), 0);
}

TEST_F(Usage, OneEntryPerPosition)
{
  openunit("S", SC_SUB);
  locsym *x = make("X");
  markuse(x, QB_DECL, 1);
  markuse(x, QB_SET, 1);
  ASSERT_EQ(uses(x), 1);
  EXPECT_EQ(x->usehead->usage, QB_DECL | QB_SET);
  EXPECT_EQ(x->usehead->line, 10u);
  EXPECT_EQ(x->usehead->col, 1);
  EXPECT_EQ(x->firstline, 10u);
  markuse(x, QB_REF, 3);
  EXPECT_EQ(uses(x), 2);
  EXPECT_EQ(x->usetail->col, 3);
}

TEST_F(Usage, ContinuationAfterCommentTakesThePhysicalLine)
{
  openunit("S", SC_SUB);
  locsym *y = make("Y");
  // Y on the continuation line, which follows a comment line: line 22, not 21.
  statement("X=\nY", 20);
  stmtlnum[1] = 22;
  markuse(y, QB_REF, 3);
  EXPECT_EQ(y->usehead->line, 22u);
}

TEST_F(Usage, UseInAnIncludeFileIsItsOwn)
{
  openunit("S", SC_SUB);
  locsym *x = make("X");
  markuse(x, QB_SET, 1);
  incdepth = 1;
  inctab[0] = incframe{};
  inctab[0].path = "inc.h";
  inctab[0].filetime = 77;
  markuse(x, QB_SET, 1);
  ASSERT_EQ(uses(x), 2);
  EXPECT_EQ(x->usetail->incpath, std::string("inc.h"));
  EXPECT_EQ(x->usetail->incmtime, 77u);
  EXPECT_EQ(x->usetail->line, x->usehead->line);
  EXPECT_EQ(x->usetail->col, x->usehead->col);
}

// Two uses at one place are one entry, the include file compared by its name whatever string
// holds it; the same whether the use is recorded on its common path or on the general one (a pool
// made sane serves no record without a search), and a pass that does not report records none.
TEST_F(Usage, OnePlaceIsOneEntryOnEveryPath)
{
  static char copy[] = "inc.h", other[] = "other.h";
  static const char *const inc = "inc.h";
  struct row {
    const char *first, *second; // the include file of each use, null outside one
    int entries;
  };
  static const row rows[] = {
    {nullptr, nullptr, 1}, {inc, inc, 1}, {inc, copy, 1}, {inc, other, 2}, {nullptr, inc, 2}, {inc, nullptr, 2},
  };
  openunit("S", SC_SUB);
  for (int sane = 0; sane < 2; sane++)
    for (const row &r : rows) {
      qmsanemode = sane == 1;
      std::string name = "V" + std::to_string(sane) + "_" + std::to_string(&r - rows);
      locsym *v = make(name.c_str());
      for (const char *path : {r.first, r.second}) {
        incdepth = path ? 1 : 0;
        inctab[0] = incframe{};
        inctab[0].path = path;
        markuse(v, QB_REF, 3);
      }
      qmsanemode = false;
      incdepth = 0;
      EXPECT_EQ(uses(v), r.entries) << name << " sane " << sane;
      EXPECT_EQ(v->usetail->col, 3) << name;
      EXPECT_EQ(v->usetail->line, 10u) << name;
      EXPECT_EQ(v->usetail->usage, QB_REF | QB_RBS) << name;
      EXPECT_EQ(v->usetail->incpath, r.entries == 1 ? r.first : r.second) << name;
    }
  reportpass = 0;
  locsym *w = make("W");
  w->firstline = 0;
  markuse(w, QB_SET, 3);
  markuse(w, QB_REF, 3);
  EXPECT_EQ(w->usehead, nullptr);
  EXPECT_EQ(w->firstline, 10u);
  EXPECT_EQ(w->usage & (QB_SET | QB_REF | QB_RBS), QB_SET | QB_REF);
}

TEST_F(Usage, EquivalenceMarksTheSharedStorage)
{
  // REAL B(10); EQUIVALENCE (A, B(2)); and C beside B, sharing nothing with A.
  openunit("S", SC_SUB);
  locsym *b = real("B", 0, 10), *a = real("A", 4, 1), *c = real("C", 40, 1);
  ring({a, b, c});
  markuse(a, QB_SET, 1);
  EXPECT_TRUE(b->usage & QB_SET);
  ASSERT_TRUE(b->usehead);
  EXPECT_EQ(b->usehead->assoc, 1);
  EXPECT_EQ(a->usehead->assoc, 0);
  EXPECT_FALSE(c->usage & QB_SET);
  // DATA for A: B becomes indirectly initialised.
  statement("DATAA/1./", 11);
  markuse(a, QB_INIT, 5);
  EXPECT_TRUE(b->usage & QB_INDINIT);
  EXPECT_FALSE(b->usage & QB_INIT);
}

TEST_F(Usage, LongAndRenamedRingsAreWalkedOnce)
{
  openunit("S", SC_SUB);
  // 3,000 scalars on one array.
  locsym *big = real("BIG", 0, 3000);
  std::vector<locsym *> all{big};
  for (int i = 0; i < 3000; i++) all.push_back(real(("S" + std::to_string(i)).c_str(), 4 * i, 1));
  for (size_t i = 0; i < all.size(); i++) {
    all[i]->flags |= CP_EQVGRP;
    all[i]->link = all[(i + 1) % all.size()];
  }
  for (size_t i = 1; i < all.size(); i++) markuse(all[i], QB_SET, 1);
  EXPECT_EQ(uses(big), 1);
  EXPECT_TRUE(big->usage & QB_SET);
  // A renamed import joins the ring of its module copy, which does not come back to it.
  locsym *r = real("R", 0, 1), *m1 = real("M1", 0, 1), *m2 = real("M2", 0, 1);
  r->attrs |= SA_USERENAME;
  r->flags = m1->flags = m2->flags = CP_EQVGRP;
  r->link = m1, m1->link = m2, m2->link = m1;
  markuse(r, QB_SET, 1);
  EXPECT_EQ(uses(m1), 1);
  EXPECT_EQ(uses(m2), 1);
}

TEST_F(Usage, CommonMembersOverlapOnlyThroughEquivalence)
{
  openunit("S", SC_SUB);
  locsym *blk = loc_lookup("B", 1, LK_INSERT, SC_COM);
  blk->sclass = SC_COM;
  locsym *x = real("X", 0, 1), *y = real("Y", 4, 1), *z = real("Z", 0, 2);
  comnode *nodes[3];
  locsym *members[] = {x, y, z};
  for (int i = 0; i < 3; i++) {
    nodes[i] = (comnode *)qcalloc(localpool, sizeof(comnode));
    nodes[i]->sym = members[i];
    members[i]->flags |= CP_COMBLK;
    members[i]->link = blk;
    if (i) nodes[i - 1]->next = nodes[i];
  }
  blk->members.common = nodes[0];
  markuse(x, QB_SET, 1);
  EXPECT_FALSE(z->usage & QB_SET);
  // Z moved in by EQUIVALENCE: X and Y share its storage.
  markuse(z, QB_ALI, 1);
  markuse(y, QB_REF, 3);
  EXPECT_TRUE(z->usage & QB_REF);
  EXPECT_FALSE(x->usage & QB_REF);
}

TEST_F(Usage, ComponentsMarkTheirEnclosingObjects)
{
  openunit("S", SC_SUB);
  locsym *a = make("A", SC_REC90), *b = make("B", SC_REC90);
  locsym *ab = loc_lookup("B", 1, LK_INSERT, NS_COMPONENT), *abc = loc_lookup("C", 1, LK_INSERT, NS_COMPONENT);
  statement("A%B%C=1", 10);
  locsym *chain[] = {a, ab, abc};
  markuse_desig(chain, 3, QB_SET, 1, 1, 5);
  EXPECT_TRUE(abc->usage & QB_SET);
  EXPECT_TRUE(ab->usage & QB_SET);
  EXPECT_TRUE(a->usage & QB_SET);
  ASSERT_TRUE(abc->usehead);
  EXPECT_EQ(abc->usehead->comppath, std::string("A%B%C"));
  EXPECT_EQ(ab->usehead->comppath, nullptr);
  // A%K(B%K(1)) = 3: the subscript's designator is B%K, a reference; the set goes to A.
  statement("A%K(B%K(1))=3", 11);
  locsym *k = loc_lookup("K", 1, LK_INSERT, NS_COMPONENT);
  locsym *outer[] = {a, k}, *inner[] = {b, k};
  markuse_desig(inner, 2, QB_REF, 5, 5, 7);
  markuse_desig(outer, 2, QB_SET, 1, 1, 11);
  EXPECT_TRUE(b->usage & QB_REF);
  EXPECT_FALSE(b->usage & QB_SET);
  EXPECT_TRUE(a->usetail->usage & QB_SET);
}

TEST_F(Usage, CrayPointeeReferencesItsPointer)
{
  openunit("S", SC_SUB);
  locsym *p = make("P"), *v = make("V");
  p->flags |= CP_POINTER;
  v->flags |= CP_PTRBASED;
  v->link = p;
  markuse(v, QB_SET, 1);
  EXPECT_TRUE(p->usage & QB_REF);
  EXPECT_TRUE(v->usage & QB_SET);
}

TEST_F(Usage, EveryUseOfAPointerRecordReferencesIt)
{
  openunit("S", SC_SUB);
  locsym *p = make("P", SC_REC90), *r = make("R", SC_REC90);
  p->type.code = r->type.code = DT_REC90;
  p->attrs |= SA_POINTER;
  markuse(p, QB_SET, 1);
  markuse(r, QB_SET, 1);
  markuse(nullptr, QB_SET, 1);
  EXPECT_EQ(p->usage & (QB_SET | QB_REF), QB_SET | QB_REF);
  EXPECT_EQ(r->usage & (QB_SET | QB_REF), QB_SET);
}

TEST_F(Usage, HostVariableFirstReferencedInAContainedProcedure)
{
  openunit("HOST", SC_PROG);
  locsym *h = make("H"), *g = make("G");
  markuse(g, QB_SET, 1);
  openunit("INNER", SC_SUB);
  markuse(h, QB_REF, 1);
  statement("X=H", 11);
  markuse(h, QB_REF, 3);
  EXPECT_EQ(countmsg(823), 1);
  // A host variable set in the host is no longer one to report; both are remembered once.
  markuse(g, QB_REF, 3);
  EXPECT_EQ(countmsg(823), 1);
  int nodes = 0;
  for (const pxrefnode *n = pxrefhead['H' - 'A']; n; n = n->next) nodes += n->sym == h;
  EXPECT_EQ(nodes, 1);
  EXPECT_EQ(pxrefhead['H' - 'A']->use, h->usehead);
  ASSERT_TRUE(pxrefhead['G' - 'A']);
  EXPECT_EQ(pxrefhead['G' - 'A']->sym, g);
}

TEST_F(Usage, StatementFunctionBodyQueuesItsMarks)
{
  openunit("S", SC_SUB);
  locsym *x = make("X");
  defer_marks = true;
  markuse(x, QB_REF, 1);
  defer_marks = false;
  EXPECT_EQ(x->usage, 0u);
  ASSERT_TRUE(deferhead);
  EXPECT_EQ(deferhead->kind, DM_USAGE);
  EXPECT_EQ(deferhead->sym, x);
  EXPECT_EQ(deferhead->bits, QB_REF);
}

TEST_F(Usage, TheListingsTable)
{
  std::string letters;
  for (const usagerow &r : usagetbl) letters += r.letter;
  EXPECT_EQ(letters, "DRSXEPFLGIiABNMZcCd?");
  EXPECT_EQ(usagetbl[12].bit, QB_BOUND);
  EXPECT_STREQ(usagetbl[12].text, "Array bound  ");
}

} // namespace
