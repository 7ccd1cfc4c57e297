// Deferred EQUIVALENCE layout: element offsets, rings of relative offsets, groups joined to COMMON
// blocks, and the bound, rank and contradiction reports at the statement's line.
#include "unitfix.h"

#include "../../src/base/base.h"
#include "../../src/statements/statements.h"

namespace {

struct Equiv : LocalUnit {
  void SetUp() override
  {
    LocalUnit::SetUp();
    openunit("S", SC_SUB);
    neqvrecs = 0;
  }

  // A REAL*4 variable with the given extents (lower bound 1), none for a scalar.
  static locsym *real(const char *name, std::initializer_list<int> extents = {})
  {
    locsym *s = make(name);
    s->type.code = DT_R4;
    dimnode **tail = &s->dims;
    int64_t n = 1;
    for (int e : extents) {
      dimnode *d = (dimnode *)qcalloc(localpool, sizeof(dimnode));
      d->lower = 1, d->upper = e;
      *tail = d, tail = &d->next;
      n *= e;
    }
    s->size = 4 * n;
    return s;
  }

  static locsym *block(const char *name, std::initializer_list<locsym *> members)
  {
    locsym *b = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, SC_COM);
    b->sclass = SC_COM;
    comnode **tail = &b->members.common;
    for (locsym *m : members) {
      comnode *n = (comnode *)qcalloc(localpool, sizeof(comnode));
      n->sym = m;
      *tail = n, tail = &n->next;
      m->flags |= CP_COMBLK;
      m->link = b;
    }
    comsize(b);
    return b;
  }

  // One object of a group; more: another object of the group follows.
  static void object(locsym *s, std::initializer_list<int> subs, bool more, int line = 20)
  {
    eqvrec r = {};
    r.sym = s;
    for (int v : subs) r.subs[r.nsubs++] = v;
    r.more = more;
    r.line = (uint32_t)line;
    if (neqvrecs == 0) {
      if (!eqvfpno) eqvfpno = iopen(nullptr, 35, nullptr, 0);
      else iseek(eqvfpno, 0);
    }
    neqvrecs++;
    iwrite(eqvfpno, &r, (int)sizeof r);
  }
};

TEST_F(Equiv, RingOffsets)
{
  locsym *a = real("A", {10}), *b = real("B"), *c = real("C");
  object(a, {3}, true);
  object(b, {}, true);
  object(c, {}, false);
  chkequiv();
  EXPECT_EQ(neqvrecs, 0);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_TRUE(a->flags & CP_EQVGRP);
  EXPECT_EQ(b->offset - a->offset, 8); // B lies 8 bytes into A's storage
  EXPECT_EQ(c->offset, b->offset);
}

TEST_F(Equiv, BoundsRankAndContradiction)
{
  locsym *a = real("A", {10}), *b = real("B"), *m = real("M", {2, 3}), *x = real("X");
  locsym *y = real("Y", {2});
  dialect = 1; // no DEC, Sun or SGI bit: one subscript for a rank-2 array is refused
  object(a, {11}, true);
  object(b, {}, false);
  object(x, {2}, true, 21);
  object(x, {}, false, 21);
  object(m, {3}, true, 22);
  object(b, {}, false, 22);
  object(x, {}, true, 23);
  object(y, {1}, false, 23);
  object(x, {}, true, 24);
  object(y, {2}, false, 24);
  chkequiv();
  ASSERT_NE(findmsg(176), nullptr);
  EXPECT_EQ(findmsg(176)->arg1, 1);
  EXPECT_EQ(findmsg(176)->loc, LOC_SHOWN);
  EXPECT_EQ(countmsg(174), 1);
  EXPECT_EQ(countmsg(175), 1);
  EXPECT_EQ(countmsg(173), 1);
  EXPECT_EQ(findmsg(173)->sym0, x);
  EXPECT_EQ(findmsg(173)->sym1, y);
}

TEST_F(Equiv, OneSubscriptForRankTwoByDialect)
{
  locsym *m = real("M", {2, 3}), *b = real("B");
  dialect = 2;
  object(m, {4}, true);
  object(b, {}, false);
  chkequiv();
  EXPECT_EQ(countmsg(175), 0);
  EXPECT_EQ(b->offset - m->offset, 12);
}

TEST_F(Equiv, JoinedToCommon)
{
  locsym *x = real("X"), *y = real("Y", {10}), *p = real("P"), *q = real("Q", {4});
  locsym *blk = block("C", {x});
  locsym *blk2 = block("D", {p});
  object(x, {}, true);
  object(y, {2}, false);
  object(p, {}, true, 25);
  object(q, {1}, false, 25);
  chkequiv();
  ASSERT_NE(findmsg(172), nullptr);
  EXPECT_EQ(findmsg(172)->sym0, y);
  EXPECT_EQ(y->offset, 0);
  EXPECT_EQ(y->link, blk);
  EXPECT_TRUE(y->usage & QB_ALI);
  EXPECT_EQ(blk->size, 40);
  EXPECT_EQ(q->link, blk2);
  EXPECT_EQ(q->offset, 0);
  EXPECT_EQ(blk2->size, 16);
  EXPECT_EQ(countmsg(172), 1);
}

} // namespace
