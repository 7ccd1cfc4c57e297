// Merging units into the global store: the services the analysis calls on the way, so far the
// type codes the generic codes stand for under the configured default kinds and the search of the
// intrinsic name table.
#include "global.h"

#include "../expr/expr.h"
#include "../symbols/symbols.h"

#include <cstring>

// Before a unit has built its default types the generic codes keep their family's usual sizes.
static int usualcode(int kw)
{
  switch (kw) {
  case TK_LOGICAL: return DT_L4;
  case TK_INTEGER: return DT_I4;
  case TK_REAL: return DT_R4;
  case TK_COMPLEX: return DT_C8;
  default: return DT_R8;
  }
}

int dfltcode(int code)
{
  int kw;
  switch (code & 0xFF) {
  case DT_LOG: kw = TK_LOGICAL; break;
  case DT_INT: kw = TK_INTEGER; break;
  case DT_REAL: kw = TK_REAL; break;
  case DT_DBLE: kw = TK_DOUBLE; break;
  case DT_CPX: kw = TK_COMPLEX; break;
  default: return code & 0xFF;
  }
  return default_types[kw] ? default_types[kw] : usualcode(kw);
}

// Lower-bound bisection, so that a name with two rows is found at its first row first.
const intrname *intrsearch(const char *name, const intrname *row)
{
  const intrname *lo = row ? row + 1 : intrtable;
  const intrname *hi = intrtable_end;
  while (lo < hi) {
    const intrname *mid = lo + (hi - lo) / 2;
    if (strcmp(mid->name, name) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo < intrtable_end && strcmp(lo->name, name) == 0 ? lo : nullptr;
}
