// Generic interfaces until their lookup lands: named generics are found by symbol or by name, from
// the current level outwards; operator and assignment interfaces are not looked up.
#include "expr.h"

#include <cstring>

genintf *findintf(uint32_t kind, int code, const locsym *gensym)
{
  if (!kind || !gensym || kind == GI_OPERATOR || kind == GI_ASSIGNMENT) return nullptr;
  for (int lv = scopelevel; lv >= 1 && lv <= MAXSCOPE; lv--)
    for (genintf *g = scopes[lv].genhead; g; g = g->next) {
      if (g->kind != kind || g->code != code || !g->gensym) continue;
      if (g->gensym == gensym || strcmp(g->gensym->name, gensym->name) == 0) return g;
    }
  return nullptr;
}
