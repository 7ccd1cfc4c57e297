// Symbol lookup until the local symbol table lands: every request with insertion makes a new
// record in the pool "local".
#include "symbols.h"

locsym *loc_lookup(const char *name, int len, int flags, int space)
{
  (void)space;
  if (!(flags & LK_INSERT) || !localpool || len <= 0) return nullptr;
  if (len > 63) len = 63;
  locsym *s = (locsym *)qcalloc(localpool, sizeof(locsym));
  s->name = (char *)qmalloc(localpool, (size_t)len + 1);
  for (int i = 0; i < len; i++) s->name[i] = name[i];
  s->name[len] = 0;
  s->owner = s;
  return s;
}
