// Named memory pools: first-fit blocks carved from large chunks, a free list kept in address
// order, single frees only in sane pools, and one global list that hands chunks released by a
// flush to the next pool that grows, so memory taken from the system is never given back.
#include "base.h"

#include <cstdlib>
#include <cstring>

// Newest pool first; qtable stays at the tail because qcreate links new pools in front.
qlist *qchain;
qchunk *qreuse;
bool qmsanemode;
bool qmdebugmode;
bool debugmode;

constexpr uint32_t WORD = QWORDBYTES;
constexpr uint32_t HDRWORDS = 4;   // a block or chunk header
constexpr uint32_t ALIGNWORDS = QALIGNWORDS;

// Pool descriptors are allocated here. It is sane so that qdelete can give back a single
// descriptor through qfree.
static qlist qtabledesc = {nullptr, nullptr, 1, "qtable", 0, nullptr, nullptr};
static qlist *const qtable = &qtabledesc;

// Must run before the chain is used in qcreate, which writes through qchain->prev.
static void linkfirst()
{
  if (!qchain) qchain = qtable;
}

// Rounds up to whole words, then to a multiple of ALIGNWORDS. The limit of half the 32-bit range
// leaves room for HDRWORDS to be added later.
static uint32_t wordsfor(size_t n)
{
  size_t words = (n + WORD - 1) / WORD;
  words = (words + ALIGNWORDS - 1) / ALIGNWORDS * ALIGNWORDS;
  if (words > UINT32_MAX / 2) sysmsg("@F-NOMEM", "\nout of memory");
  return (uint32_t)words;
}

static char *chunkbody(qchunk *c) { return (char *)c + HDRWORDS * WORD; }

qlist *qcreate(int sane, const char *name)
{
  linkfirst();
  qlist *pool = (qlist *)qmalloc(qtable, sizeof(qlist));
  // The memory may be reused and hold old bytes; the pool must start with null chunks and
  // freehead.
  memset(pool, 0, sizeof *pool);
  pool->sane = sane ? 1 : 0;
  size_t n = strlen(name);
  if (n > QNAMELEN - 1) n = QNAMELEN - 1;
  memcpy(pool->name, name, n);
  pool->name[n] = 0;
  pool->next = qchain;
  qchain->prev = pool;
  qchain = pool;
  return pool;
}

// The total covers chunks owned by pools, headers included; chunks waiting on qreuse are summed
// separately.
void qmemreport(const char *bytes, const char *poolname)
{
  sysmsg("E-NOMEM", "\ncan't qmalloc %s bytes for '%s'", bytes, poolname);
  unsigned long total = 0;
  for (qlist *p = qchain; p; p = p->next) {
    fprintf(stderr, "    qlist %s contains %d bytes\n", p->name, (int)p->obtained);
    total += p->obtained;
  }
  unsigned long reuse = 0, largest = 0;
  for (qchunk *c = qreuse; c; c = c->next) {
    reuse += (unsigned long)c->size * WORD + 16;
    if ((unsigned long)c->size * WORD > largest) largest = (unsigned long)c->size * WORD;
  }
  fprintf(stderr, "    pool contains %d bytes with largest block being %d bytes\n", (int)reuse, (int)largest);
  fprintf(stderr, "    for a total of %d bytes currently allocated\n", (int)total);
}

// Best fit among released chunks; the search stops at an exact fit.
static qchunk *takereused(uint32_t words)
{
  // Keeps the address of the link rather than the chunk, so the winner can be unlinked without a
  // previous pointer. With sizes 300, 120, 200 and a request for 150, 300 is taken first, 120
  // skipped, and 200 wins.
  qchunk **best = nullptr;
  for (qchunk **pp = &qreuse; *pp; pp = &(*pp)->next) {
    if ((*pp)->size < words) continue;
    if (!best || (*pp)->size < (*best)->size) best = pp;
    if ((*pp)->size == words) break;
  }
  if (!best) return nullptr;
  qchunk *c = *best;
  *best = c->next;
  if (qmdebugmode) fprintf(stderr, "retrieved (%p-%p)\n", (void *)c, (void *)(chunkbody(c) + c->size * WORD));
  return c;
}

void qgrow(qlist *pool, uint32_t words)
{
  if (words < QMINGROW) words = QMINGROW;
  qchunk *c = takereused(words);
  if (!c) {
    size_t bytes = ((size_t)words + HDRWORDS) * WORD;
    c = (qchunk *)malloc(bytes);
    if (!c) {
      if (debugmode) {
        char num[32];
        snprintf(num, sizeof num, "%lu", (unsigned long)bytes);
        qmemreport(num, pool->name);
      }
      sysmsg("@F-NOMEM", "\nout of memory");
    }
    if (qmdebugmode) fprintf(stderr, "malloced (%p-%p)\n", (void *)c, (void *)((char *)c + bytes));
  }
  c->next = pool->chunks;
  pool->chunks = c;
  c->size = words;
  pool->obtained += (words + HDRWORDS) * WORD;
  // Dresses the whole chunk body as one allocated block, so qfree can file it in address order.
  // This works for pools that are not sane too, because the header is built here.
  qhdr *h = (qhdr *)chunkbody(c);
  h->link = pool;
  h->freecode = words + QFREECODE;
  h->size = words;
  qfree((char *)h + HDRWORDS * WORD);
}

// Takes the first free block that is large enough; if there is none, qgrow adds one of at least
// that size and the search repeats.
void *qmallocsearch(qlist *pool, size_t n)
{
  if (n < 1) interr("qmalloc");
  uint32_t words = wordsfor(n);
  // The pool stays sane from here on. Blocks it handed out earlier without a header must not go to
  // qfree.
  if (qmsanemode) pool->sane = 1;
  if (pool->sane) words += HDRWORDS;
  for (;;) {
    qhdr **pp = &pool->freehead;
    while (*pp && (*pp)->size < words) pp = (qhdr **)&(*pp)->link;
    if (*pp) {
      qhdr *b = *pp;
      char *area;
      // A remainder below QSPLITMIN is not kept as a free block; the whole block leaves the list.
      if (b->size - words < QSPLITMIN) {
        *pp = (qhdr *)b->link;
        area = (char *)b;
      } else {
        // Carves from the tail, so the free block keeps its address, link and place in the list.
        // From 100 words a request for 40 leaves 60, and the area starts 60 words in.
        b->size -= words;
        area = (char *)b + (size_t)b->size * WORD;
      }
      if (!pool->sane) return area;
      qhdr *h = (qhdr *)area;
      // An allocated block's link names its owner, which is how qfree finds the pool from the
      // pointer alone.
      h->link = pool;
      h->freecode = words + QFREECODE;
      h->size = words;
      return area + HDRWORDS * WORD;
    }
    qgrow(pool, words);
  }
}

char *qstrdup(qlist *pool, const char *s)
{
  size_t n = strlen(s) + 1;
  char *p = (char *)qmalloc(pool, n);
  memcpy(p, s, n);
  return p;
}

static char *blockend(qhdr *b) { return (char *)b + (size_t)b->size * WORD; }

// The pointer must come from a sane pool, as the header just before it supplies the size and
// owner.
void qfree(void *p)
{
  qhdr *b = (qhdr *)((char *)p - HDRWORDS * WORD);
  if (qmsanemode && b->freecode != b->size + QFREECODE) b->freecode ^= 1;
  if (b->freecode != b->size + QFREECODE) interr("qfree: bad freecode");
  if (qmsanemode) b->freecode ^= 1;
  qlist *pool = (qlist *)b->link;
  // From here the link means the next free block, no longer the owning pool.
  b->link = nullptr;
  if (!pool->freehead) {
    pool->freehead = b;
    if (qmdebugmode) fprintf(stderr, "LIST %p... placed (%p-%p)\n", (void *)pool, (void *)b, (void *)blockend(b));
    return;
  }
  qhdr *prev = nullptr, *next = pool->freehead;
  while (next && (char *)next < (char *)b) {
    prev = next;
    next = (qhdr *)next->link;
  }
  if (qmdebugmode) {
    if (next)
      fprintf(stderr, "LIST %p... (%p-%p) (%p-%p) (%p-%p)\n", (void *)pool, (void *)prev,
              prev ? (void *)blockend(prev) : nullptr, (void *)b, (void *)blockend(b), (void *)next,
              (void *)blockend(next));
    else
      fprintf(stderr, "LIST %p... (%p-%p) (%p-%p) (NULL)\n", (void *)pool, (void *)prev,
              prev ? (void *)blockend(prev) : nullptr, (void *)b, (void *)blockend(b));
  }
  // Touching blocks are fine and get merged; only a real overlap stops here.
  if (prev && blockend(prev) > (char *)b) interr("qfree (previous overlap)");
  if (next && blockend(b) > (char *)next) interr("qfree (next overlap)");
  qhdr *cur;
  // prev already links to next, so growing it is enough. Blocks at words 0-40, 40-60 and 60-100
  // become 0-60 here and 0-100 in the step below. Chunk headers keep blocks of different chunks
  // from touching.
  if (prev && blockend(prev) == (char *)b) {
    prev->size += b->size;
    cur = prev;
  } else {
    b->link = next;
    if (prev) prev->link = b;
    else pool->freehead = b;
    cur = b;
  }
  if (next && blockend(cur) == (char *)next) {
    cur->size += next->size;
    cur->link = next->link;
  }
}

// Every pointer into the pool becomes invalid at once, but the pool itself can be used again.
void qflush(qlist *pool)
{
  if (!pool) interr("qflush [NULL]");
  if (qmdebugmode) fprintf(stderr, "LIST %p... FLUSHED\n", (void *)pool);
  qchunk *c = pool->chunks;
  while (c) {
    // Saved first, because c->next is about to be redirected into qreuse.
    qchunk *nx = c->next;
    if (qmsanemode) memset(chunkbody(c), 0, (size_t)c->size * WORD);
    if (qmdebugmode) fprintf(stderr, "stored (%p-%p)\n", (void *)c, (void *)(chunkbody(c) + c->size * WORD));
    c->next = qreuse;
    qreuse = c;
    c = nx;
  }
  pool->chunks = nullptr;
  pool->freehead = nullptr;
  pool->obtained = 0;
}

void qdelete(qlist *pool)
{
  // Flushing hands the chunks on while the descriptor still exists. The descriptor is freed last,
  // after its links have been read.
  qflush(pool);
  if (pool->next) pool->next->prev = pool->prev;
  if (pool->prev) pool->prev->next = pool->next;
  if (qchain == pool) qchain = pool->next;
  qfree(pool);
}

void qmcheckp(const char *label, const void *p)
{
  if (!qmsanemode) return;
  const qhdr *h = (const qhdr *)((const char *)p - HDRWORDS * WORD);
  // A very low header address is reported without reading the header. In this mode qfree alters
  // the code of a freed block, so a stale pointer can be caught too.
  if ((uintptr_t)h <= 65535 || h->freecode != h->size + QFREECODE) {
    char text[128];
    snprintf(text, sizeof text, "%s: qmcheckp: %lx", label, (unsigned long)(uintptr_t)p);
    interr(text);
  }
}
