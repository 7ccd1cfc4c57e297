// Cross-reference selection rules: the -X words become a list of include and exclude rules, newest
// first; the listings ask it, entity by entity, whether to show something. The newest rule that
// applies decides.
#include "global.h"

#include "../symbols/symbols.h"

#include <cstring>

xrule *xrules;

void addxrule(uint32_t include, uint32_t negusage, uint64_t usage, uint32_t negkind, uint32_t kind,
              uint32_t negclass, uint32_t cls, const char *pattern)
{
  qlist *pool = runpermpool();
  xrule *r = (xrule *)qcalloc(pool, sizeof(xrule));
  r->include = include;
  r->negusage = negusage;
  r->usage = usage;
  r->negkind = negkind;
  r->kind = kind;
  r->negclass = negclass;
  r->cls = cls;
  if (pattern) {
    size_t n = strnlen(pattern, XRPATLEN);
    r->pattern = (char *)qmalloc(pool, n + 1);
    memcpy(r->pattern, pattern, n);
    r->pattern[n] = 0;
  }
  r->next = xrules;
  xrules = r;
}

// A selector the caller supplies (have) against a rule's mask: plain rules need a shared bit,
// negated ones none. A rule without the mask, or a caller without the selector, always passes.
static bool selects(uint64_t have, uint64_t mask, uint32_t negate)
{
  if (!have || !mask) return true;
  return ((have & mask) != 0) != (negate != 0);
}

uint32_t matchxrule(uint32_t cls, uint32_t kind, uint64_t usage, const char *name)
{
  for (const xrule *r = xrules; r; r = r->next) {
    // An exclude rule must not remove what it cannot see.
    if (!r->include && ((r->pattern && !name) || (r->cls && !cls) || (r->kind && !kind) ||
                        (r->usage && !usage)))
      continue;
    if (r->pattern && name && wildmatch(r->pattern, name) != 0) continue;
    if (!selects(cls, r->cls, r->negclass)) continue;
    if (!selects(kind, r->kind, r->negkind)) continue;
    if (!selects(usage, r->usage, r->negusage)) continue;
    return r->include;
  }
  return 0;
}

// Until the listing's usage table lands: its set, referenced and indeterminate rows, in the order
// the listing walks them; only those bits count.
const char *usageletters(uint64_t usage)
{
  static const struct {
    uint64_t mask;
    char letter;
  } rows[] = {
    {QB_INDET, 'X'},
    {QB_SET,   'S'},
    {QB_REF,   'R'},
  };
  static char text[sizeof rows / sizeof rows[0] + 1];
  int n = 0;
  for (const auto &row : rows)
    if (row.mask & usage & (QB_SET | QB_REF | QB_INDET)) text[n++] = row.letter;
  text[n] = 0;
  return text;
}
