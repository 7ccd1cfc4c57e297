// Memory pools: first fit, splitting from the end, coalescing, flush and chunk reuse, and the
// internal errors on misuse (which end the process with status 4).
#include "base/base.h"

#include <gtest/gtest.h>

static int freeblocks(qlist *p)
{
  int n = 0;
  for (qhdr *b = p->freehead; b; b = (qhdr *)b->link) n++;
  return n;
}

TEST(Pools, BlocksAreAlignedAndDistinct)
{
  qlist *p = qcreate(0, "t-align");
  char *a = (char *)qmalloc(p, 1), *b = (char *)qmalloc(p, 13);
  EXPECT_EQ((uintptr_t)a % 8, 0u);
  EXPECT_EQ((uintptr_t)b % 8, 0u);
  EXPECT_GE(a > b ? a - b : b - a, 8);
  qdelete(p);
}

TEST(Pools, SaneFreeCoalescesInEitherOrder)
{
  qlist *p = qcreate(1, "t-sane");
  void *a = qmalloc(p, 64), *b = qmalloc(p, 64), *c = qmalloc(p, 64);
  int base = freeblocks(p);
  qfree(a);
  qfree(c);
  EXPECT_GE(freeblocks(p), base); // a and c are not neighbours
  qfree(b);                       // the block between two free neighbours joins them
  EXPECT_EQ(freeblocks(p), 1);
  EXPECT_EQ(p->freehead->size, QMINGROW);
  qdelete(p);
}

TEST(Pools, LargeRequestTakesItsOwnChunkWhole)
{
  qlist *p = qcreate(0, "t-large");
  qmalloc(p, 4 * 5000);
  EXPECT_EQ(p->chunks->size, 5000u);
  EXPECT_EQ(p->freehead, nullptr);
  EXPECT_EQ(p->obtained, (5000u + 4) * 4);
  qdelete(p);
}

TEST(Pools, SmallRemainderIsHandedOutWhole)
{
  qlist *p = qcreate(0, "t-split");
  qmalloc(p, (QMINGROW - 6) * 4); // leaves 6 words: below the split threshold
  EXPECT_EQ(p->freehead, nullptr);
  qlist *q = qcreate(0, "t-split2");
  qmalloc(q, (QMINGROW - 8) * 4); // leaves 8 words: split from the end
  ASSERT_NE(q->freehead, nullptr);
  EXPECT_EQ(q->freehead->size, 8u);
  qdelete(p);
  qdelete(q);
}

// Small requests are cut from the first free block where they leave it at least QSPLITMIN words,
// else the block is handed out whole; a pool made sane by -Z qmsane gives headers to every block.
TEST(Pools, SmallRequestsAtTheSplitThreshold)
{
  struct row {
    size_t bytes;    // request, after a first block leaves 12 free words
    uint32_t remain; // words left in the free block, 0 when it was handed out whole
  };
  static const row rows[] = {
    {1, 10},
    {8, 10},
    {16, 8},
    {20, 0}, // rounds to 6 words: 6 left would be below the threshold
    {24, 0},
  };
  for (const row &r : rows) {
    qlist *p = qcreate(0, "t-thresh");
    qmalloc(p, (QMINGROW - 12) * 4);
    qhdr *head = p->freehead;
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->size, 12u);
    // The cut without a search is the same cut, or none where the block would be handed out whole.
    char *fast = (char *)qmallocfast(p, r.bytes);
    EXPECT_EQ(fast != nullptr, r.remain != 0) << r.bytes;
    if (fast) {
      EXPECT_EQ(fast, (char *)head + r.remain * 4) << r.bytes;
      head->size += (uint32_t)(12 - r.remain); // given back, for qmalloc to cut again
    }
    char *got = (char *)qmalloc(p, r.bytes);
    if (r.remain) {
      EXPECT_EQ(p->freehead, head) << r.bytes;
      EXPECT_EQ(head->size, r.remain) << r.bytes;
      EXPECT_EQ(got, (char *)head + r.remain * 4) << r.bytes;
    } else {
      EXPECT_EQ(p->freehead, nullptr) << r.bytes;
      EXPECT_EQ(got, (char *)head) << r.bytes;
    }
    qdelete(p);
  }
  qmsanemode = true;
  qlist *p = qcreate(0, "t-qmsane");
  void *a = qmalloc(p, 16);
  EXPECT_EQ(p->sane, 1);
  EXPECT_NE(p->freehead, nullptr);
  EXPECT_EQ(qmallocfast(p, 16), nullptr); // only the search gives a block its header
  qfree(a); // a block without its header would stop the run here
  qmsanemode = false;
  qdelete(p);
}

TEST(Pools, FlushReusesReleasedChunk)
{
  qlist *p = qcreate(0, "t-flush");
  qmalloc(p, 4 * 9000);
  qchunk *big = p->chunks;
  qflush(p);
  EXPECT_EQ(p->chunks, nullptr);
  EXPECT_EQ(p->obtained, 0u);
  qlist *q = qcreate(0, "t-reuse");
  qmalloc(q, 4 * 8000);
  EXPECT_EQ(q->chunks, big);            // the released chunk serves before the system is asked
  EXPECT_EQ(q->chunks->size, 8000u);    // at the requested size
  qdelete(q);
  qdelete(p);
}

TEST(Pools, DeleteLastLeavesPreviousAtHead)
{
  qlist *a = qcreate(0, "t-a");
  qlist *b = qcreate(0, "t-b");
  EXPECT_EQ(qchain, b);
  qdelete(b);
  EXPECT_EQ(qchain, a);
  qdelete(a);
}

TEST(Pools, StrdupCopies)
{
  qlist *p = qcreate(0, "t-str");
  char *s = qstrdup(p, "hello");
  EXPECT_STREQ(s, "hello");
  qdelete(p);
}

TEST(PoolsDeath, MisuseIsInternalError)
{
  EXPECT_EXIT(
    {
      qlist *p = qcreate(0, "t-zero");
      qmalloc(p, 0);
    },
    testing::ExitedWithCode(4), "internal error in routine qmalloc");
  EXPECT_EXIT(
    {
      qlist *p = qcreate(1, "t-bad");
      int *x = (int *)qmalloc(p, 16);
      x[-2] = 7; // damage the free code
      qfree(x);
    },
    testing::ExitedWithCode(4), "qfree: bad freecode");
  EXPECT_EXIT(qflush(nullptr), testing::ExitedWithCode(4), "qflush \\[NULL\\]");
}
