// An actual-argument chain in argument-index order, so that fold callbacks see keyword arguments
// where their dummies stand; the chain is copied only when some record is out of place.
#include "expr.h"

constexpr uint32_t REORDERMAX = 30; // argument positions the reordering looks at

actarg *argreorder(actarg *chain, qlist *pool)
{
  actarg *at[REORDERMAX] = {};
  uint32_t n = 0, top = 0;
  bool moved = false;
  for (actarg *a = chain; a && n < REORDERMAX; a = a->next, n++) {
    if (a->index >= REORDERMAX) return chain;
    moved = moved || a->index != n;
    at[a->index] = a;
    if (a->index > top) top = a->index;
  }
  if (!moved || n < 2) return chain;
  actarg *head = nullptr, **tail = &head;
  for (uint32_t i = 0; i <= top; i++) {
    if (!at[i]) continue;
    actarg *c = static_cast<actarg *>(qmalloc(pool, sizeof(actarg)));
    *c = *at[i];
    c->index = i;
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}
