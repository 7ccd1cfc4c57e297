// Program-unit begin and end: the per-unit resets, the unit's default sizes and types, the
// function-result table, implicit typing and the symbol-table work at the end of a unit.
#include "symbols.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

qlist *localpool;
qlist *modulepool;
qlist *recordpool;
bool untyped_seen;
int ndumuse;
int firstdumuse;
int unit_depth;
locsym *host_unit;
locsym *cur_unit;
int cur_unit_kind;
int unitintsize = 4;
int unitlogsize = 4;
locsym *unitsyms[MAXUNITDEPTH];
locsym *top_unit;
bool local_checks_on;
bool report_untyped = true;
uint8_t default_types[NTYPEKW];

static uint32_t normalsizes[NTYPEKW] = {0, 1, 4, 4, 4, 8, 8, 16, 1};
static const uint32_t craysizes[NTYPEKW] = {0, 1, 8, 8, 8, 16, 16, 16, 1};

// The unit's function result variables (FUNCTION and ENTRY names, interface bodies included), in
// the order their headings made them; the nodes live in the pool "local". An interface body for a
// dummy argument describes a dummy procedure, which it stays once the body ends.
struct funcnode {
  locsym *sym;
  funcnode *next;
  bool dummy;
};
static funcnode *funchead;
static funcnode *functail;

const uint32_t *defsizetbl()
{
  if (dialect & DIA_CRAY) return craysizes;
  normalsizes[TK_LOGICAL] = (uint32_t)unitlogsize;
  normalsizes[TK_INTEGER] = (uint32_t)unitintsize;
  return normalsizes;
}

typedesc defaultrule(int index)
{
  typedesc t;
  if (index >= 0 && index < 26) t.code = (int8_t)default_types[index >= 'I' - 'A' && index <= 'N' - 'A' ? TK_INTEGER : TK_REAL];
  return t;
}

// The state of the local analysis that lives for one unit, back to its state before the first
// statement; the per-unit state of the handlers is reset by each owner.
static void unitresets()
{
  cur_unit_kind = 0;
  intfreset();
  attrreset();
  unitquiet = false;
  local_checks_on = reportpass != 0;
  specreset();
  datareset();
  funchead = functail = nullptr;
  nestreset();
  headingsreset();
  if (local_checks_on) flow_unit_start();
  typedefreset();
  defer_marks = false;
  deferhead = defertail = nullptr;
  casereset();
  consreset();
  usereset();
  allocreset();
  hpfunitreset();
  prefixreset();
  msgsuspend = false;
  report_untyped = true;
  inselector = false;
  usagereset();
  calleehead = calleetail = nullptr;
}

// The default types and the implicit rules they give follow from the unit's two sizes and the
// dialect alone, so nearly every unit of a run has those of the unit before: they are worked out
// again only when one of the three changed, or when the last working out refused a size (and so
// reported).
struct unitdefaults {
  bool valid;
  int intsize, logsize;
  bool cray;
  uint8_t types[NTYPEKW];
  typedesc rules[NIMPLICIT];
};
static unitdefaults lastdefaults;

static void defaulttypes()
{
  defsizetbl();
  bool cray = (dialect & DIA_CRAY) != 0;
  unitdefaults &d = lastdefaults;
  if (d.valid && d.intsize == unitintsize && d.logsize == unitlogsize && d.cray == cray) {
    for (int kw = 1; kw < NTYPEKW; kw++) default_types[kw] = d.types[kw];
    for (int i = 0; i < NIMPLICIT; i++) implicit_rules[i] = d.rules[i];
    return;
  }
  bool refused = false;
  for (int kw = 1; kw < NTYPEKW; kw++) {
    typedesc t;
    bool ok = settypekw(&t, kw, SIZE_DEFAULT, -1);
    default_types[kw] = ok ? (uint8_t)t.code : (uint8_t)0;
    refused |= !ok;
  }
  for (int i = 0; i < NIMPLICIT; i++) implicit_rules[i] = defaultrule(i);
  d.valid = !refused;
  d.intsize = unitintsize;
  d.logsize = unitlogsize;
  d.cray = cray;
  for (int kw = 1; kw < NTYPEKW; kw++) d.types[kw] = default_types[kw];
  for (int i = 0; i < NIMPLICIT; i++) d.rules[i] = implicit_rules[i];
}

void unitbegin()
{
  unitintsize = fileintsize;
  unitlogsize = filelogsize;
  defaulttypes();
  dfltkindvec_p = dfltkinds();
  stmtorderinit();
  decisions = 1;
  ndatarecs = neqvrecs = 0;
  firstdumuse = ndumuse + 1;
  nenames = 0;
  dumusehead = dumusetail = nullptr;
  if (scopelevel < 0) scopelevel = 0;
  if (scopelevel > MAXSCOPE) scopelevel = MAXSCOPE;
  if (scopelevel > 0) {
    cur_unit = scopes[scopelevel].unit;
    host_unit = scopelevel > 1 ? scopes[scopelevel - 1].unit : nullptr;
  } else {
    unitforget();
    resetform();
  }
  unitresets();
}

// A unit whose END never came stays current past the end of its file; once the local pool that
// holds its symbol is emptied, a later message (of global checking, say) must name no unit.
void unitforget()
{
  cur_unit = top_unit = host_unit = nullptr;
  cur_unit_kind = 0;
  for (locsym *&u : unitsyms) u = nullptr;
  clearlevels();
}

// ======================================================================================
// The function-result table
// ======================================================================================

void funcresvar(locsym *unit)
{
  if (!unit) return;
  funcnode *n = (funcnode *)qcalloc(localpool, sizeof(funcnode));
  n->sym = unit;
  n->dummy = unit->qual == SQ_DUMRTN;
  if (functail) functail->next = n;
  else funchead = n;
  functail = n;
  symext *ext = getsymext(unit);
  if (ext) ext->unit.savedargs = unit->members.args;
  unit->sclass = unit->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
  unit->qual = SQ_FUNCVAR;
  unit->usage &= QB_DUM; // a dummy procedure's interface body leaves it a dummy
}

argnode *hiddenargs(const locsym *unit)
{
  for (funcnode *n = funchead; n; n = n->next)
    if (n->sym == unit) return unit->ext ? unit->ext->unit.savedargs : nullptr;
  sysmsg("F-INTERR", "internal error in routine 'hiddenargs'");
  return nullptr;
}

static locsym *resultof(const locsym *sym) { return sym && sym->ext ? sym->ext->unit.resultvar : nullptr; }

// A function name that served as its own result variable becomes the function again; in the
// reporting pass a result never set is reported.
static void funcdone(locsym *sym, bool dummy)
{
  if (reportpass) {
    const locsym *res = resultof(sym);
    if (res && (res->usage & (QB_SET | QB_INDET))) sym->usage |= QB_SET;
    else if (!(sym->usage & (QB_SET | QB_INDET)) && !(sym->attrs & (SA_SCOPE2 | SA_SCOPE3))) {
      msgargs[0].setsym(sym);
      msgloc(0);
      errmsg(106, "y");
    }
  }
  sym->sclass = SC_FUNC;
  sym->usage |= QB_SET;
  sym->members.args = sym->ext ? sym->ext->unit.savedargs : nullptr;
  sym->qual = scopelevel > 1 && !(sym->attrs & (SA_SCOPE2 | SA_SCOPE3)) ? SQ_CONTAINED : SQ_EXTERNAL;
  if (dummy) {
    sym->qual = SQ_DUMRTN;
    sym->usage |= QB_DUM;
  }
}

// ======================================================================================
// Implicit typing
// ======================================================================================

int implicitrule(int index)
{
  if (index < 0 || index > 26) index = 26;
  const typedesc &rule = implicit_rules[index];
  if (rule.code != DT_REC90) return 1;
  if (IsQStructsym(&rule)) {
    const locsym *def = rule.structsym;
    if (def && def->sclass == SC_STRUCT90 && (def->usage & QB_SET)) return 1;
  }
  // The rule names a type that was never defined.
  bool inblock = intf_state != INTF_NONE;
  typedesc repl = scopelevel > 1 && !inblock ? scopes[scopelevel - 1].implicit[index] : defaultrule(index);
  implicit_rules[index] = repl;
  if (!inblock && scopelevel >= 1 && scopelevel <= MAXSCOPE) scopes[scopelevel].implicit[index] = repl;
  return 0;
}

static bool isfuncvar(const locsym *sym)
{
  return sym->sclass == SC_FUNC || ((sym->sclass == SC_VAR || sym->sclass == SC_REC90) && sym->qual == SQ_FUNCVAR);
}

int reportuntyped(const locsym *sym)
{
  if (!sym || !report_untyped) return 0;
  if (curkind == SK_MODULEPROCEDURE || curkind == SK_PUBLIC || curkind == SK_PRIVATE) return 0;
  if (cur_unit && cur_unit->sclass == SC_MODULE && (sym->attrs & (SA_PRIVATE | SA_PUBLIC | SA_SCOPE3))) return 0;
  if (intrsearch(sym->name)) return 0;
  // Names an interface body imports from its host are declared there.
  if (importbody && loc_hostnamed(sym->name)) return 0;
  if (sym != cur_unit || !isfuncvar(sym)) return 1;
  const locsym *res = resultof(sym);
  return !res || res->type.code == DT_UNK;
}

static int ruleindex(const char *name)
{
  char c = name ? name[0] : 0;
  return c >= 'A' && c <= 'Z' ? c - 'A' : 26;
}

// The RESULT variable that gives the current unit, or one of its ENTRY points, its type.
static locsym *typingresult(const locsym *sym)
{
  locsym *res = resultof(sym);
  if (!res || res == sym || !cur_unit || !isfuncvar(sym)) return nullptr;
  return sym == cur_unit || ((sym->flags & CP_ENTRY) && sym->link == cur_unit) ? res : nullptr;
}

void implicittype(locsym *sym, int pos)
{
  // A function reference that a later procedure of the module may define waits for the module's END.
  if (!sym || (sym->attrs & SA_SCOPE1) || (sym->workflags & WF_LATERPROC)) return;
  // A procedure-pointer component, or a procedure pointer with an interface, has the interface's
  // type, none of its own.
  if (isprocptr(sym) && (sym->qual == SQ_STRUCTFLD || procintf(sym))) return;
  // A function whose result is a procedure pointer has that pointer's type: none for a
  // subroutine pointer.
  if (sym->attrs & SA_PTRRESULT) return;
  // A function or entry with a RESULT variable is of the variable's type, which may be implicit.
  if (locsym *res = typingresult(sym)) {
    if (res->type.code == DT_UNK) implicittype(res, pos);
    sym->type = res->type;
    return;
  }
  int index = ruleindex(sym->name);
  implicitrule(index);
  sym->type = implicit_rules[index];
  if (sym->type.code != DT_UNK) {
    sym->flags |= CP_TYPIMP;
    markuse(sym, QB_IMPDECL, 0);
    if (sym->type.code != DT_REC90) return;
    if (sym->sclass == SC_VAR) sym->sclass = SC_REC90;
    else if (sym->sclass == SC_PAR) sym->sclass = SC_PAR90REC;
    else if (sym->sclass == SC_UNK) sym->sclass = sym->attrs & SA_PARAMETER ? SC_PAR90REC : SC_REC90;
    return;
  }
  // IMPLICIT NONE: the name still gets a type, so that it is reported once.
  sym->type = typedesc{};
  sym->type.code = (int8_t)default_types[TK_INTEGER];
  // That type says nothing of what a dummy's callers should pass: they are not judged by it.
  if (sym->usage & QB_DUM) sym->usage |= DUM_UNTYPED;
  if (!reportuntyped(sym) || (sym->name[0] >= '0' && sym->name[0] <= '9')) return;
  msgargs[0].setstr(sym->name);
  msgloc(pos);
  if (globalchk) {
    errmsg(136, "s");
  } else {
    errmsg(872, "s");
    untyped_seen = true;
  }
}

// ======================================================================================
// Unit end
// ======================================================================================

static bool ismodule() { return cur_unit && cur_unit->sclass == SC_MODULE; }

// The HPF SEQUENCE or NOSEQUENCE default given without a list goes to the objects that have
// neither; arrays returned by functions keep theirs.
static void hpfdefault(locsym *sym)
{
  constexpr uint32_t HPF_SEQBITS = 0x840; // SEQUENCE and NOSEQUENCE
  if (!hpfseqdflt || (sym->hpfbits & HPF_SEQBITS)) return;
  int c = sym->sclass;
  bool func = c == SC_FUNC && sym->qual != SQ_INTRINSIC;
  if (!(c == SC_COM || c == SC_VAR || c == SC_REC || c == SC_REC90 || c == SC_PAR || c == SC_PARARR || func)) return;
  const locsym *res = func || (sym->workflags & WF_RESULTVAR) ? resultof(sym) : nullptr;
  if ((func || (sym->workflags & WF_RESULTVAR)) && (sym->dims || (res && res->dims))) return;
  sym->hpfbits |= hpfseqdflt;
}

// A module's MODULE PROCEDURE function whose procedure comes after CONTAINS is not typed by the
// rules: it takes the type the collection pass found, else none until that procedure's heading
// gives it, through its twin, its own.
bool modprocwaits(const locsym *sym)
{
  bool contains = (cur_unit && (cur_unit->attrs & SA_HASCONTAINS)) || curkind == SK_CONTAINS;
  return ismodule() && contains && sym->sclass == SC_FUNC && (sym->attrs & SA_SCOPE3) && sym->type.code == DT_UNK &&
         !(sym->attrs & SA_USEASSOC);
}

static void symdone(locsym *sym)
{
  if (sym->sclass == SC_UNK) {
    if ((sym->attrs & SA_SCOPE1) && !(sym->usage & QB_SET)) {
      sym->attrs &= ~SA_SCOPE1;
      sym->sclass = SC_SUB;
    } else if (sym->attrs & (SA_SCOPE1 | SA_SCOPE3)) {
      // A generic or a MODULE PROCEDURE name whose procedure comes after CONTAINS: the class the
      // collection pass found, else a subroutine until that procedure's heading gives it, through
      // its twin, the class it has.
      sym->sclass = SC_SUB;
      storedprocclass(sym);
    } else {
      sym->sclass = SC_VAR;
    }
  }
  // A generic imported by USE is defined in its own module: never set here, it is still generic.
  if (ismodule() && (sym->sclass == SC_SUB || sym->sclass == SC_FUNC) && (sym->attrs & SA_SCOPE1) &&
      !(sym->attrs & SA_USEASSOC) && ((sym->attrs & (SA_SCOPE2 | SA_SCOPE3)) || !(sym->usage & QB_SET)))
    sym->attrs &= ~SA_SCOPE1;
  if (modprocwaits(sym)) {
    storedprocclass(sym);
  } else if ((sym->sclass == SC_VAR || sym->sclass == SC_FUNC) && sym->type.code == DT_UNK) {
    implicittype(sym, 0);
    if (sym->sclass == SC_VAR && sym->type.code == DT_REC90) sym->sclass = SC_REC90;
  }
  if ((sym->sclass == SC_FUNC || sym->sclass == SC_SUB || sym->sclass == SC_MODULE) && sym->qual == SQ_UNK)
    sym->qual = SQ_EXTERNAL;
  if (ismodule() && !(sym->attrs & (SA_PUBLIC | SA_PRIVATE))) sym->attrs |= dfltaccess;
  hpfdefault(sym);
}

static dimnode *copydims(const dimnode *d)
{
  dimnode *head = nullptr, **tail = &head;
  for (; d; d = d->next) {
    dimnode *n = (dimnode *)qcalloc(localpool, sizeof(dimnode));
    *n = *d;
    n->next = nullptr;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

// A FUNCTION typed through its RESULT variable takes the variable's type and shape.
static void resulttype(locsym *unit)
{
  const locsym *res = resultof(unit);
  if (!res || res->type.code == DT_UNK) return;
  if (unit->type.code != res->type.code) {
    unit->type.code = res->type.code;
    if (res->type.code == DT_CHAR && PGetQCharsize(&res->type) >= 1) PSetQCharsize(&unit->type, PGetQCharsize(&res->type));
    if (res->type.code == DT_REC90) unit->type = res->type;
  }
  unit->dims = copydims(res->dims);
}

// A FUNCTION twin of a module procedure at the module level takes the procedure's class; the
// procedure's operand signature joins the module's record of each operator it implements.
static void twindone(locsym *unit)
{
  locsym *twin = unit->partner;
  if (!twin || !(twin->attrs & SA_SCOPE3)) return;
  if (unit->attrs & SA_PTRRESULT) {
    twin->attrs = (twin->attrs & ~(SA_PROCPTR | SA_POINTER)) | SA_PTRRESULT;
    if (symext *ext = getsymext(twin)) ext->unit.iface = resultintf(unit);
  }
  if (twin->sclass == SC_FUNC) {
    twin->sclass = unit->sclass;
    if (twin->type.code == DT_UNK) twin->type = unit->type;
  }
  if (!twin->ext) return;
  for (gennode *n = twin->ext->unit.genhead; n; n = n->next) {
    genintf *g = n->gen;
    if (!g || (g->kind != GI_OPERATOR && g->kind != GI_ASSIGNMENT) || !g->spechead || !g->op) continue;
    oprec *rec = g->op;
    // A one-operand procedure of OPERATOR(+) or (-) is the unary operator's, at the module level.
    bool onearg = unit->members.args && !unit->members.args->next;
    if (g->kind == GI_OPERATOR && onearg && (g->code == OP_ADD || g->code == OP_SUB))
      rec = getdefopat(1, GI_OPERATOR, g->code == OP_ADD ? OP_POS : OP_NEG, g->gensym);
    opsig *sig = rec ? olopd1(rec, unit, (int)g->kind) : nullptr;
    if (sig && rec->nopnds > 0) modtbl_add_modproc_sig(g, sig);
  }
}

void unitend()
{
  procintfsseen(true);
  laterdummychk();
  for (int i = 0; i < 26; i++) implicitrule(i);
  if (!execendline && firstexecline) execendline = unitlastline;
  for (funcnode *n = funchead; n; n = n->next)
    if (n->sym->qual == SQ_FUNCVAR) funcdone(n->sym, n->dummy);
  if (scopelevel >= 1 && scopelevel <= MAXSCOPE)
    for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) symdone(s);
  bool modproc = scopelevel == 2 && cur_unit && scopes[1].unit && scopes[1].unit->sclass == SC_MODULE;
  if (cur_unit && cur_unit->sclass == SC_FUNC) {
    ptrresultdone(cur_unit);
    resulttype(cur_unit);
    for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext)
      if ((s->flags & CP_ENTRY) && s->sclass == SC_FUNC && s->link == cur_unit) resulttype(s);
  }
  // The module's table takes the procedure's class and type once a RESULT variable has given it.
  if (modproc) modtbl_update_modproc(cur_unit);
  if (modproc) twindone(cur_unit);
  if (local_checks_on) flow_transform();
}
