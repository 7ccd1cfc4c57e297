// Designators: a name with subscripts or sections, a substring range, component steps through
// derived-type and STRUCTURE definitions, or a function reference; the symbol is found or
// created, typed, checked against its declared dimensions and length, and its class answered.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstring>

int substrflag;
int substrlen;
int partkind;
typedesc parttype;

static bool f90() { return langlevel != 1; }



static void badmsg(locsym *sym, int number, int pos)
{
  markusesym(sym, QB_BADUSE, pos);
  msgloc(pos);
  errmsg(number, "");
}

// The position after the parenthesised part that starts at p, or stmtlen when it is not closed.
static int skipbalanced(int p)
{
  int depth = 0;
  while (p < stmtlen) {
    int start, len, type;
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER) continue;
    if (stmtbuf[start] == '(') depth++;
    else if (stmtbuf[start] == ')' && --depth == 0) return p;
  }
  return stmtlen;
}

// The character after the parenthesised part that follows the current token.
static uint8_t afterparen() { return nextchar(skipbalanced(stmtpos)); }

// A component step stands at p: '%', or a record field's '.' that opens no dot operator (the
// operand of .OR., .EQ. or a defined operator ends before its '.').
static bool componentafter(int p)
{
  uint8_t c = nextchar(p);
  if (c == '%') return true;
  if (c != '.') return false;
  int q = p + 1;
  while (q < stmtlen && isletterc(stmtbuf[q])) q++;
  return q == p + 1 || nextchar(q) != '.';
}

bool hascolon()
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_OTHER || stmtbuf[start] != '(') return false;
  while (p < stmtlen) {
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER) continue;
    uint8_t c = stmtbuf[start];
    if (c == '(') {
      p = skipbalanced(start);
      if (p >= stmtlen) return false;
    } else if (c == ':') {
      return true;
    } else if (c == ')' || c == ',') {
      return false;
    }
  }
  return false;
}

static bool untyped(const locsym *s) { return s->type.code == DT_UNK; }

// A subscript, stride or substring bound of the designator being read is no constant expression;
// kept apart for each designator, nested ones (in its subscripts) included.
static bool varpart;

// An intrinsic reference has its result's type, which no implicit rule replaces: one taken from
// an argument of no known type (a typed array constructor) stays unknown.
static bool intrinsicresult(const locsym *s, uint32_t cls)
{
  return s->qual == SQ_INTRINSIC && (cls == EX_FUNCREF || cls == EX_ARRAYFUNC);
}

static bool dimsconst(const dimnode *d, uint8_t bits) { return !(d->flags & bits); }

constexpr uint8_t DLOWERVAR = 1 | 2;            // lower bound not constant
constexpr uint8_t DUPPERVAR = 4 | 8 | 16 | 64;  // upper bound not constant, assumed size or missing
constexpr uint8_t DEXTENT1 = 32;                // last dimension of a dummy declared with extent 1

static void boundmsg(locsym *sym, int dim, int number, int pos)
{
  msgloc(pos);
  msgargs[0].setsym(sym);
  msgargs[1].setint(dim + 1);
  errmsg(number, "yd");
}

// A triplet of known bounds and stride that selects no element (9:8, 1:0, 1:5:-1): a zero-sized
// section, in bounds wherever its bounds stand.
static bool emptytriplet(const dimnode *d, const subrec *s)
{
  if (s->flags & (SUB_VARLOWER | SUB_VARUPPER | SUB_VARSTRIDE)) return false;
  if ((s->flags & SUB_NOLOWER) && !dimsconst(d, DLOWERVAR)) return false;
  if ((s->flags & SUB_NOUPPER) && !dimsconst(d, DUPPERVAR)) return false;
  int64_t first = (s->flags & SUB_NOLOWER) ? d->lower : s->lower;
  int64_t last = (s->flags & SUB_NOUPPER) ? d->upper : s->upper;
  return s->stride > 0 ? last < first : s->stride < 0 && last > first;
}

static void checkbounds(locsym *sym, int dim, const dimnode *d, const subrec *s, int pos)
{
  if (s->kind == 1 && emptytriplet(d, s)) return;
  int above = (d->flags & DEXTENT1) ? 275 : 176;
  bool lowok = dimsconst(d, DLOWERVAR), upok = dimsconst(d, DUPPERVAR);
  if (s->kind == 0 && (s->flags & SUB_CONST)) {
    if (lowok && s->lower < d->lower) boundmsg(sym, dim, 176, pos);
    else if (upok && s->lower > d->upper) boundmsg(sym, dim, above, pos);
  } else if (s->kind == 1) {
    if (lowok && !(s->flags & (SUB_NOLOWER | SUB_VARLOWER)) && s->lower < d->lower)
      boundmsg(sym, dim, 176, pos);
    if (upok && !(s->flags & (SUB_NOUPPER | SUB_VARUPPER)) && s->upper > d->upper)
      boundmsg(sym, dim, above, pos);
  }
}

// The elements a triplet selects in its dimension, its bounds kept inside the declared ones;
// one that selects none counts as one.
static int64_t tripletextent(const dimnode *d, const subrec *s)
{
  int64_t first = (s->flags & SUB_NOLOWER) ? d->lower : s->lower;
  int64_t last = (s->flags & SUB_NOUPPER) ? d->upper : s->upper;
  first = first < d->lower ? d->lower : first > d->upper ? d->upper : first;
  last = last < d->lower ? d->lower : last > d->upper ? d->upper : last;
  int64_t step = s->stride;
  if (step == 0 || (step > 0 && last < first) || (step < 0 && last > first)) return 1;
  // Bounds at the ends of the 64-bit range span more than it holds: the span is taken unsigned
  // and the count saturates.
  uint64_t span = step > 0 ? (uint64_t)last - (uint64_t)first : (uint64_t)first - (uint64_t)last;
  uint64_t by = step > 0 ? (uint64_t)step : 0 - (uint64_t)step;
  uint64_t steps = span / by;
  return steps >= (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)steps + 1;
}

static void countelems(const dimnode *d, const subrec *s, int64_t *count)
{
  if (*count <= 0) return;
  int64_t extent = 1;
  if (s->kind == 2) {
    extent = s->nvector;
  } else if (!d || !dimsconst(d, DLOWERVAR | DUPPERVAR) || (s->flags & (SUB_VARLOWER | SUB_VARUPPER | SUB_VARSTRIDE))) {
    extent = -1;
  } else if (s->kind == 1) {
    extent = tripletextent(d, s);
  }
  if (extent < 1) {
    *count = -1;
    return;
  }
  if (__builtin_mul_overflow(*count, extent, count)) *count = INT64_MAX;
}

// An integer bound or stride: 1 with its known value, 0 when it is not a known constant, -1 when
// the expression was rejected.
static int intbound(int64_t *v)
{
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return -1;
  chkintres();
  if (!expres.isconst) varpart = true;
  return expres.known && intvalr(&expres.type, &expres.value, v) ? 1 : 0;
}

int subscript(locsym *sym, int pos, int dim, const dimnode *d, subrec *sub, int64_t *count)
{
  (void)pos;
  *sub = subrec{};
  sub->stride = 1;
  sub->nvector = -1;
  int at = stmtpos;
  if (nextchar(stmtpos) != ':') {
    uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL | EX_ARRAYEXPR);
    if (!cls) return -2;
    if (!expres.isconst) varpart = true;
    int64_t v;
    if (cls == EX_ARRAYEXPR) {
      sub->kind = 2;
      sub->flags |= SUB_VARLOWER;
      sub->nvector = expres.nelems;
      if (expres.type.code != DT_UNK) isinttype(expres.type.code);
      if (!f90()) condmsg(9103, "");
    } else {
      chkintres();
      if (expres.known && intvalr(&expres.type, &expres.value, &v)) {
        sub->lower = v;
        if (nextchar(stmtpos) != ':') sub->upper = v, sub->flags |= SUB_CONST;
      } else {
        sub->flags |= SUB_VARLOWER;
      }
    }
  } else {
    sub->flags |= SUB_NOLOWER;
  }
  if (sub->kind != 2 && nextchar(stmtpos) == ':') {
    gettok();
    sub->kind = 1;
    if (!f90()) condmsg(9103, "");
    uint8_t n = nextchar(stmtpos);
    if (n == ',' || n == ')' || n == ':') {
      sub->flags |= SUB_NOUPPER;
    } else {
      int64_t v;
      int known = intbound(&v);
      if (known < 0) return -2;
      if (known) sub->upper = v;
      else sub->flags |= SUB_VARUPPER;
    }
    if (nextchar(stmtpos) == ':') {
      gettok();
      int64_t v;
      int known = intbound(&v);
      if (known < 0) return -2;
      if (known) {
        sub->stride = v;
        if (v == 0) errmsg(747, "");
      } else {
        sub->flags |= SUB_VARSTRIDE;
      }
    }
  }
  if (d && !(sym->attrs & SA_POINTER)) checkbounds(sym, dim, d, sub, at);
  countelems(d, sub, count);
  return 0;
}

int64_t subelement;

// The element offset so far with one more subscript: -1 once a subscript or a bound is not a
// known constant, or the subscript lies outside its bounds.
static int64_t elementstep(int64_t offset, int64_t *stride, const dimnode *d, const subrec *s)
{
  if (offset < 0 || !d || s->kind != 0 || !(s->flags & SUB_CONST) || !dimsconst(d, DLOWERVAR | DUPPERVAR) ||
      s->lower < d->lower || s->lower > d->upper)
    return -1;
  int64_t extent = boundsextent(d->lower, d->upper), diff, part, next;
  if (__builtin_sub_overflow(s->lower, d->lower, &diff) || __builtin_mul_overflow(diff, *stride, &part) ||
      __builtin_add_overflow(offset, part, &next) || __builtin_mul_overflow(*stride, extent, stride))
    return -1;
  return next;
}

int sublist(locsym *sym, int *nsect, int *secflag, int64_t *count, int pos)
{
  *nsect = 0;
  *secflag = 0;
  *count = 1;
  gettok(); // "("
  const dimnode *d = sym->dims;
  int dim = 0;
  // Nested designators in the subscripts set subelement too: this list's is set at its end.
  int64_t element = 0, stride = 1;
  bool beyond = false; // a subscript past the last dimension (the array has dimensions)
  for (;; dim++) {
    subrec sub;
    if (!d && sym->dims) beyond = true;
    if (subscript(sym, pos, dim, d, &sub, count) != 0) return -2;
    if (sub.kind != 0) (*nsect)++;
    element = elementstep(element, &stride, d, &sub);
    if (d) d = d->next;
    gettok();
    if (tokis(')')) break;
    if (!tokis(',')) {
      errmsg(16, "");
      return -2;
    }
  }
  // Only EQUIVALENCE may name an element of a multi-dimensional array by one linear subscript.
  if (d) {
    msgloc(pos);
    msgargs[0].setint(symrank(sym));
    msgargs[1].setsym(sym);
    msgargs[2].setint(dim + 1);
    errmsg(175, "dyd");
  }
  if (beyond) {
    msgloc(pos);
    errmsg(445, "");
  }
  if (*nsect > 0) *secflag = 2;
  subelement = d || beyond ? -1 : element;
  return 0;
}

// A substring bound: 1 with a known value, 0 when it is not known, -1 when rejected.
static int substrbound(int64_t *v)
{
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return -1;
  chkintres();
  if (!expres.isconst) varpart = true;
  return expres.known && intvalr(&expres.type, &expres.value, v) ? 1 : 0;
}

// A known bound outside 1 to the known length gives message 169 at the bound, and is then not
// known. The entity is a symbol, or a literal shown by its text.
static void substrrange(const locsym *sym, const char *literal, int declen, int pos, int64_t v, int *known)
{
  if (*known <= 0 || (v > 0 && (declen <= 0 || v <= declen))) return;
  msgloc(pos);
  if (sym) {
    msgargs[0].setsym(sym);
    errmsg(169, "y");
  } else {
    msgargs[0].setstr(literal);
    errmsg(169, "s");
  }
  *known = 0;
}

int substring(locsym *sym)
{
  int declen = sym->type.code == DT_CHAR ? PGetQCharsize(&sym->type) : 0;
  int64_t first;
  return substrpart(sym, nullptr, declen, &first);
}

int substrpart(const locsym *sym, const char *literal, int declen, int64_t *first)
{
  gettok(); // "("
  int64_t lo = 1, hi = declen;
  int lok = 1, hok = declen > 0, lopos = stmtpos;
  if (nextchar(stmtpos) != ':' && (lok = substrbound(&lo)) < 0) return -2;
  gettok();
  if (!tokis(':')) {
    errmsg(87, "");
    return -2;
  }
  int hipos = stmtpos;
  if (nextchar(stmtpos) != ')' && (hok = substrbound(&hi)) < 0) return -2;
  // The bounds of a substring known to be empty need not lie in the string from Fortran 90 on.
  bool empty = f90() && lok > 0 && hok > 0 && hi < lo;
  if (!empty) {
    substrrange(sym, literal, declen, lopos, lo, &lok);
    substrrange(sym, literal, declen, hipos, hi, &hok);
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    return -2;
  }
  int64_t len = 0;
  if (lok > 0 && hok > 0) {
    if (hi < lo) {
      msgloc(hipos);
      errmsg(822, "");
    } else {
      len = hi - lo + 1;
    }
  }
  substrflag = 1;
  substrlen = len > INT32_MAX ? 0 : (int)len;
  *first = lo;
  return 0;
}

// ======================================================================================
// The designator
// ======================================================================================

// The state of one designator while its parts are read.
struct desig {
  uint32_t acc;      // the accepted classes
  int start;         // statement position of the name
  int partstart;     // of the current part
  locsym *obj;       // the object named first
  locsym *cur;       // the object or the component reached
  int32_t rank;      // rank set by an earlier part, 0 none
  bool earliersect;  // an earlier part was a section
  bool subscripted;  // this part has a subscript list
  int nsect;         // its section subscripts
  int64_t count;     // element count
  uint32_t isconst;  // from a function reference
  uint32_t known;
  cvalue value;
  // The component path, written to expres at the end: nested analyses of subscripts overwrite it.
  locsym *path[DESIGPATH];
  int npath;
  locsym *lastdt;
  int pathend;
  int64_t objelem;   // the element of the object named first, 0 for a scalar, -1 when not known
};

static bool inexec() { return stmt_section >= SECT_EXEC; }
static bool isalloc() { return isstmt(SK_ALLOCATE) || isstmt(SK_DEALLOCATE) || isstmt(SK_NULLIFY); }

// The part's own rank: a whole array's dimensions, a section's section count, 0 for an element.
static int32_t partrank(const desig *d)
{
  if (!d->cur->dims) return 0;
  return d->subscripted ? d->nsect : symrank(d->cur);
}

static bool wholearray(const desig *d) { return d->cur->dims && !d->subscripted; }
static bool sectioned(const desig *d) { return (d->subscripted && d->nsect > 0) || d->earliersect; }

// The elements of a whole array: its declared extents multiplied, -1 when one is not constant
// or none is held.
static int64_t wholecount(const locsym *s)
{
  int64_t n = elemcount(s);
  return n > 0 ? n : -1;
}

static uint32_t rankout(desig *d, uint32_t cls, int32_t rank)
{
  if (!d->rank) d->rank = rank;
  return cls;
}

// A name followed by "(" taken as a function reference.
static uint32_t funcref(desig *d)
{
  locsym *s = d->cur;
  if (!(d->acc & (EX_VALUE | EX_PROC))) {
    badmsg(s, 115, d->start);
    return 0;
  }
  if (s->sclass == SC_VAR && s->qual != SQ_FUNCVAR) s->sclass = SC_FUNC;
  if (!(d->acc & EX_VALUE)) return EX_PROC;
  if (s->sclass == SC_SUB && !isdeclmod(s)) condmsg(9024, "");
  // An interface body declares a subroutine for good: the reference is checked as a function's
  // against it (message 95), and the body keeps its class for the store.
  bool body = s->sclass == SC_SUB && (s->attrs & SA_SCOPE2);
  if (s->sclass == SC_SUB || s->sclass == SC_EXT) s->sclass = SC_FUNC;
  locsym *subst;
  int r = arglist(s, d->acc & EXO_CONSTVAL, &subst);
  if (body) s->sclass = SC_SUB;
  if (!r) return 0;
  if (subst) d->cur = subst;
  d->isconst = callresult.isconst;
  d->known = callresult.known;
  d->value = callresult.value;
  if (r == 3) {
    d->rank = callresult.rank;
    return EX_ARRAYFUNC;
  }
  return EX_FUNCREF;
}

static uint32_t variable(desig *d)
{
  locsym *s = d->cur;
  uint32_t acc = d->acc;
  if ((!s->dims || (d->subscripted && !d->nsect)) && !d->rank) {
    if (acc & EX_SCALAR) return EX_SCALAR;
    if (acc & EX_VALUE) return EX_VALUE;
    msgloc(d->start);
    errmsg(450, "");
    return 0;
  }
  if (wholearray(d) && d->rank > 0) {
    msgloc(d->partstart);
    errmsg(728, "");
    return 0;
  }
  if (sectioned(d)) {
    if (acc & EX_SECTION) return rankout(d, EX_SECTION, d->nsect);
    if (acc & EX_ARRAYEXPR) return rankout(d, EX_ARRAYEXPR, d->nsect);
    if ((acc & EX_STRUCTARR) && d->subscripted) return rankout(d, EX_STRUCTARR, symrank(s));
    badmsg(s, 449, d->start);
    return 0;
  }
  if (!d->rank) d->rank = symrank(s);
  d->count = wholecount(s);
  if (acc & EX_ARRAY) return EX_ARRAY;
  if (acc & EX_SECTION) return EX_SECTION;
  if (acc & EX_ARRAYEXPR) return EX_ARRAYEXPR;
  badmsg(s, 167, d->start);
  return 0;
}

// The definition of an object's derived type or STRUCTURE; none when it is not known here.
static locsym *structdef(const locsym *s)
{
  if (s->type.tag == 'q') return s->type.structsym;
  if (s->type.tag != 'r' || s->owner == cur_unit || unit_depth < 2 || !s->globalnum ||
      s->qual == SQ_STRUCTFLD)
    return nullptr;
  unsigned char buf[SYMTREC];
  const char *name = readsymhdr(PGetQGlostruct(&s->type), buf);
  if (!name) return nullptr;
  int space = s->type.code == DT_REC90 ? SC_STRUCT90 : SC_STRUCT;
  return loc_lookup(name, (int)strlen(name), LK_NOLENCHK, space);
}

// A component of the type or, through its parent component, of an ancestor.
static locsym *findmember(const locsym *def, const uint8_t *name, int len)
{
  return inheritedmember(def, (const char *)name, len);
}

// A structure that is not followed by a component step.
static uint32_t structclass(desig *d, int seppos)
{
  locsym *s = d->cur;
  uint32_t acc = d->acc;
  if (!(acc & (EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT))) {
    badmsg(s, 120, seppos);
    return 0;
  }
  if (!d->rank && !partrank(d)) return (acc & EX_STRUCT) ? EX_STRUCT : 0;
  if (wholearray(d) && d->rank > 0) {
    msgloc(d->partstart);
    errmsg(728, "");
    return 0;
  }
  if (sectioned(d)) {
    if (acc & EX_STRUCTSECT) return rankout(d, EX_STRUCTSECT, d->nsect);
    badmsg(s, 449, d->start);
    return 0;
  }
  if (!d->rank) d->rank = symrank(s);
  d->count = wholecount(s);
  if (acc & EX_STRUCTARR) return EX_STRUCTARR;
  if (acc & EX_STRUCTSECT) return EX_STRUCTSECT;
  badmsg(s, 167, d->start);
  return 0;
}

// Adds the member reached to the component path.
static void addpath(desig *d, locsym *member, int seppos)
{
  if (!d->npath) d->path[d->npath++] = d->obj;
  if (d->npath < DESIGPATH) d->npath++;
  d->path[d->npath - 1] = member;
  d->pathend = seppos - 1;
}

enum stepresult { STEP_DONE = 0, STEP_NEXT = 1 };

// The designator becomes a reference of callee from here on; an object that is not passed is
// still read for the procedure it names: a pointer component's value, or for a binding the
// object's type (read bits).
static int reference(desig *d, locsym *callee, uint32_t *cls, uint64_t read)
{
  if (!pendingpass.pending) markuse(d->obj, read, d->start);
  d->cur = d->obj = callee;
  d->npath = 0;
  d->rank = 0;
  d->subscripted = false;
  d->nsect = 0;
  d->earliersect = false;
  *cls = funcref(d);
  return STEP_DONE;
}

// x%b(args) for a binding b of x's type: a reference of the function bound to b, with x as its
// passed object.
static int boundfunction(desig *d, const locsym *def, const tbind *b, int seppos, uint32_t *cls)
{
  locsym *callee = boundref(def, b, SC_FUNC, d->start, seppos, stmtpos);
  return callee ? reference(d, callee, cls, QB_INQUIRED) : STEP_DONE;
}

// x%p(args) for a procedure-pointer component p: a reference of the procedure p points to,
// checked against p's interface, with x as its passed object unless NOPASS.
static int compfunction(desig *d, const locsym *comp, int seppos, uint32_t *cls)
{
  locsym *callee = compcallee(comp, SC_FUNC, d->start, seppos);
  if (!callee) return STEP_DONE;
  markusesym(callee, QB_CALLED, tokpos);
  return reference(d, callee, cls, QB_REF);
}

// A record or derived-type object: a component step, or the structure class. STEP_NEXT when a
// member became the current symbol.
static int structure(desig *d, uint32_t *cls)
{
  locsym *s = d->cur;
  uint8_t n = nextchar(stmtpos);
  *cls = 0;
  if ((isstmt(SK_ALLOCATE) || isstmt(SK_DEALLOCATE)) && (n == ',' || n == ')')) {
    *cls = wholearray(d) ? EX_STRUCTARR : EX_STRUCT;
    if (*cls == EX_STRUCTARR) d->rank = symrank(s);
    return STEP_DONE;
  }
  locsym *def = structdef(s);
  if (!def) {
    // CLASS(*) names no type, so it has no components: the entity is a structure as a whole.
    if (s->type.poly & TP_UNLIMITED) *cls = structclass(d, stmtpos);
    return STEP_DONE;
  }
  savetok();
  int seppos = stmtpos;
  gettok();
  bool step = tokis('%') ? s->type.code == DT_REC90 || s->type.code == DT_REC
                         : tokis('.') && s->type.code == DT_REC;
  if (step) {
    int32_t own = partrank(d);
    if (own > 0 && d->rank > 0) {
      msgloc(d->partstart);
      errmsg(728, "");
      return STEP_DONE;
    }
    gettok();
    locsym *m = tokkind == TT_NAME ? findmember(def, stmtbuf + tokpos, toklen) : nullptr;
    if (m && isprocptr(m) && nextchar(stmtpos) == '(') return compfunction(d, m, seppos, cls);
    if (m) {
      if (own > 0) d->rank = own;
      if (own > 0 && !d->subscripted) d->count = wholecount(s);
      if (d->subscripted && d->nsect > 0) d->earliersect = true;
      addpath(d, m, seppos);
      d->lastdt = def;
      d->cur = m;
      d->partstart = tokpos;
      d->subscripted = false;
      d->nsect = 0;
      return STEP_NEXT;
    }
    const tbind *b = tokkind == TT_NAME ? findbinding(def, (const char *)stmtbuf + tokpos, toklen) : nullptr;
    if (b) return boundfunction(d, def, b, seppos, cls);
    if (!(tokkind == TT_NAME && finddotword(stmtbuf + tokpos, toklen) != OP_NONE && nextchar(stmtpos) == '.')) {
      // A type known only by its name (a USE may bring it) has no components to look in.
      if (def->workflags & WF_FWDTYPE) return STEP_DONE;
      badmsg(s, 147, tokpos);
      return STEP_DONE;
    }
  } else if (wholearray(d) && !(d->acc & (EX_STRUCTARR | EX_STRUCTSECT))) {
    resttok();
    badmsg(s, 167, d->start);
    return STEP_DONE;
  }
  resttok();
  stmtpos = seppos;
  *cls = structclass(d, seppos);
  return STEP_DONE;
}

// Inside a contained procedure the name of a host function without a RESULT clause, not followed
// by an argument list, is the host's result variable.
static bool hostresult(const locsym *s, const desig *d)
{
  if (s->sclass != SC_FUNC || s != d->obj || nextchar(stmtpos) == '(' || (s->ext && s->ext->unit.resultvar))
    return false;
  for (int i = 1; i < unit_depth && i < MAXUNITDEPTH; i++)
    if (unitsyms[i] == s) return true;
  return false;
}

bool bodyfunction(const locsym *s)
{
  return s->qual == SQ_FUNCVAR && (s->attrs & SA_SCOPE2) && s != cur_unit;
}

// A name followed by "(" that is no array: a function reference, a structure constructor, or
// parentheses that are not taken (after a message); the class, or 0 with *taken false.
static uint32_t parenthesised(desig *d, bool *taken)
{
  locsym *s = d->cur;
  int k = s->sclass;
  *taken = true;
  if (bodyfunction(s) && s == d->obj) return funcref(d);
  bool plain = (k == SC_VAR || k == SC_PAR90REC || k == SC_REC90 || s->qual == SQ_FUNCVAR) && !s->dims;
  if (plain && !(s->type.code == DT_CHAR && hascolon())) {
    bool stored = (s->flags & (CP_COMBLK | CP_EQVGRP | CP_PTRBASED)) || (s->attrs & SA_POINTER);
    int number = s->qual == SQ_STRUCTFLD ? 152 : s->qual == SQ_SFDUMARG ? 44 : 27;
    // Only the object itself can be a function; a component with parentheses is refused.
    bool unused = !(s->usage & (QB_SET | QB_REF));
    // A generic name whose specifics had no class yet when its unit was merged is still one.
    bool generic = s->attrs & SA_SCOPE1;
    if (number == 27 && s == d->obj && (s->qual == SQ_FUNCVAR || generic || (!stored && unused))) return funcref(d);
    msgloc(tokpos);
    errmsg(number, "");
    *taken = false;
    return 0;
  }
  if (k == SC_EXT || k == SC_FUNC || k == SC_SUB || k == SC_MODULE) return funcref(d);
  if (k == SC_STRUCT90) {
    void *list;
    if (structcons(s, 0, &list) != 0) {
      markusesym(s, QB_BADUSE, d->start);
      return 0;
    }
    markusesym(s, QB_REF, d->start);
    if (d->acc & EX_STRUCTCONS) return EX_STRUCTCONS;
    if (d->acc & EX_STRUCT) return EX_STRUCT;
    msgloc(d->start);
    errmsg(741, "");
    return 0;
  }
  *taken = false;
  return 0;
}

static bool hasdims(int k)
{
  return k == SC_VAR || k == SC_REC || k == SC_REC90 || k == SC_PROCESSORS || k == SC_TEMPLATE ||
         k == SC_PARARR || k == SC_PAR90REC;
}

// A name met for the first time, of no declaration or use that makes it a variable.
static bool unsetname(const locsym *s)
{
  return (s->sclass == SC_VAR || s->sclass == SC_UNK) && untyped(s) && !s->dims && s->attrs == 0 &&
         !(s->usage & (QB_SET | QB_DUM | QB_DECL)) && s->owner == cur_unit &&
         !(s->workflags & WF_RESULTVAR) && !(cur_unit && cur_unit->name && strcmp(s->name, cur_unit->name) == 0);
}

// The parts an object of an intrinsic type may end with after a "%".
enum typepartword { TP_RE = 0, TP_IM = 1, TP_LEN = 2, TP_KIND = 3, TP_NONE = 4 };
static const char *const typepartwords[] = {"RE", "IM", "LEN", "KIND"};

static int typepartword(int start, int len)
{
  for (int w = TP_RE; w < TP_NONE; w++)
    if (tokcmp((const char *)stmtbuf + start, typepartwords[w], len) == 0) return w;
  return TP_NONE;
}

// The REAL type of a COMPLEX type's parts.
static int8_t partcode(int code)
{
  switch (code) {
  case DT_C8: return DT_R4;
  case DT_C16: return DT_R8;
  case DT_C32: return DT_R16;
  default: return DT_REAL;
  }
}

// A type parameter inquiry: a scalar default INTEGER value, constant when the parameter is known.
static uint32_t inquiry(desig *d, int word)
{
  locsym *s = d->cur;
  if (!(d->acc & EX_VALUE)) {
    badmsg(s, 8, d->start);
    return 0;
  }
  int64_t v = word == TP_LEN ? PGetQCharsize(&s->type) : typekind(&s->type);
  d->rank = 0;
  d->count = 1;
  d->isconst = d->known = v > 0 ? 1 : 0;
  d->value = cvalue{};
  d->value.i = v > 0 ? v : 0;
  partkind = DP_INQUIRY;
  parttype = typedesc{};
  parttype.code = DT_INT;
  return EX_VALUE;
}

// "%RE" or "%IM" of a COMPLEX object, "%LEN" of a CHARACTER one or "%KIND" of one of any intrinsic
// type, at the scan position: the part ends the designator (STEP_DONE with the class in *cls).
// STEP_NEXT when the text is none of them, for the caller to go on as before.
static int typepart(desig *d, uint32_t *cls)
{
  locsym *s = d->cur;
  int p = stmtpos + 1, start, len, type;
  peektok(&p, &start, &len, &type);
  int word = type == TT_NAME ? typepartword(start, len) : TP_NONE;
  uint8_t after = nextchar(p);
  if (word == TP_NONE || after == '(' || after == '%') return STEP_NEXT;
  int vc = valclass(s->type.code);
  bool fits = word == TP_KIND || (word == TP_LEN ? s->type.code == DT_CHAR : vc == 3);
  gettok();
  gettok();
  if (!fits) {
    badmsg(s, 147, tokpos);
    return STEP_DONE;
  }
  if (word >= TP_LEN) {
    *cls = inquiry(d, word);
    return STEP_DONE;
  }
  bool named = s->sclass == SC_PAR || s->sclass == SC_PARARR;
  *cls = s->sclass == SC_PAR ? EX_VALUE : variable(d);
  if (named) {
    d->isconst = 1; // of a value not worked out here
    d->known = 0;
  }
  partkind = DP_COMPLEX;
  parttype = s->type;
  parttype.code = partcode(s->type.code);
  return STEP_DONE;
}

// An object of an intrinsic type, which has no components, followed by "%".
static bool intrinsicpart(const locsym *s)
{
  int k = s->sclass;
  return nextchar(stmtpos) == '%' && f90() && (k == SC_VAR || k == SC_PAR || k == SC_PARARR) &&
         s->type.code != DT_UNK && s->type.code != DT_REC && s->type.code != DT_REC90;
}

// The object or one component: STEP_NEXT when a component step follows, else the class in *cls.
static int part(desig *d, uint32_t *cls)
{
  locsym *s = d->cur;
  *cls = 0;
  bool paren = nextchar(stmtpos) == '(';
  if (reportpass && globalchk && !paren && (d->acc & EX_PROC) && unsetname(s)) {
    // A module or internal procedure passed before its definition: the collection pass knows it.
    typedesc t;
    if (int c = visibleproc(s, &t)) {
      s->sclass = (uint8_t)c;
      if (c == SC_FUNC) s->type = t;
    }
  }
  // A reference of a function defined later whose result is a procedure pointer is a procedure.
  if (reportpass && globalchk && paren && (d->acc & EX_PROC) && unsetname(s) && visibleptrresult(s)) {
    s->sclass = SC_FUNC;
    s->attrs |= SA_PTRRESULT;
  }
  // Passed before its definition, it may be an internal or module procedure defined later.
  if (!paren && (d->acc & EX_PROC) && s->sclass == SC_VAR && unsetname(s) && deferproc(s)) {}
  if (s->sclass == SC_VAR && untyped(s)) {
    bool later = paren && (stmt_section == SECT_SPEC || inexec()) && !isstmt(SK_ALLOCATE);
    if (!later || componentafter(skipbalanced(stmtpos))) implicittype(s, d->partstart);
  }
  if ((s->sclass == SC_VAR || (isprocptr(s) && !paren)) && (s->attrs & (SA_POINTER | SA_ALLOCATABLE)) && inexec() &&
      ((d->acc & EXO_PTROBJ) || isstmt(SK_DEALLOCATE) || isstmt(SK_NULLIFY))) {
    d->rank = symrank(s);
    *cls = s->dims ? EX_ARRAY : EX_SCALAR;
    return STEP_DONE;
  }
  if ((s->sclass == SC_REC90 || s->type.code == DT_REC90) && inexec() && isalloc()) {
    uint8_t n = nextchar(stmtpos);
    if ((n != '(' && n != '%') || (n == '(' && afterparen() != '%')) {
      d->rank = symrank(s);
      *cls = s->dims ? EX_STRUCTARR : EX_STRUCT;
      return STEP_DONE;
    }
  }
  bool function = bodyfunction(s) && s == d->obj;
  if (paren && (!s->dims || !hasdims(s->sclass) || function)) {
    bool taken;
    uint32_t c = parenthesised(d, &taken);
    if (taken) {
      *cls = c;
      return STEP_DONE;
    }
  }
  if ((s->sclass == SC_VAR || s->sclass == SC_FUNC) && untyped(s)) implicittype(s, d->partstart);
  if (hasdims(s->sclass) && s->dims && nextchar(stmtpos) == '(') {
    int secflag;
    int64_t count;
    if (sublist(s, &d->nsect, &secflag, &count, d->partstart) != 0) return STEP_DONE;
    d->subscripted = true;
    if (s == d->obj) d->objelem = subelement;
    if (d->nsect > 0 && d->rank > 0) {
      msgloc(d->partstart);
      errmsg(728, "");
      return STEP_DONE;
    }
    if (d->nsect > 0) d->count = count; // an element keeps the count of a section before it
  }
  if (nextchar(stmtpos) == '(' && s->type.code == DT_CHAR && s->sclass != SC_PAR && substring(s) != 0)
    return STEP_DONE;
  if (function) {
    if (d->acc & EX_PROC) *cls = EX_PROC;
    else badmsg(s, 40, d->start);
    return STEP_DONE;
  }
  if (intrinsicpart(s) && typepart(d, cls) == STEP_DONE) return STEP_DONE;
  switch (s->sclass) {
  case SC_PAR: *cls = EX_VALUE; return STEP_DONE;
  case SC_VAR: case SC_PARARR: case SC_PROCESSORS: case SC_TEMPLATE:
    // A procedure-pointer component named alone is the procedure it points to where one may stand.
    *cls = isprocptr(s) && (d->acc & EX_PROC) ? EX_PROC : variable(d);
    return STEP_DONE;
  case SC_EXT: case SC_FUNC: case SC_SUB:
    if (hostresult(s, d)) {
      // A derived-type result is a structure: its components are reached through it.
      if (s->type.code == DT_REC90 || s->type.code == DT_REC) return structure(d, cls);
      *cls = variable(d);
    } else if (d->acc & EX_PROC) *cls = EX_PROC;
    else badmsg(s, 40, d->start);
    return STEP_DONE;
  case SC_REC: case SC_PAR90REC: case SC_REC90: return structure(d, cls);
  default: return STEP_DONE;
  }
}

// The slot of a component among those a structure constructor of its type gives, -1 when the
// constructor does not give it alone.
static int compslot(const locsym *def, const locsym *comp, int ncomps)
{
  static conscomps cc; // kept between calls: its lists keep their room
  if (!def || def->sclass != SC_STRUCT90) return -1;
  conscompsof(def, &cc);
  if ((int)cc.slots.size() != ncomps) return -1;
  for (int i = 0; i < ncomps; i++)
    if (cc.slots[i].comp == comp) return i;
  return -1;
}

// An element of a named-constant array, or a scalar integer component of a named-constant
// structure or of an element of one, named by constant subscripts: its value, where the constant
// keeps its values.
static void constelement(desig *d)
{
  const locsym *o = d->obj, *c = d->cur;
  const constvals *v = constvalsof(o);
  if (!v || d->known || d->objelem < 0 || d->objelem >= v->nelems || substrflag || partkind != DP_NONE || d->nsect || d->earliersect || d->rank)
    return;
  int64_t slot = -1;
  if (c == o && o->dims && d->subscripted && v->ncomps == 1) {
    slot = d->objelem;
  } else if (c != o && d->npath == 2 && !c->dims && typgeneric(c->type.code) == DT_INT) {
    int k = compslot(d->lastdt, c, v->ncomps);
    if (k >= 0) slot = d->objelem * v->ncomps + k;
  }
  int64_t value;
  if (slot < 0 || !constslot(o, slot, &value)) return;
  d->known = 1;
  d->value = cvalue{};
  d->value.i = value;
}

// The answers of a designator that is refused.
static uint32_t refused(locsym **sym, int32_t *rank, uint32_t *isconst, uint32_t *known, cvalue *value,
                        int64_t *count)
{
  *sym = nullptr;
  *rank = 0;
  *isconst = *known = 0;
  *value = cvalue{};
  *count = 1;
  return 0;
}

void desigreset()
{
  substrflag = 0;
  substrlen = 0;
  partkind = DP_NONE;
  expres.lastdt = expres.base = nullptr;
  expres.pathstart = expres.pathend = 0;
  expres.npath = 0;
}

uint32_t expdesig(uint32_t accepted, locsym **sym, int32_t *rank, uint32_t *isconst,
                  uint32_t *known, cvalue *value, int64_t *count)
{
  if (tokkind != TT_NAME) {
    desigreset();
    errmsg(24, "");
    return refused(sym, rank, isconst, known, value, count);
  }
  locsym *s = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  return expdesigof(s, accepted, sym, rank, isconst, known, value, count);
}

uint32_t expdesigof(locsym *s, uint32_t accepted, locsym **sym, int32_t *rank, uint32_t *isconst,
                    uint32_t *known, cvalue *value, int64_t *count)
{
  desigreset();
  desig d; // every field but the path, whose entries are written as npath grows
  d.acc = accepted;
  d.start = d.partstart = tokpos;
  d.obj = d.cur = nullptr;
  d.rank = 0;
  d.earliersect = d.subscripted = false;
  d.nsect = 0;
  d.count = 1;
  d.isconst = d.known = 0;
  d.value = cvalue{};
  d.npath = 0;
  d.lastdt = nullptr;
  d.pathend = 0;
  d.objelem = s && s->dims ? -1 : 0;
  if (!s) return refused(sym, rank, isconst, known, value, count);
  if (s->sclass == SC_UNK) s->sclass = s->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
  bool named = s->sclass == SC_PAR || s->sclass == SC_PARARR || s->sclass == SC_PAR90REC;
  if (named && !(accepted & (EX_VALUE | EX_ARRAYEXPR | EX_DTVALUE | EX_DTARRAY))) {
    badmsg(s, 8, d.start);
    return refused(sym, rank, isconst, known, value, count);
  }
  if (s->sclass == SC_PROG || s->sclass == SC_BLKD) {
    badmsg(s, s->sclass == SC_PROG ? 145 : 146, d.start);
    return refused(sym, rank, isconst, known, value, count);
  }
  d.obj = d.cur = s;
  uint32_t cls = 0;
  bool outer = varpart;
  varpart = false;
  while (part(&d, &cls) == STEP_NEXT) {}
  // An element, section, substring or component of a named constant is a constant where every
  // subscript and bound is; its value is not worked out.
  if ((s->sclass == SC_PAR || s->sclass == SC_PARARR || s->sclass == SC_PAR90REC) && !varpart) {
    d.isconst = 1;
    if (cls == EX_VALUE || cls == EX_SCALAR) constelement(&d);
  }
  // The control of a constructor's implied DO takes constant values from its loop.
  if (acdepth > 0 && d.cur == s && !d.subscripted && !d.npath && s->sclass == SC_VAR && s->name && impdocontrol(s->name))
    d.isconst = 1;
  varpart = outer;
  locsym *c = d.cur;
  if ((c->sclass == SC_VAR || c->sclass == SC_FUNC) && untyped(c) && !intrinsicresult(c, cls))
    implicittype(c, d.start);
  msgloc(d.start);
  expres.npath = d.npath;
  if (d.npath) {
    for (int i = 0; i < d.npath; i++) expres.path[i] = d.path[i];
    expres.base = d.obj;
    expres.lastdt = d.lastdt;
    expres.pathstart = (uint32_t)d.start;
    expres.pathend = (uint32_t)d.pathend;
  }
  *sym = c;
  *rank = d.rank;
  *isconst = d.isconst;
  *known = d.known;
  *value = d.value;
  *count = d.count;
  return cls;
}

