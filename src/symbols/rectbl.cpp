// The record-name string table: component path texts of the use records, interned once for the
// whole run. Texts live in blocks that never move, so an interned text stays valid as the table
// grows; chains of 1,024 buckets are sorted byte-wise.
#include "symbols.h"

#include <cstring>

struct rectext {
  const char *text; // in a text block, NUL-terminated after len bytes
  int len;
  rectext *next;
};

struct rectblock {
  char *bytes;
  size_t used;
  size_t size;
};

static rectext *recbuckets[NBUCKETS];
static rectblock curblock; // the block being filled; full blocks stay where they are

void rectbl_init()
{
  for (rectext *&b : recbuckets) b = nullptr;
  curblock = rectblock{};
}

// Byte-wise order over the lengths, a prefix sorting first.
static int textcmp(const char *a, int la, const char *b, int lb)
{
  int c = memcmp(a, b, (size_t)(la < lb ? la : lb));
  if (c) return c;
  return la == lb ? 0 : la < lb ? -1 : 1;
}

// Room for n bytes: a new block when the current one cannot hold them.
static char *textroom(size_t n)
{
  if (!recordpool) recordpool = qcreate(0, "record");
  if (curblock.used + n > curblock.size) {
    size_t size = n > (size_t)RECTBLSIZE ? n : (size_t)RECTBLSIZE;
    curblock.bytes = (char *)qmalloc(recordpool, size);
    curblock.size = size;
    curblock.used = 0;
  }
  char *p = curblock.bytes + curblock.used;
  curblock.used += n;
  return p;
}

const char *rectbl_intern(const char *text, int len)
{
  if (!text || len < 0) return nullptr;
  rectext **link = &recbuckets[hashname(text, len)];
  for (; *link; link = &(*link)->next) {
    int c = textcmp(text, len, (*link)->text, (*link)->len);
    if (c == 0) return (*link)->text;
    if (c < 0) break;
  }
  char *copy = textroom((size_t)len + 1);
  memcpy(copy, text, (size_t)len);
  copy[len] = 0;
  rectext *node = (rectext *)qmalloc(recordpool, sizeof(rectext));
  *node = rectext{copy, len, *link};
  *link = node;
  return copy;
}
