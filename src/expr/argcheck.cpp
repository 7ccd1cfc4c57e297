// One actual argument against the dummy it is bound to, as the callee's global record holds it:
// pointer dummies, types and structure layouts, kind values, ranks, sizes and lengths, and values
// passed where the procedure sets its dummy. Both forms share the steps; the global form is for
// arguments whose structure type belongs to another, already merged unit.
#include "expr.h"

#include "../global/global.h"

#include <climits>
#include <cstring>

constexpr uint64_t DUM_NOTYPECHECK = DUM_UNTYPED; // usage bit: the dummy's type is not compared
constexpr uint8_t ATTR_POINTERLIKE = 0x3;    // attribute bits 0x1 and SA_POINTER
constexpr uint8_t ATTR_DEFSHAPE = 0x1;       // attribute bit: every bound of the dummy is ':'

// The state of one comparison.
struct argpairstate {
  actarg *arg;
  const gloarg *dummy;
  int dk, ak;        // dummy and actual kinds
  int isvalue, isconst;
  bool glo;          // the actual's structure type is compared by its global number
  bool relaxed;      // the statement names a procedure using IMPORT (the local form)
  bool elemental;    // the procedure is ELEMENTAL (the local form)
  typedesc atype;    // the actual's type as the messages show it
  int acode, dcode;  // the two type codes compared, a generic code taken at its default kind
};

static bool validcode(int c) { return c > DT_UNK && c < NDTINFO; }
static bool structcode(int c) { return c == DT_REC || c == DT_REC90; }
static bool typelesscode(int c) { return c == DT_THOL || c == DT_BHOL; }
static bool intcode(int c) { return validcode(c) && (dtinfo[c].mask & 2); }
static bool logcode(int c) { return validcode(c) && (dtinfo[c].mask & 1); }

// Sizes compared with -1 for the default-size types, as the type table holds them.
static int32_t sizecolumn(int c) { return validcode(c) ? dtinfo[c].size : 0; }

static bool assigned(const gloarg *d) { return d->usage & QB_SET; }

static void settypes(const argpairstate &s)
{
  msgargs[0].settype(&s.atype);
  msgargs[1].settype(&s.dummy->type);
}

// The global structure number of a type: its definition's for a local one.
static uint32_t glostructof(const typedesc &t)
{
  if (t.tag == 'q') return t.structsym ? t.structsym->globalnum : 0;
  return t.tag == 'r' ? t.glostruct : 0;
}

// The size of global record n, or -1 when there is none.
static int64_t glorecsize(uint32_t n)
{
  alignas(8) unsigned char hdr[SYMTREC];
  if (!n || !readsymhdr(n, hdr)) return -1;
  return ((const glosym *)hdr)->size;
}

// A size from a 32-bit field: beyond it (saturated) or not positive, it is not known.
static int64_t knownsize(int64_t v) { return v > 0 && v < INT32_MAX ? v : 0; }

// ---- type rules ----

// Two structures of the same kind by different definitions: sizes, then layouts.
static void structlayouts(const argpairstate &s, uint32_t actualnum, uint32_t dummynum)
{
  int64_t dsize = glorecsize(dummynum);
  bool localdef = !s.glo && s.atype.tag == 'q' && s.atype.structsym;
  int64_t asize = localdef ? s.atype.structsym->size : glorecsize(actualnum);
  bool array = s.dk == AC_ARR;
  settypes(s);
  if (dsize != asize) {
    if (array) errmsg(273, "qg");
    else errmsg(255, "qg");
    return;
  }
  int same = samestruct_GG(dummynum, actualnum);
  if (same == 1) {
    if (array) errmsg(274, "qg");
    else errmsg(256, "qg");
  } else if (same == 0) {
    if (array) errmsg(272, "qg");
    else errmsg(249, "qg");
  }
}

// A CHARACTER scalar of the default kind (the C character kind is the same on this target) stands
// for the sequence of its characters, which a CHARACTER array dummy may take unless it is a
// pointer or of assumed shape.
static bool charsequence(const argpairstate &s)
{
  if (s.acode != DT_CHAR || s.dcode != DT_CHAR || s.atype.kind > 1) return false;
  return !(s.dummy->attrs & ATTR_POINTERLIKE);
}

// Actual SCALAR for an ARRAY dummy.
static void scalarforarray(const argpairstate &s, bool clash)
{
  int at = s.acode, dt = s.dcode;
  if (typelesscode(at) || (s.dummy->usage & DUM_NOTYPECHECK) || charsequence(s)) return;
  settypes(s);
  if (at == DT_CHAR && (dt == DT_B || dt == DT_L1)) {
    if (s.isvalue) condmsg(9085, "qg");
    else condmsg(9086, "qg");
  } else if (s.isvalue) {
    errmsg(257, "qg");
  } else if (clash) {
    errmsg(271, "qg");
  } else {
    errmsg(251, "qg");
  }
}

// Integers or logicals of different sizes for a scalar dummy; false when the pair is neither.
static bool sizediffers(const argpairstate &s)
{
  int at = s.acode, dt = s.dcode;
  bool ints = intcode(at) && intcode(dt), logs = !ints && logcode(at) && logcode(dt);
  if (!ints && !logs) return false;
  int32_t as = sizecolumn(at), ds = sizecolumn(dt);
  settypes(s);
  bool set = assigned(s.dummy), var = !s.isvalue;
  if (as > ds) {
    if (logs) condmsg(9087, "qg");
    else if (set) condmsg(9079, "qg");
    else condmsg(9078, "qg");
  } else if (as < ds && ints) {
    if (var && set) condmsg(9076, "qg");
    else if (var) condmsg(9080, "qg");
    else if (s.isconst) condmsg(9074, "qg");
    else condmsg(9075, "qg");
  } else if (as < ds) {
    if (var && set) condmsg(9084, "qg");
    else if (var) condmsg(9083, "qg");
    else if (s.isconst) condmsg(9081, "qg");
    else condmsg(9082, "qg");
  }
  return true;
}

// The types differ and no rule lets them pass.
static void mismatch(argpairstate &s, bool clash)
{
  int at = s.acode, dt = s.dcode;
  settypes(s);
  if (s.dk == AC_SCA) {
    if (clash) {
      if (s.glo) s.relaxed = relaxedline();
      if (!s.relaxed) errmsg(248, "qg");
    } else if (!s.glo && typcommon(at, dt)) {
      if (!s.relaxed) errmsg(736, "qg");
    } else if (!s.relaxed) {
      errmsg(55, "qg");
    }
  } else if (s.ak == AC_ARRMEM) {
    if (!clash) errmsg(253, "qg");
    else if (s.glo || !s.relaxed) errmsg(271, "qg");
  } else {
    errmsg(252, "qg");
  }
}

// Same kinds of argument (scalar or element for either dummy, array for array).
static void sametypes(argpairstate &s, bool clash)
{
  // An actual of no known type (a typed array constructor, or a result that takes its type from
  // one) has nothing to be compared by.
  if ((s.dummy->usage & DUM_NOTYPECHECK) || s.acode == DT_UNK) return;
  int at = s.acode, dt = s.dcode;
  if (at == dt) {
    if (!structcode(at)) return;
    uint32_t actualnum = glostructof(s.atype), dummynum = glostructof(s.dummy->type);
    if (!actualnum || !dummynum || actualnum == dummynum) return;
    // A CLASS(t) dummy takes an extension of t.
    if ((s.dummy->type.poly & TP_CLASS) && gloextends(actualnum, dummynum)) return;
    structlayouts(s, actualnum, dummynum);
    return;
  }
  if (s.dk == AC_SCA) {
    if (typelesscode(at) && dt != DT_CHAR) return;
    if (sizediffers(s)) return;
    // A CHARACTER constant may stand for Hollerith data, and so may anything CHARACTER for a
    // dummy typed by the implicit rules, as old codes pass them; a CHARACTER variable or
    // expression for a declared dummy of another type is a mismatch like any other.
    if (at == DT_CHAR && (s.isconst || (s.dummy->attrs & GA_TYPIMP))) {
      settypes(s);
      condmsg(9077, "qg");
      return;
    }
  }
  mismatch(s, clash);
}

static void typerules(argpairstate &s)
{
  int at = s.acode, dt = s.dcode;
  bool unlimited = s.dummy->type.poly & TP_UNLIMITED; // CLASS(*) takes any type
  bool clash = structcode(at) && dt != at && !unlimited;
  if (s.ak == AC_SCA && s.dk == AC_ARR) {
    scalarforarray(s, clash);
  } else if (s.ak == AC_ARR && s.dk == AC_SCA) {
    // An ELEMENTAL procedure takes arrays for its scalar dummies, in either form.
    bool excused = s.elemental || (!s.glo && s.relaxed);
    if (!excused && !(s.dummy->usage & DUM_NOTYPECHECK)) {
      settypes(s);
      errmsg(254, "qg");
    }
  } else if (!unlimited) {
    sametypes(s, clash);
  }
}

// ---- kinds, sizes, values ----

void chkargrank(const actarg *arg, int actualkind, int64_t count, const gloarg *dummy, int dummykind)
{
  (void)count;
  if (actualkind != AC_ARR || dummykind != AC_ARR || arg->op.rank == dummy->ndims || arg->rankunknown) return;
  msgargs[0].setint(arg->op.rank);
  msgargs[1].setint(dummy->ndims);
  if (dummy->attrs & ATTR_POINTERLIKE) errmsg(753, "dd");
  else errmsg(752, "dd");
}

static void sizes(const argpairstate &s)
{
  const actarg *a = s.arg;
  const gloarg *d = s.dummy;
  int64_t asize = knownsize(a->count), dsize = knownsize(d->size);
  if (s.ak == AC_ARR && s.dk == AC_ARR) {
    if (!asize || !dsize || asize == dsize) return;
    settypes(s);
    msgargs[2].setint(int32_t(dsize > asize ? dsize - asize : asize - dsize));
    if (dsize > asize) errmsg(287, "qgd");
    else errmsg(279, "qgd");
  } else if (s.ak == AC_ARRMEM && s.dk == AC_ARR && (d->attrs & ATTR_POINTERLIKE) == ATTR_DEFSHAPE) {
    // An element stands for an array by sequence association only, which an assumed-shape
    // dummy does not have.
    settypes(s);
    errmsg(253, "qg");
  } else if (s.ak == AC_ARRMEM && s.dk == AC_ARR) {
    const locsym *sym = a->op.sym;
    bool pointer = sym && sym->dims && (sym->attrs & ATTR_POINTERLIKE);
    if (s.acode == s.dcode && asize && d->size < 1 && pointer) {
      settypes(s);
      errmsg(253, "qg");
    }
  } else if (s.dk == AC_SCA && s.acode == DT_CHAR && s.dcode == DT_CHAR) {
    int32_t alen = PGetQCharsize(&s.atype), dlen = PGetQCharsize(&d->type);
    if (alen <= 0 || dlen <= 0 || alen == dlen) return;
    settypes(s);
    if (alen < dlen) errmsg(282, "qg");
    else if (s.isvalue && s.isconst) errmsg(280, "qg");
    else errmsg(281, "qg");
  }
}

static void remaining(argpairstate &s)
{
  typerules(s);
  const typedesc &at = s.atype, &dt = s.dummy->type;
  if (at.kind && dt.kind && at.kind != dt.kind) {
    msgargs[0].setint(at.kind);
    msgargs[1].setint(dt.kind);
    errmsg(751, "dd");
  }
  chkargrank(s.arg, s.ak, s.arg->count, s.dummy, s.dk);
  sizes(s);
  if (s.isvalue && assigned(s.dummy)) {
    if (s.isconst) errmsg(59, "");
    else errmsg(63, "");
  }
}

// A pointer dummy takes a pointer; one of INTENT(IN) takes a target as well (Fortran 2008), as the
// right side of a pointer assignment, since the procedure cannot point it elsewhere.
static void pointerdummy(const argpairstate &s)
{
  const locsym *sym = s.arg->op.sym;
  if (!(s.dummy->attrs & SA_POINTER) || !sym || (sym->attrs & SA_POINTER)) return;
  bool inonly = (s.dummy->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) == SA_INTENT_IN;
  if (!(inonly && s.arg->target)) errmsg(754, "");
}

// A reference of the intrinsic NULL: a pointer without a target, of whatever type and rank the
// pointer it is given to has.
static bool nullpointer(const actarg *arg)
{
  const locsym *sym = arg->op.sym;
  return sym && sym->qual == SQ_INTRINSIC && sym->name && strcmp(sym->name, "NULL") == 0;
}

static bool start(argpairstate &s, actarg *arg, int isvalue, int isconst, const gloarg *dummy)
{
  s = argpairstate{};
  if (!argkindcheck(arg, isvalue, isconst, dummy, &s.dk)) return false;
  if ((dummy->attrs & SA_POINTER) && nullpointer(arg)) return false;
  // A type descriptor read from a library file may be damaged: nothing to compare then.
  if (!tagvalid(&dummy->type) || !tagvalid(&arg->op.type)) return false;
  s.arg = arg;
  s.dummy = dummy;
  s.ak = arg->kind;
  s.isvalue = isvalue;
  s.isconst = isconst;
  s.dcode = dfltcode(dummy->type.code);
  return true;
}

void chkarg(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int elemental)
{
  argpairstate s;
  if (!start(s, arg, isvalue, isconst, dummy)) return;
  s.elemental = elemental != 0;
  s.relaxed = relaxedline();
  pointerdummy(s);
  typedesc &t = arg->op.type;
  if (structcode(t.code) && t.tag == 'q' && t.structsym && !t.structsym->globalnum) mergestruct(t.structsym);
  s.atype = t;
  s.acode = dfltcode(t.code);
  remaining(s);
}

void chkarg_glo(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int elemental)
{
  argpairstate s;
  if (!start(s, arg, isvalue, isconst, dummy)) return;
  s.glo = true;
  s.elemental = elemental != 0;
  pointerdummy(s);
  s.atype = arg->op.type;
  if (structcode(s.atype.code)) {
    uint32_t n = glostructof(s.atype);
    if (!n) return;
    PSetQGlostruct(&s.atype, n); // shown by its global name, like the dummy's
  }
  s.acode = dfltcode(s.atype.code);
  remaining(s);
}
