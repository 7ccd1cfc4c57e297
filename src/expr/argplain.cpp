// The arguments of a statement function and of every other non-intrinsic callee: omitted
// arguments, alternate returns, the %VAL, %REF and %DESCR forms, keywords against the dummies of
// a known callee, the access kind and size of each argument, and its usage marking.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstring>

constexpr uint64_t DUM_OMITTABLE = 0x400; // a dummy's usage bit: it may be left out

enum vmsform { VMS_NONE = 0, VMS_VAL = 1, VMS_REF = 2, VMS_DESCR = 3 };

static bool f90() { return langlevel != 1; }


static void markdesig(const expresult &r, uint64_t bits, int pos)
{
  markuse_path(r.sym, r.path, r.npath, int(r.pathstart), int(r.pathend), bits, pos);
}

static locsym *baseof(const expresult &r) { return r.npath > 1 ? r.path[0] : r.sym; }

// A pointer could be pointed at the designated object: it, or an object its component path
// goes through, is a pointer or a target.
static bool pointable(const expresult &r)
{
  constexpr uint32_t bits = SA_TARGET | SA_POINTER;
  if (r.sym && (r.sym->attrs & bits)) return true;
  for (int i = 0; i < r.npath && i < DESIGPATH; i++)
    if (r.path[i] && (r.path[i]->attrs & bits)) return true;
  return false;
}

static void takeresult(actarg *a, uint32_t cls, const expresult &r)
{
  a->cls = cls;
  a->op.rank = r.rank;
  a->rankunknown = r.rankunknown;
  a->op.type = r.type;
  a->op.known = r.known;
  a->op.isconst = r.isconst;
  a->op.value = r.value;
  a->op.sym = r.sym;
  a->target = pointable(r) ? 1 : 0;
}

// ======================================================================================
// Statement functions
// ======================================================================================

static const sftype *sfdummyat(const locsym *sf, uint32_t index)
{
  const sftype *t = sf->members.stmtfn ? sf->members.stmtfn->types : nullptr;
  for (; t && index; index--) t = t->next;
  return t;
}

// The body's queued marks of this dummy, applied to the argument; -1 when a mark needs a designator.
static int sfmarks(callstate *cs, actarg *a, const expresult &r, bool value, bool *bodysets)
{
  const sfdef *def = cs->sym->members.stmtfn;
  for (const defermark *m = def ? def->body : nullptr; m; m = m->next) {
    if (!m->sfdummy || m->index != a->index) continue;
    if (m->kind == DM_USAGE) {
      if (m->bits & QB_SET) *bodysets = true;
      if (value) continue;
      if (!r.sym) return -1;
      markdesig(r, m->bits | QB_ACT, int(a->pos));
    } else if (locsym *base = baseof(r)) {
      if (base->usage & QB_DUM) loc_dumarg_use(m->callee, base, m->argpos);
      else base->usage |= QB_INDET;
    }
  }
  return 0;
}

int sfargument(callstate *cs, actarg *a)
{
  uint32_t set = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR;
  if (f90()) set |= EX_SECTION | EX_STRUCTSECT | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;
  uint32_t cls = expr(set | cs->opts);
  if (!cls) return -1;
  expresult r = expres;
  takeresult(a, cls, r);
  a->kind = isarrclass(cls) ? AC_ARR : cls == EX_PROC ? AC_SUB : AC_SCA;
  if (cls & (EX_ARRAY | EX_STRUCTARR | EX_PROC | EX_SECTION | EX_STRUCTSECT)) condmsg(9120, "");
  if (a->index >= cs->nflags) {
    if (cs->checking) errmsg(57, "");
    cs->checking = 0;
    return 0;
  }
  cs->flags[a->index] = 1;
  bool value = isvalclass(cls), bodysets = false;
  if (sfmarks(cs, a, r, value, &bodysets) < 0) return -1;
  if (cs->checking) chksfarg(&a->op.type, sfdummyat(cs->sym, a->index), value, r.isconst, bodysets);
  return 0;
}

// ======================================================================================
// Other callees
// ======================================================================================

// The access kind and size of an analysed argument; -1 (after message 58) when it cannot be one.
static int argkind(actarg *a, uint32_t cls, const expresult &r)
{
  int64_t each = elemsize(&r.type), count = 0;
  // The value of a function whose result is a procedure pointer is a procedure.
  if (cls == EX_VALUE && (r.opflags & EF_FUNCVAL) && r.sym && (r.sym->attrs & SA_PTRRESULT)) {
    a->kind = AC_SUB;
  } else if (cls == EX_VALUE) {
    a->kind = AC_SCA;
    count = each;
  } else if (cls == EX_ARRAYEXPR) {
    a->kind = AC_ARR;
    if (r.nelems < 1 || __builtin_mul_overflow(r.nelems, each, &count)) count = 0;
  } else if (cls == EX_STRUCTCONS) {
    if (!r.sym || r.sym->sclass != SC_STRUCT90) return errmsg(58, ""), -1;
    a->kind = AC_SCA;
    count = r.sym->size;
  } else {
    locsym *s = r.sym;
    if (!s) return errmsg(58, ""), -1;
    a->op.type = s->type;
    paramkind(&a->op.type, r.path, r.npath);
    if (cls == EX_ARRAY || cls == EX_STRUCTARR || (cls == EX_DTARRAY && f90())) {
      a->kind = AC_ARR;
      count = s->size;
    } else if ((cls == EX_SECTION || cls == EX_STRUCTSECT) && f90()) {
      a->kind = AC_ARR;
      if (__builtin_mul_overflow(r.nelems, elemsize(&s->type), &count)) count = 0;
    } else if (cls == EX_PROC) {
      a->kind = AC_SUB;
    } else if (cls == EX_SCALAR || cls == EX_STRUCT || cls == EX_DTVALUE) {
      a->kind = s->dims ? AC_ARRMEM : AC_SCA;
      count = elemsize(&s->type);
    } else {
      errmsg(58, "");
      return -1;
    }
    bool structured = s->type.code == DT_REC90 || s->type.code == DT_REC;
    if (structured && s->sclass != SC_STRUCT90 && s->sclass != SC_STRUCT && s->qual != SQ_STRUCTFLD &&
        scopelevel > 1 && s->owner && s->owner != cur_unit && s->owner->globalnum)
      a->otherunit = 1;
    if (substrflag && s->type.code == DT_CHAR) PSetQCharsize(&a->op.type, substrlen); // 0: a bound not constant
  }
  a->count = count > 0 && count <= int64_t(UINT32_MAX) ? uint32_t(count) : 0;
  return 0;
}

// Marking without the callee's dummy: what a routine nobody analysed may do with its argument.
// A dummy of the unit passed on is recorded by its place in the callee's list, which an argument
// given by keyword does not tell before the callee's dummies are known.
static void markunknown(callstate *cs, actarg *a, uint32_t cls, const expresult &r, int vms, bool bykeyword)
{
  locsym *callee = cs->sym;
  if (cls == EX_PROC) {
    markdesig(r, QB_INDET | QB_ACT, int(a->pos));
    return;
  }
  if (isvalclass(cls) || !r.sym) return;
  locsym *base = baseof(r);
  bool dummy = base && ((base->usage & QB_DUM) || base->qual == SQ_SFDUMARG);
  // A procedure pointer's target is not known here: what it does with the dummy is not the
  // record of a routine of the pointer's name.
  // Nor is a generic's: it has no dummies of its own, and which specific it calls is not known here.
  bool passon = (callee->qual == SQ_EXTERNAL || callee->qual == SQ_FUNCVAR) && !isprocptr(callee) &&
                !(callee->attrs & SA_SCOPE1);
  if (passno == PASS_COLLECT && globalchk && dummy && passon && !bykeyword) {
    markuse(base, QB_ACT, int(a->pos));
    loc_dumarg_use(callee, base, a->index);
    return;
  }
  bool referenced = vms == VMS_VAL || (callee->qual != SQ_DUMRTN && flowmissingref);
  markdesig(r, (referenced ? QB_REF : QB_INDET) | QB_ACT, int(a->pos));
}

// The known callee's dummy for the argument; null after message 57, which stops the checks.
static const gloarg *knowndummy(callstate *cs, const actarg *a)
{
  const gloarg *d = gloargat(cs->glorec, a->index);
  if (!d || cs->nread >= cs->ndummies) {
    errmsg(57, "");
    cs->checking = 0;
    return nullptr;
  }
  return d;
}

static void checkpair(callstate *cs, actarg *a, int isvalue, int isconst, const gloarg *d)
{
  int elemental = (((const glosym *)cs->glorec)->attrs & SA_ELEMENTAL) != 0;
  if (a->otherunit) chkarg_glo(a, isvalue, isconst, d, elemental);
  else chkarg(a, isvalue, isconst, d, elemental);
}

// An omitted argument, an alternate return or a %VAL value against the known callee's dummy.
static void formcheck(callstate *cs, actarg *a, int isvalue, int isconst)
{
  if (!cs->known || !cs->checking) return;
  if (const gloarg *d = knowndummy(cs, a)) checkpair(cs, a, isvalue, isconst, d);
}

// An element, section or component of a named constant is a constant, whatever designates it.
static bool constbase(const expresult &r)
{
  const locsym *base = r.sym ? baseof(r) : nullptr;
  if (!base) return false;
  int c = base->sclass;
  return c == SC_PAR || c == SC_PARARR || c == SC_PAR90REC;
}

constexpr uint8_t ARG_DEFSHAPE = 0x1;  // argument-entry attribute: every bound of the dummy is ':'
constexpr uint8_t ARG_POINTER = 0x2;   // SA_POINTER in an argument entry

// A whole allocatable array given to a dummy of deferred or assumed shape that the procedure
// sets may come back allocated anew (an ALLOCATABLE dummy, which the entry does not tell from an
// assumed-shape one): the bounds an ALLOCATE gave it are no longer known.
static void mayreallocate(uint32_t cls, const expresult &r, const gloarg *d)
{
  locsym *s = r.sym;
  if ((cls != EX_ARRAY && cls != EX_STRUCTARR) || !s || !(s->attrs & SA_ALLOCATABLE) || !s->dims || (s->attrs & SA_DEFSHAPE)) return;
  if ((d->attrs & (ARG_DEFSHAPE | ARG_POINTER)) != ARG_DEFSHAPE) return;
  if ((d->attrs & SA_INTENT_OUT) || (d->usage & QB_SET)) deferdims(s);
}

// Against the known callee's dummy: marking by what the dummy does, then the argument checks.
static void knowncheck(callstate *cs, actarg *a, uint32_t cls, const expresult &r)
{
  const gloarg *d = knowndummy(cs, a);
  if (!d) return;
  if (d->argclass != AC_UNUSED && d->argclass != GA_SPECIFIC && r.sym) {
    if (cls == EX_PROC) {
      markdesig(r, (d->usage & (QB_CALLED | QB_INDET)) | QB_ACT, int(a->pos));
    } else if (!isvalclass(cls)) {
      uint64_t bits = d->usage & (QB_SET | QB_REF | QB_INDET | QB_RBS | QB_CALLED);
      markdesig(r, bits | QB_ACT, int(a->pos));
      if ((bits & QB_SET) && r.sym->qual == SQ_SFDUMARG) condmsg(9121, "");
    }
  }
  bool constpart = constbase(r);
  checkpair(cs, a, isvalclass(cls) || constpart, int(r.isconst) || constpart, d);
  if (cs->hpfmap && isarrclass(cls) && r.sym) {
    bool explicitintf = (cs->sym->attrs & (SA_SCOPE2 | SA_SCOPE3)) || cs->sym->qual == SQ_CONTAINED;
    if (chkargmap(r.sym, d, explicitintf) == -2) cs->hpfmap = 0;
  }
  mayreallocate(cls, r, d);
}

// A keyword names its dummy, a positional argument the next one; 705 after a keyword. The keyword
// read into kw, or null.
static const char *placeplain(callstate *cs, actarg *a, char *kw)
{
  int kwpos = argkeyword(kw);
  bool dummies = cs->known && !cs->cands;
  if (kwpos) {
    cs->kwseen = 1;
    if (!dummies) return kw;
    int k = dumkeyidx(kw, kwpos, cs->flags, cs->glorec);
    if (k < 0) {
      cs->checking = 0;
      return kw;
    }
    a->index = uint32_t(k);
    cs->flags[k] = 1;
    return kw;
  } else if (cs->kwseen) {
    msgloc(int(a->pos));
    errmsg(705, "");
    cs->checking = 0;
  } else if (dummies && a->index < cs->nflags) {
    cs->flags[a->index] = 1;
  }
  return nullptr;
}

static int ordinary(callstate *cs, actarg *a, int vms)
{
  char kw[MAXNAME + 1];
  int kwbefore = cs->kwseen;
  const char *keyword = vms == VMS_NONE ? placeplain(cs, a, kw) : nullptr;
  uint32_t set = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR;
  if (f90()) set |= EX_SECTION | EX_STRUCTSECT | EX_ARRAYEXPR | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;
  int start = stmtpos;
  uint32_t cls = expr(set | cs->opts);
  if (!cls) return -1;
  expresult r = expres;
  takeresult(a, cls, r);
  a->pos = uint32_t(start);
  if (argkind(a, cls, r) < 0) return -1;
  if (cs->cands && cs->known) {
    int g = genericargument(cs, a, keyword, kwbefore, r);
    if (g) return g < 0 ? -1 : 0;
  }
  if (cs->known && cs->checking) {
    knowncheck(cs, a, cls, r);
  } else {
    markunknown(cs, a, cls, r, vms, keyword != nullptr);
    // A procedure whose dummies are not known may allocate the array passed whole anew: the
    // bounds an ALLOCATE gave it go.
    if ((cls == EX_ARRAY || cls == EX_STRUCTARR) && r.npath == 0) allocpassed(r.sym);
  }
  return 0;
}

static int altreturn(callstate *cs, actarg *a)
{
  gettok();
  if (f90() && !cs->altret) {
    errmsg(600, "");
    cs->altret = 1;
  }
  if (tokchar == '&') condmsg(9003, "");
  gettok();
  if (tokkind != TT_INT) {
    errmsg(26, "");
    return -1;
  }
  if (local_checks_on) {
    labelrec *label = getlabel();
    if (!label) return -1;
    uselabel(label, LBL_BRANCH);
    flow_cond_jump(label);
  }
  a->kind = AC_ALTRET;
  return 0;
}

// "%VAL(", "%REF(" or "%DESCR(" at the scan position.
static int vmsformat(int p)
{
  static const struct { const char *word; int form; } words[] = {{"VAL(", VMS_VAL}, {"REF(", VMS_REF}, {"DESCR(", VMS_DESCR}};
  if (p >= stmtlen || stmtbuf[p] != '%') return VMS_NONE;
  for (const auto &w : words) {
    int n = int(strlen(w.word));
    if (p + 1 + n <= stmtlen && memcmp(stmtbuf + p + 1, w.word, size_t(n)) == 0) return w.form;
  }
  return VMS_NONE;
}

static int vmsargument(callstate *cs, actarg *a, int vms)
{
  static const int notes[] = {0, 9013, 9031, 9151};
  gettok(); // "%"
  gettok(); // the word
  gettok(); // "("
  condmsg(notes[vms], "");
  if (vms == VMS_VAL) {
    uint32_t cls = expr(EX_VALUE | cs->opts);
    if (!cls) return -1;
    takeresult(a, cls, expres);
    a->kind = AC_VAL;
    formcheck(cs, a, 1, int(a->op.isconst));
  } else {
    if (ordinary(cs, a, vms) < 0) return -1;
    if (vms == VMS_DESCR) a->op.type = typedesc{}, a->op.type.code = DT_CHAR;
    else if (a->op.type.code == DT_CHAR) a->op.type.code = DT_THOL;
  }
  a->cls = 0;
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return -1;
  }
  return 0;
}

int plainargument(callstate *cs, actarg *a)
{
  uint8_t c = nextchar(stmtpos);
  if (c == ',' || c == ')' || c == '*' || c == '&') {
    int r = c == ',' || c == ')' ? 0 : altreturn(cs, a);
    if (r == 0) formcheck(cs, a, 0, 0);
    return r;
  }
  if (int vms = vmsformat(stmtpos)) return vmsargument(cs, a, vms);
  return ordinary(cs, a, VMS_NONE);
}

void plainmissing(callstate *cs)
{
  if (cs->kwseen) {
    if (chkmissing(cs->glorec, cs->flags) < 0) cs->checking = 0;
    return;
  }
  // A passed object bound by PASS(name) to a later dummy stands after the positional arguments.
  uint32_t i = cs->nread;
  const gloarg *d;
  while ((d = gloargat(cs->glorec, i)) && ((d->attrs & SA_OPTIONAL) || (i < cs->nflags && cs->flags[i]))) i++;
  if (d && !(d->usage & DUM_OMITTABLE)) errmsg(56, "");
}
