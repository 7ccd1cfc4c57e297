// Predicates about the current program unit for the PURE and pointer checks: function results,
// PURE scopes, data outside the procedure, and types that hold pointers at any depth.
#include "symbols.h"

#include "../driver/driver.h"
#include "../expr/expr.h"

#include <unordered_set>
#include <vector>

static bool isfunction(const locsym *unit) { return unit->sclass == SC_FUNC || unit->qual == SQ_FUNCVAR; }

int isfuncres(const locsym *sym)
{
  const locsym *unit = cur_unit;
  if (!unit || !sym || !isfunction(unit)) return 0;
  return sym == unit || (unit->ext && sym == unit->ext->unit.resultvar);
}

int inpure()
{
  const locsym *unit = cur_unit;
  if (!unit) return 0;
  if (unit->attrs & SA_PURE) return 1;
  return !(unit->attrs & SA_SCOPE2) && host_unit && (host_unit->attrs & SA_PURE);
}

int isnonlocal(const locsym *sym)
{
  if (!cur_unit || !sym) return 0;
  switch (sym->sclass) {
  case SC_COM: case SC_PROG: case SC_BLKD: case SC_MODULE: return 1;
  default: break;
  }
  if ((sym->sclass == SC_FUNC || sym->sclass == SC_SUB || sym->qual == SQ_FUNCVAR) && !sym->link) return 1;
  if (sym->flags & CP_COMBLK) return 1;
  return sym->qual == SQ_STRUCTFLD && sym->link && expres.base && (expres.base->flags & CP_COMBLK);
}

static bool isdef(const locsym *s) { return s->sclass == SC_STRUCT || s->sclass == SC_STRUCT90; }

// Types nest and may hold themselves: each is searched once, from a stack of its own.
int hasptrcomp(const locsym *type)
{
  if (!cur_unit || !type || langlevel == 1 || !isdef(type)) return 0;
  static std::vector<const locsym *> stack;
  static std::unordered_set<const locsym *> seen;
  stack.assign(1, type);
  seen.clear();
  seen.insert(type);
  while (!stack.empty()) {
    const locsym *t = stack.back();
    stack.pop_back();
    for (const symnode *n = t->members.list; n; n = n->next) {
      const locsym *c = n->sym;
      if (!c) continue;
      if (c->attrs & SA_POINTER) return 1;
      if ((c->type.code != DT_REC90 && c->type.code != DT_REC) || c->type.tag != 'q') continue;
      const locsym *inner = c->type.structsym;
      if (!inner || !isdef(inner)) continue;
      if (seen.insert(inner).second) stack.push_back(inner);
    }
  }
  return 0;
}
