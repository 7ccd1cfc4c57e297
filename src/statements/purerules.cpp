// The PURE-procedure rules that guard assignments: what a PURE procedure may define, and what it
// may not copy into an object with a pointer inside.
#include "statements.h"

#include "../expr/expr.h"

static bool modulevar(const locsym *sym)
{
  if (!sym) return false;
  if (sym->attrs & SA_USEASSOC) return true;
  return sym->owner && sym->owner != cur_unit && sym->owner->sclass == SC_MODULE;
}

// Data of a module (its own or imported) lies outside the procedure as COMMON does; a component
// belongs where the object designated (the last analysis) does.
static bool outside(const locsym *sym)
{
  if (isnonlocal(sym)) return true;
  return sym->qual == SQ_STRUCTFLD ? modulevar(expres.base) : modulevar(sym);
}

static bool isdummy(const locsym *sym) { return (sym->usage & QB_DUM) || sym->qual == SQ_DUMRTN; }

// A dummy that the procedure may not define: INTENT(IN) (without OUT), or any dummy of a function
// other than one passed by value, which is the function's own copy.
bool protecteddummy(const locsym *sym)
{
  if (!isdummy(sym)) return false;
  if ((sym->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) == SA_INTENT_IN) return true;
  if (sym->workflags & WF_VALUE) return false;
  return sym->owner && sym->owner->sclass != SC_SUB;
}

static int purerule(const locsym *sym, int outsidemsg, int dummymsg, bool resultok)
{
  if (!sym) return -2;
  if (outside(sym) && !(resultok && sym->qual == SQ_FUNCVAR)) {
    errmsg(outsidemsg, "");
    return -1;
  }
  if (protecteddummy(sym)) {
    msgargs[0].setstr(symname(sym));
    errmsg(dummymsg, "s");
    return -1;
  }
  return 0;
}

int purelhs(const locsym *sym) { return purerule(sym, 809, 810, true); }
int purerhs(const locsym *sym) { return purerule(sym, 813, 814, false); }
