// Procedure pointers: the association of a procedure pointer with a procedure ("p => f" in an
// assignment or a declaration, "p => NULL()"), checked against the pointer's interface: a function
// for a function pointer, a subroutine for a subroutine pointer, and the function's type.
#include "statements.h"

#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// An interface body's function whose name is still its result variable, where the unit that
// declares it stands, is the function.
static bool bodyfunc(const locsym *s)
{
  return (s->sclass == SC_VAR || s->sclass == SC_REC90) && s->qual == SQ_FUNCVAR && (s->attrs & SA_SCOPE2) && s != cur_unit;
}

static bool isroutine(const locsym *s)
{
  return s->sclass == SC_FUNC || s->sclass == SC_SUB || s->sclass == SC_EXT || bodyfunc(s);
}

// "=> NULL([mold])" after the "=>": the pointer is disassociated. false when NULL( does not follow.
static bool procnull(locsym *ptr, int pos)
{
  if (!textahead("NULL(")) return false;
  ptr->usage &= ~QB_SET;
  markuse(ptr, QB_NULL, pos);
  stmtpos += 4; // "NULL"
  gettok();
  skipparen();
  return true;
}

// The class and type of the target against the pointer's: a subroutine for a function pointer
// gives 95, a function for a subroutine pointer 140, two function types that differ the message an
// assignment of the two types gets.
// A component's class is its interface's.
static int ptrclass(const locsym *ptr)
{
  if (bodyfunc(ptr)) return SC_FUNC;
  if (ptr->qual != SQ_STRUCTFLD) return ptr->sclass;
  uint8_t f = ptr->binds ? ptr->binds->flags : 0;
  return (f & TB_FUNCTION) ? (int)SC_FUNC : (f & TB_SUBROUTINE) ? (int)SC_SUB : (int)SC_EXT;
}

// The class a target stands for: a reference of a function whose result is a procedure pointer
// (funcval) stands for what the result points at, of its interface's class, else of the
// function's type when it has one.
static int targetclass(const locsym *tgt, bool funcval)
{
  if (!funcval || !(tgt->attrs & SA_PTRRESULT)) return ptrclass(tgt);
  const locsym *i = resultintf(tgt);
  if (i && (i->sclass == SC_FUNC || ((i->sclass == SC_VAR || i->sclass == SC_REC90) && i->qual == SQ_FUNCVAR)))
    return SC_FUNC;
  if (i && i->sclass == SC_SUB) return SC_SUB;
  return tgt->type.code != DT_UNK ? (int)SC_FUNC : (int)SC_EXT;
}

static void procmatch(const locsym *ptr, const locsym *tgt, bool funcval, int tpos, int arrow)
{
  int pcls = ptrclass(ptr), tcls = targetclass(tgt, funcval);
  if (pcls == SC_EXT || tcls == SC_EXT) return;
  msgloc(tpos);
  if (pcls == SC_FUNC && tcls == SC_SUB) {
    errmsg(95, "");
    return;
  }
  if (pcls == SC_SUB && tcls == SC_FUNC) {
    errmsg(140, "");
    return;
  }
  if (pcls != SC_FUNC || ptr->type.code == DT_UNK || tgt->type.code == DT_UNK) return;
  msgloc(arrow);
  const typedesc &l = ptr->type, &r = tgt->type;
  bool lq = l.tag == 'q', rq = r.tag == 'q';
  asgcompat(l.code, r.code, PGetQCharsize(&l), PGetQCharsize(&r), lq ? l.structsym : nullptr,
            rq ? r.structsym : nullptr, l.tag == 'r' ? l.glostruct : 0, r.tag == 'r' ? r.glostruct : 0);
}

int procptrtarget(locsym *ptr, int pos)
{
  int arrow = tokpos;
  gettok(); // ">"
  if (procnull(ptr, pos)) return 0;
  markuse(ptr, QB_SET | QB_ASSOC, pos);
  int tpos = stmtpos;
  uint32_t cls = expr(EX_PROC | EX_VALUE | EX_SCALAR);
  if (!cls || !expres.sym) return -2;
  locsym *tgt = expres.sym;
  bool funcval = (expres.opflags & EF_FUNCVAL) != 0;
  if (!isroutine(tgt) && !isprocptr(tgt)) {
    // A function reference whose result is a procedure pointer is not followed further.
    if (funcval) return 0;
    // A procedure the host defines further on: the name waits for the END of the outermost unit.
    if (tgt->workflags & WF_LATERPROC) {
      latertarget(tgt);
      markuse(tgt, QB_INDET, tpos);
      return 0;
    }
    msgloc(tpos);
    errmsg(40, "");
    return -2;
  }
  // The value of a function whose result is no procedure pointer is not followed either.
  if (funcval && !(tgt->attrs & SA_PTRRESULT)) return 0;
  procmatch(ptr, tgt, funcval, tpos, arrow);
  // Called through the pointer, maybe: as much as a procedure passed as an argument.
  markuse(tgt, QB_INDET, tpos);
  return 0;
}

// The name that begins the statement is a procedure pointer and "=>" follows it.
static locsym *procptrobject()
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_NAME || p + 1 >= stmtlen || stmtbuf[p] != '=' || stmtbuf[p + 1] != '>') return nullptr;
  locsym *sym = loc_find((const char *)stmtbuf + start, len, LK_HOST, 0);
  return sym && isprocptr(sym) ? sym : nullptr;
}

bool shprocptrassign()
{
  locsym *ptr = procptrobject();
  if (!ptr) return false;
  gettok();
  int pos = tokpos;
  // A function's own result may be defined in a PURE function.
  bool result = ptr == cur_unit || (ptr->workflags & WF_RESULTVAR);
  if (inpure() && !result && purelhs(ptr) != 0) return true;
  gettok(); // "="
  if (procptrtarget(ptr, pos) == 0) expeos(1);
  return true;
}

locsym *seeniface(const char *name)
{
  locsym *sym = name ? loc_find(name, (int)strlen(name), LK_HOST, 0) : nullptr;
  if (!sym) return nullptr;
  bool funcvar = (sym->sclass == SC_VAR || sym->sclass == SC_REC90) && sym->qual == SQ_FUNCVAR;
  return sym->sclass == SC_FUNC || sym->sclass == SC_SUB || funcvar ? sym : nullptr;
}

locsym *ifacecallee(const char *name, locsym *iface, const typedesc &type, int sclass)
{
  locsym *rec = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, NS_PRIVATE);
  if (!rec) return nullptr;
  rec->sclass = (uint8_t)sclass;
  rec->qual = SQ_EXTERNAL;
  rec->type = type;
  rec->attrs |= SA_POINTER | SA_PROCPTR;
  if (iface) {
    if (symext *ext = getsymext(rec)) ext->unit.iface = iface;
    if (rec->type.code == DT_UNK && sclass == SC_FUNC) rec->type = iface->type;
  }
  return rec;
}

locsym *compcallee(const locsym *comp, int sclass, int from, int to)
{
  const tbind *b = comp->binds;
  locsym *rec = ifacecallee(comp->name, seeniface(b ? b->proc : nullptr), comp->type, sclass);
  if (rec && b && !(b->flags & TB_NOPASS)) pendingpass = passedobj{true, from, to, b->passarg};
  return rec;
}

void ptrresultdone(locsym *unit)
{
  locsym *res = unit->ext && unit->ext->unit.resultvar ? unit->ext->unit.resultvar : unit;
  if (!isprocptr(res)) return;
  locsym *iface = res->ext ? res->ext->unit.iface : nullptr;
  unit->attrs = (unit->attrs & ~(SA_PROCPTR | SA_POINTER)) | SA_PTRRESULT;
  if (iface)
    if (symext *ext = getsymext(unit)) ext->unit.iface = iface;
}
