// Stand-in until storage sizes land: the product of the extents, 0 for a bound that is not a
// constant, 1 for a scalar.
#include "symbols.h"

uint32_t elemcount(const locsym *sym)
{
  uint32_t n = 1;
  for (const dimnode *d = sym ? sym->dims : nullptr; d; d = d->next) {
    if (d->flags & DIM_NONCONST) return 0;
    n *= (uint32_t)((int64_t)d->upper - d->lower + 1);
  }
  return n;
}
