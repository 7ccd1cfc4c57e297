// Procedure prefixes and forward-typed procedures: the prefix flags of the heading being read
// moved onto the procedure, the PURE and ELEMENTAL rules on its result and dummy arguments, and
// the derived types named before their definition, resolved once the definitions are known.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

uint32_t prefixflags;

// The FUNCTION whose prefix named a derived type: the type is the function's own when its USE
// statements or type definitions bring one of that name, else the host's, or a placeholder
// until a definition is found.
static locsym *prefixfn;

// One derived type named before its definition.
struct fwdtype {
  uint32_t resolved;
  locsym *sym;   // the placeholder
  int32_t level; // scoping level at which it was recorded
  bool unknown;  // its unit or a host uses a module the run does not know, which may define it
};

constexpr int FWDFIRST = 75; // entries of the first forward-type table of a unit; it grows

// The unit's list, in the pool "local"; emptied before the pool is.
static fwdtype *fwdtypes;
static int nfwdtypes;
static int fwdcap;

// The type name of a TYPE(name) heading read before any unit was open; empty when none.
static char earlytype[MAXNAME + 1];
static int earlytypelen;

void prefixreset()
{
  prefixflags = 0;
  prefixfn = nullptr;
  earlytypelen = 0;
  prefixkindreset();
}

void setprefix(locsym *proc)
{
  if (!prefixflags || !proc) return;
  if (proc->sclass != SC_SUB && proc->sclass != SC_FUNC && proc->qual != SQ_FUNCVAR) return;
  if (prefixflags & PF_PURE) proc->attrs |= SA_PURE;
  if (prefixflags & PF_ELEMENTAL) proc->attrs |= SA_ELEMENTAL;
  if ((prefixflags & PF_MODULE) && intf_state == INTF_BODY) sepnote(proc);
  if (hpflevel && (prefixflags & PF_EXTRINSIC)) {
    proc->hpfbits |= HPF_EXTRINSIC;
    if (prefixflags & PF_HPF) proc->hpfbits |= HPF_GLOBAL;
    if (prefixflags & PF_HPFLOCAL) proc->hpfbits |= HPF_LOCAL;
  }
  prefixflags = 0;
}

// A message about a dummy stands at the first statement that declared it, in the unit's own
// file; a dummy declared nowhere else, or in an INCLUDE file, has it under the unit's heading.
static void atdummy(const locsym *dummy)
{
  for (const locxref *u = dummy->usehead; u; u = u->next) {
    if (!(u->usage & QB_DECL)) continue;
    if (u->incpath || !u->line) break;
    msgline = (int)u->line;
    msgloc(LOC_SHOWN);
    return;
  }
  msgloc(0);
}

// A PURE FUNCTION's dummies are read only: the intent must be exactly IN (INOUT sets both bits).
// A dummy passed by value is the procedure's own copy and needs no intent.
void chkpuredummy(locsym *dummy, int cls)
{
  if (dummy->qual == SQ_DUMRTN || (dummy->attrs & SA_POINTER) || (dummy->workflags & WF_VALUE)) return;
  uint32_t intent = dummy->attrs & (SA_INTENT_IN | SA_INTENT_OUT);
  msgargs[0].setstr(symname(dummy));
  atdummy(dummy);
  if (cls == SC_FUNC && intent != SA_INTENT_IN) errmsg(805, "s");
  else if (cls == SC_SUB && !intent) errmsg(806, "s");
}

void chkelemdummy(locsym *dummy)
{
  if (!dummy->dims && !(dummy->attrs & SA_POINTER) && dummy->qual != SQ_DUMRTN) return;
  msgargs[0].setstr(symname(dummy));
  atdummy(dummy);
  errmsg(794, "s");
}

void chkpureelem(locsym *proc)
{
  if (!proc) return;
  bool func = proc->sclass == SC_FUNC || proc->qual == SQ_FUNCVAR;
  if (!func && proc->sclass != SC_SUB) return;
  msgloc(0);
  if (func && (proc->attrs & SA_ELEMENTAL)) {
    const locsym *res = proc->ext && proc->ext->unit.resultvar ? proc->ext->unit.resultvar : proc;
    if (res->dims || (res->attrs & SA_POINTER)) {
      msgargs[0].setstr(symname(proc));
      errmsg(793, "s");
    }
  }
  argnode *args = proc->qual == SQ_FUNCVAR ? hiddenargs(proc) : proc->members.args;
  for (argnode *a = args; a; a = a->next) {
    if (!a->sym) continue;
    if (proc->attrs & SA_PURE) chkpuredummy(a->sym, func ? SC_FUNC : SC_SUB);
    if (proc->attrs & SA_ELEMENTAL) chkelemdummy(a->sym);
  }
}

// ======================================================================================
// Forward-typed derived types
// ======================================================================================

void ProcFwdAdd(locsym *placeholder)
{
  int reuse = -1;
  for (int i = 0; i < nfwdtypes; i++) {
    if (fwdtypes[i].sym == placeholder) return;
    if (reuse < 0 && fwdtypes[i].resolved) reuse = i;
  }
  if (reuse < 0) {
    if (nfwdtypes == fwdcap) {
      int cap = fwdcap ? fwdcap * 2 : FWDFIRST;
      fwdtype *t = (fwdtype *)qmalloc(localpool, sizeof(fwdtype) * (size_t)cap);
      if (nfwdtypes) memcpy(t, fwdtypes, sizeof(fwdtype) * (size_t)nfwdtypes);
      fwdtypes = t;
      fwdcap = cap;
    }
    reuse = nfwdtypes++;
  }
  bool unknown = false;
  for (int l = 1; l <= scopelevel && l <= MAXSCOPE; l++) unknown = unknown || scopes[l].unknownuse;
  fwdtypes[reuse] = fwdtype{0, placeholder, scopelevel, unknown};
}

// An unresolved entry whose symbol is still a placeholder; a name that has since become
// something else (a statement function, say) is left alone.
static bool pending(const fwdtype &e)
{
  return !e.resolved && e.sym->sclass == SC_STRUCT90 && (e.sym->workflags & WF_FWDTYPE);
}

// The placeholder takes over the definition, keeping its own places in the tables.
static void takeover(locsym *ph, const locsym *def)
{
  locsym *chain = ph->chainnext, *level = ph->levelnext;
  *ph = *def;
  ph->chainnext = chain;
  ph->levelnext = level;
}

static locsym *structof(const typedesc *t)
{
  return t->code == DT_REC90 && IsQStructsym(t) ? PGetQStructsym(t) : nullptr;
}

void prefixtypesave(int from, int to)
{
  earlytypelen = 0;
  if (from < 0 || to > stmtlen || to - from <= 0 || to - from > MAXNAME) return;
  for (int i = from; i < to; i++) {
    unsigned char c = stmtbuf[i];
    bool namechar = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!namechar) return;
  }
  memcpy(earlytype, stmtbuf + from, (size_t)(to - from));
  earlytypelen = to - from;
}

// The function's own scope sees the type through its USE statements or its own definition, which
// follow the heading: a placeholder of the name stands for it until one of them defines it.
void prefixtypeearly(typedesc *t)
{
  int len = earlytypelen;
  earlytypelen = 0;
  if (!len) return;
  locsym *type = loc_find(earlytype, len, LK_NOLENCHK, SC_STRUCT90);
  if (!type) {
    type = loc_lookup(earlytype, len, LK_INSERT | LK_NOLENCHK, SC_STRUCT90);
    if (!type) return;
    type->sclass = SC_STRUCT90;
    type->workflags |= WF_FWDTYPE;
    setsymattr(type, SA_PUBLIC);
    ProcFwdAdd(type);
  }
  if (type->sclass != SC_STRUCT90) return;
  *t = typedesc{};
  t->code = DT_REC90;
  PSetQStructsym(t, type);
}

void ProcFwdPrefixType(locsym *fn)
{
  prefixfn = structof(&fn->type) ? fn : nullptr;
}

// The function and its result variable take the definition of their own scope.
static void retarget(locsym *fn, locsym *from, locsym *def)
{
  PSetQStructsym(&fn->type, def);
  locsym *res = fn->ext ? fn->ext->unit.resultvar : nullptr;
  if (res && structof(&res->type) == from) PSetQStructsym(&res->type, def);
}

// Tried after each USE statement and type definition of the function, and a last time at its
// CONTAINS or END; a placeholder still not defined is left to the unit's forward types.
void ProcFwdPrefix(bool last)
{
  locsym *fn = prefixfn;
  if (!fn) return;
  if (last) prefixfn = nullptr;
  locsym *ph = structof(&fn->type);
  if (!ph || fn != cur_unit) {
    prefixfn = nullptr;
    return;
  }
  const char *name = symname(ph);
  int len = (int)strlen(name);
  if (ph->sclass != SC_STRUCT90 || !(ph->workflags & WF_FWDTYPE)) {
    // The host's type of that name, unless the function defines its own.
    locsym *own = loc_find(name, len, LK_NOLENCHK, SC_STRUCT90);
    if (own && own != ph && own->sclass == SC_STRUCT90) retarget(fn, ph, own);
    return;
  }
  // The search must not find the placeholder itself.
  ph->sclass = SC_UNK;
  locsym *def = loc_find(name, len, LK_HOST | LK_NOLENCHK, SC_STRUCT90);
  if (!def || def == ph) {
    ph->sclass = SC_STRUCT90;
    return;
  }
  prefixfn = nullptr;
  takeover(ph, def);
  for (int i = 0; i < nfwdtypes; i++)
    if (fwdtypes[i].sym == ph) fwdtypes[i].resolved = 1;
}

void ProcFwdTypes(int final)
{
  for (int i = 0; i < nfwdtypes; i++)
    if (pending(fwdtypes[i])) fwdtypes[i].sym->sclass = SC_UNK;
  for (int i = 0; i < nfwdtypes; i++) {
    fwdtype &e = fwdtypes[i];
    if (e.resolved || e.sym->sclass != SC_UNK || !(e.sym->workflags & WF_FWDTYPE)) continue;
    const char *name = symname(e.sym);
    locsym *def = loc_find(name, (int)strlen(name), LK_HOST | LK_NOLENCHK, SC_STRUCT90);
    if (def && def != e.sym) {
      takeover(e.sym, def);
      e.resolved = 1;
    } else if (e.level >= scopelevel || final) {
      e.sym->sclass = SC_STRUCT90;
      e.resolved = 1;
      // Already told: the module the unit could not find may define it.
      if (e.unknown) continue;
      msgloc(0);
      msgargs[0].setstr(name);
      errmsg(853, "s");
    }
  }
  for (int i = 0; i < nfwdtypes; i++)
    if (!fwdtypes[i].resolved && fwdtypes[i].sym->sclass == SC_UNK && (fwdtypes[i].sym->workflags & WF_FWDTYPE))
      fwdtypes[i].sym->sclass = SC_STRUCT90;
  if (final) ProcFwdClear();
}

void ProcFwdClear()
{
  fwdtypes = nullptr;
  nfwdtypes = fwdcap = 0;
}
