// Declarators: the entity declarator of the unit's declarations, the component declarator of
// derived-type and STRUCTURE definitions, the parenthesised array specification after a name and
// the dimension list it gives a symbol.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

// The dimensions flags that make a bound other than a constant.
constexpr uint8_t DF_NOTCONST = DF_LOWVAR | DF_LOWREQ | DF_UPVAR | DF_ASSUMED | DF_NOUPPER | DF_UPREQ;

// Set while a declarator whose statement gives POINTER or ALLOCATABLE attaches its dimensions:
// the deferred dimensions of a dummy then stay deferred.
static bool keepdeferred;


static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

// The character after the next one ends a dimension: "*" followed by "," or ")".
static bool starbound() { return nextis('*') && stmtpos + 1 < stmtlen && (stmtbuf[stmtpos + 1] == ',' || stmtbuf[stmtpos + 1] == ')'); }

// One bound: its value, or a flag for a bound that is not constant. False when the expression failed.
static bool readbound(int64_t *value, uint8_t *flags, uint8_t varflag, uint8_t reqflag, bool constreq)
{
  *value = 0;
  *flags = 0;
  int from = stmtpos;
  if (!expr(EX_VALUE | EXO_CONSTVAL | EXO_BOUND)) return false;
  chkintres();
  int64_t v = 0;
  if (expres.isconst && expres.known && intvalr(&expres.type, &expres.value, &v)) {
    *value = v;
  } else if (constreq && !expres.isconst && !lenparamin(from, stmtpos)) {
    errmsg(170, "");
    *flags = reqflag;
  } else {
    *flags = varflag;
  }
  gettok();
  return true;
}

// An assumed-size "*" as the upper bound: the "*" and the token after it are read. Before a ","
// it is wrong, unless a named constant takes its shape from its value with "*" in every
// dimension: with starcomma given, the list decides then, and the first such "," is kept there.
static void assumedupper(arrdim *d, int *starcomma)
{
  gettok();
  d->upper = 0;
  d->flags |= DF_ASSUMED;
  gettok();
  if (!tokis(',')) return;
  if (!starcomma) errmsg(537, "");
  else if (!*starcomma) *starcomma = tokpos;
}

// One dimension that is neither deferred nor a lone "*"; false when an expression failed.
static bool boundpair(arrdim *d, bool inalloc, bool inrecord, bool indef, int *starcomma)
{
  bool constreq = indef && !inalloc;
  int64_t v;
  uint8_t fl;
  if (!readbound(&v, &fl, DF_LOWVAR, DF_LOWREQ, constreq)) return false;
  if (!tokis(':')) {
    d->lower = 1;
    d->upper = v;
    d->flags = fl == DF_LOWVAR ? DF_UPVAR : fl == DF_LOWREQ ? DF_UPREQ : 0;
    return true;
  }
  d->lower = v;
  d->flags = fl;
  if (!inalloc && !indef && starbound()) {
    assumedupper(d, starcomma);
    return true;
  }
  if (!indef && !inalloc && !inrecord && (nextis(',') || nextis(')'))) {
    d->upper = 0;
    d->flags |= DF_NOUPPER;
    gettok();
    return true;
  }
  if (!readbound(&v, &fl, DF_UPVAR, DF_UPREQ, constreq)) return false;
  d->upper = v;
  d->flags |= fl;
  return true;
}

arrspec *arrayspec(int mode)
{
  if (!nextis('(')) return nullptr;
  gettok();
  arrspec *spec = (arrspec *)qcalloc(localpool, sizeof(arrspec));
  bool inalloc = curkind == SK_ALLOCATE, inrecord = curkind == SK_RECORD, indef = typedefdepth > 0;
  bool said623 = false, said23 = false, assumedsize = false, assumedshape = false, anybound = false;
  int count = 0, deferred = 0, stars = 0, lastpos = stmtpos, starcomma = 0;
  int *implied = (mode & DECL_NAMEDCONST) ? &starcomma : nullptr;
  do {
    int at = lastpos = stmtpos;
    arrdim d{};
    if (nextis(':') && !inrecord) {
      gettok();
      d.flags = DF_DEFERRED;
      gettok();
      if (count < MAXDIMS) deferred++;
    } else if (mode & DECL_DEFERRED) {
      if (!said623) {
        msgloc(at);
        errmsg(623, "");
        said623 = true;
      }
      d.flags = DF_DEFERRED;
      if (count < MAXDIMS) deferred++;
      skiparg();
    } else if (!inalloc && !indef && starbound()) {
      d.lower = 1;
      assumedupper(&d, implied);
      assumedsize = true;
      stars++;
    } else {
      if (!boundpair(&d, inalloc, inrecord, indef, implied)) return nullptr;
      if (d.flags & DF_ASSUMED) stars++;
      anybound = true;
      assumedsize |= (d.flags & DF_ASSUMED) != 0;
      assumedshape |= (d.flags & DF_NOUPPER) != 0;
      // From Fortran 90 on such a dimension is legal and the array has no elements.
      if (langlevel == 1 && d.flags == 0 && d.upper < d.lower) {
        msgloc(at);
        errmsg(178, "");
        msgloc(tokpos);
        d.flags = DF_BACKWARD;
      }
    }
    if (count < MAXDIMS) {
      spec->dims[count] = d;
    } else if (!said23) {
      msgloc(at);
      errmsg(23, "");
      msgloc(tokpos);
      said23 = true;
    }
    count++;
  } while (tokis(','));
  if (starcomma && stars != count) {
    msgloc(starcomma);
    errmsg(537, "");
    msgloc(tokpos);
  } else {
    spec->impliedpos = starcomma;
  }
  spec->rank = (uint32_t)(count < MAXDIMS ? count : MAXDIMS);
  if (deferred == (int)spec->rank) spec->shape = SHAPE_DEFERRED;
  else if (assumedsize) spec->shape = SHAPE_ASSUMEDSIZE;
  else if (assumedshape) spec->shape = SHAPE_ASSUMED;
  else if (anybound) spec->shape = SHAPE_EXPLICIT;
  if ((mode & DECL_EXPLICIT) && spec->shape != SHAPE_EXPLICIT) {
    msgloc(lastpos);
    errmsg(664, "");
    msgloc(tokpos);
  }
  return spec;
}

static uint32_t dimcount(const locsym *sym)
{
  uint32_t n = 0;
  for (const dimnode *d = sym->dims; d; d = d->next) n++;
  return n;
}

static bool samedims(const locsym *sym, const arrspec *spec)
{
  if (dimcount(sym) != spec->rank) return false;
  const dimnode *d = sym->dims;
  for (uint32_t i = 0; i < spec->rank; i++, d = d->next) {
    const arrdim &a = spec->dims[i];
    if (d->lower != a.lower || d->upper != a.upper || d->flags != a.flags) return false;
  }
  return true;
}

static void dimsmsg(int number, const locsym *sym, int position)
{
  msgloc(position);
  msgargs[0].setstr(sym->name);
  if (number == 242) errmsg(242, "s");
  else errmsg(11, "s");
}

void setdims(int position, locsym *sym, arrspec *spec)
{
  if (!sym || !spec) return;
  bool dummy = (sym->usage & QB_DUM) != 0;
  if (dummy && spec->rank > 0) {
    arrdim &last = spec->dims[spec->rank - 1];
    if (!(last.flags & DF_NOTCONST) && last.lower == last.upper) last.flags |= DF_EXTENT1;
  }
  if (curkind != SK_ALLOCATE) {
    if (sym->dims) dimsmsg(samedims(sym, spec) ? 242 : 11, sym, position);
  } else if ((sym->attrs & SA_ALLOCATABLE) && dimcount(sym) != spec->rank) {
    dimsmsg(11, sym, position);
  }
  bool assumeshape = dummy && !(sym->attrs & (SA_POINTER | SA_ALLOCATABLE)) && !keepdeferred;
  dimnode *old = sym->dims, *head = nullptr, **link = &head;
  for (uint32_t i = 0; i < spec->rank; i++) {
    const arrdim &a = spec->dims[i];
    dimnode *n = (dimnode *)qcalloc(localpool, sizeof(dimnode));
    if (assumeshape && a.flags == DF_DEFERRED) {
      n->lower = 1;
      n->flags = DF_NOUPPER;
    } else {
      n->lower = a.lower;
      n->flags = a.flags;
    }
    n->upper = a.upper;
    if (hpflevel && old) n->flags2 = old->flags2;
    if (old) old = old->next;
    *link = n;
    link = &n->next;
  }
  sym->dims = head;
  if (spec->shape == SHAPE_DEFERRED) sym->attrs |= SA_DEFSHAPE;
  else sym->attrs &= ~SA_DEFSHAPE;
}

void deferdims(locsym *sym)
{
  dimnode *head = nullptr, **link = &head;
  for (const dimnode *d = sym->dims; d; d = d->next) {
    dimnode *n = (dimnode *)qcalloc(localpool, sizeof(dimnode));
    n->flags = DF_DEFERRED;
    n->flags2 = d->flags2;
    *link = n;
    link = &n->next;
  }
  sym->dims = head;
  sym->attrs |= SA_DEFSHAPE;
}

static int baddecl(locsym *sym, int number)
{
  markusesym(sym, QB_BADUSE, msgloccode);
  errmsg(number, "");
  return -1;
}

// The class checks of an entity before its declaration: 0, or -1 after a message.
static int classcheck(locsym *sym, int flags)
{
  int cls = sym->sclass;
  bool typestmt = flags & DECL_TYPED;
  if (cls == SC_EXT && !(flags & DECL_EXTERNAL)) return baddecl(sym, 237);
  if (cls == SC_SUB) return baddecl(sym, 37);
  if ((cls == SC_VAR || cls == SC_REC90) && sym->qual == SQ_FUNCVAR && !(flags & DECL_FUNCRES)) return baddecl(sym, 86);
  // A type statement may also type an external or intrinsic function, an ENTRY name and a named
  // constant of an earlier PARAMETER statement.
  bool accepted = cls == SC_VAR || cls == SC_REC || cls == SC_REC90 || (cls == SC_EXT && (flags & DECL_EXTERNAL)) ||
                  (typestmt && (cls == SC_FUNC || cls == SC_PAR || cls == SC_PARARR || cls == SC_PAR90REC));
  if (!accepted) return baddecl(sym, 22);
  if ((flags & DECL_DEFERRED) && sym->dims && !(sym->attrs & SA_DEFSHAPE) && !nextis('(')) return baddecl(sym, 623);
  if ((sym->usage & QB_DUM) && (flags & DECL_NODUMMY)) return baddecl(sym, 197);
  return 0;
}

// The array specification after an entity's name, "(" next; 0, -1 after a message, -2 abandon.
static int entdims(locsym *sym, int flags, int result, int position, int *shape)
{
  if (result == 0) {
    if (langlevel == 1 && sym->qual == SQ_FUNCVAR) result = baddecl(sym, 160);
    else if (langlevel == 1 && (sym->flags & CP_POINTER)) result = baddecl(sym, 243);
    else if (langlevel != 1 && (flags & DECL_COMMON) && (sym->attrs & SA_POINTER)) result = baddecl(sym, 821);
  }
  if (result == 0) {
    arrspec *spec = arrayspec(flags & (DECL_DEFERRED | DECL_EXPLICIT | DECL_NAMEDCONST));
    if (!spec) return -2;
    *shape = spec->shape;
    keepdeferred = (flags & DECL_DEFERRED) != 0;
    setdims(position, sym, spec);
    keepdeferred = false;
  } else {
    gettok();
    skipparen();
  }
  if (!closeparen()) return -2;
  return result;
}

int entdecl(locsym **out, int flags)
{
  int position = tokpos;
  msgloc(position);
  *out = nullptr;
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT | LK_NOOUTER, 0) : nullptr;
  if (!sym) {
    errmsg(24, "");
    return -2;
  }
  *out = sym;
  if (sym->sclass == SC_UNK) sym->sclass = SC_VAR;
  int result = classcheck(sym, flags);
  int shape = SHAPE_EXPLICIT;
  if (nextis('(')) {
    result = entdims(sym, flags, result, position, &shape);
    if (result == -2) return -2;
  }
  if (result == 0) {
    if (!(flags & DECL_COMMON)) {
      markuse(sym, QB_DECL, position);
    } else if (shape != SHAPE_EXPLICIT) {
      markuse(sym, QB_DECL, position);
      result = -1;
    } else {
      markuse(sym, QB_DECL | QB_COMSTAT, position);
    }
  }
  if (sym->firstline == 0) sym->firstline = (uint32_t)stmtline;
  msgloc(position);
  return result;
}

// The component of the definition that has the name already, or none.
static const locsym *samemember(const typedefent *def, const locsym *sym)
{
  if (!def->type) return nullptr;
  for (const symnode *n = def->type->members.list; n; n = n->next)
    if (n->sym == sym || (n->sym && loc_namecmp(sym->name, sym->namelen, n->sym->name) == 0)) return n->sym;
  return nullptr;
}

int compdecl(locsym **out, int flags)
{
  int position = tokpos;
  msgloc(position);
  locsym *sym = nullptr;
  bool fill = tokis('%') && stmtpos + 4 <= stmtlen && tokcmp((const char *)stmtbuf + stmtpos, "FILL", 4) == 0;
  if (fill) {
    gettok();
    sym = loc_lookup("fill", 4, LK_INSERT | LK_NOLENCHK, NS_COMPONENT);
  } else if (tokkind == TT_NAME) {
    sym = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, NS_COMPONENT);
    if (sym) {
      if (sym->firstline == 0) sym->firstline = (uint32_t)stmtline;
      markuse(sym, QB_DECL, position);
    }
  }
  *out = sym;
  if (!sym) {
    errmsg(24, "");
    return 0;
  }
  typedefent *def = typedeftop();
  // A STRUCTURE may hold any number of %FILL fields.
  const locsym *first = def && !fill ? samemember(def, sym) : nullptr;
  if (first) {
    msgargs[0].settype(&first->type);
    msgargs[1].setstr(symname(sym));
    errmsg(14, "qs");
  } else if (def) {
    symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
    node->sym = sym;
    if (def->tail) def->tail->next = node;
    else def->type->members.list = node;
    def->tail = node;
  }
  sym->sclass = SC_VAR;
  if (!nextis('(')) return 1;
  arrspec *spec = arrayspec(flags);
  if (!spec) return 0;
  setdims(position, sym, spec);
  if (!closeparen()) return 0;
  return 1;
}
