// Usage marking: the deferred-marking mode of a statement-function body, whose marks are queued
// in creation order for the handler to apply to the actual arguments of each reference.
#include "symbols.h"

bool defer_marks;
defermark *deferhead;
defermark *defertail;

defermark *defermark_add(int kind, locsym *sym)
{
  defermark *d = (defermark *)qcalloc(localpool, sizeof(defermark));
  d->kind = (uint8_t)kind;
  d->sym = sym;
  if (defertail) defertail->next = d;
  else deferhead = d;
  defertail = d;
  return d;
}
