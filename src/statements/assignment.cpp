// The assignment statement: the left side analysed as a variable (or, before the executable part,
// a statement-function definition handed to its handler), the right side as a value, then the
// PURE rules, the usage marks, the shape rules and the type compatibility of the two sides.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

constexpr uint32_t STRUCTCLS = EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT;
constexpr uint32_t DTCLS = STRUCTCLS | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;

// One side of the assignment as the compatibility check and the shape rules see it.
struct asgside {
  uint32_t cls;
  int32_t rank;
  int code;
  int len;
  locsym *stsym;
  uint32_t glo;
  uint8_t poly; // TP_ bits of the left side's declared type
};


void markdesig(const expresult *r, uint64_t bits, int pos)
{
  markuse_path(r->sym, r->path, r->npath, (int)r->pathstart, (int)r->pathend, bits, pos);
}

// What the left side's marks and types read once the right side has taken the analysis result:
// kept instead of the whole result, whose component path is mostly unused.
struct leftside {
  locsym *sym;
  int32_t rank;
  desigkept kept;
};

static void keepleft(leftside *l)
{
  l->sym = expres.sym;
  l->rank = expres.rank;
  keepdesig(&l->kept);
}

static void markleft(const leftside *l, uint64_t bits, int pos)
{
  const desigkept &k = l->kept;
  markuse_path(l->sym, k.path, k.npath, (int)k.pathstart, (int)k.pathend, bits, pos);
}

static int32_t siderank(uint32_t cls, int32_t rank) { return isarrclass(cls) && rank > 0 ? rank : 0; }

// The structure identity of a structure-typed designator: its global definition when it belongs
// to another unit seen from a contained procedure, else its local definition.
static void structid(const locsym *d, asgside *s)
{
  if (d->type.code != DT_REC && d->type.code != DT_REC90) return;
  bool hostobj = d->qual != SQ_STRUCTFLD && scopelevel > 1 && d->owner != cur_unit && d->globalnum;
  if (hostobj && d->type.tag == 'r') s->glo = d->type.glostruct;
  else if (d->type.tag == 'q') s->stsym = d->type.structsym;
}

static void lefttype(const leftside *r, uint32_t cls, asgside *s)
{
  const locsym *d = r->sym;
  // The designator's type: a complex part is of its own type, not the object's.
  *s = asgside{cls, siderank(cls, r->rank), expres.type.code, 0, nullptr, 0, d->type.poly};
  if ((cls & STRUCTCLS) && d->sclass == SC_STRUCT90) {
    s->code = DT_REC90;
    s->stsym = const_cast<locsym *>(d);
    return;
  }
  if (cls & STRUCTCLS) {
    structid(d, s);
    return;
  }
  if (s->code == DT_CHAR) s->len = substrflag ? substrlen : PGetQCharsize(&d->type);
}

// The right side's type; inside a PURE procedure a pointer reaching the left side is checked.
// Answers false when that check reported.
static bool righttype(uint32_t cls, int pos, const asgside *l, const locsym *lsym, asgside *s)
{
  *s = asgside{cls, siderank(cls, expres.rank), expres.type.code, 0, nullptr, 0, 0};
  if (expres.rankunknown && isarrclass(cls)) s->rank = l->rank; // a rank not known may be the left one
  locsym *d = expres.sym;
  if (!(cls & DTCLS) || !d) {
    if (s->code == DT_CHAR && expres.type.tag == 'p') s->len = expres.type.charsize;
    return true;
  }
  bool lstruct = l->code == DT_REC || l->code == DT_REC90;
  bool ptrleft = (lsym->attrs & SA_POINTER) || (l->stsym && hasptrcomp(l->stsym));
  if (inpure() && lstruct && ptrleft && purerhs(d) != 0) return false;
  if (cls & (STRUCTCLS | EX_STRUCTCONS)) markdesig(&expres, QB_REF, pos);
  if (d->sclass == SC_STRUCT90) {
    s->code = DT_REC90;
    s->stsym = d;
    return true;
  }
  s->code = d->type.code;
  structid(d, s);
  return true;
}

// The shape rules; false after a message.
static bool shapes(const asgside *l, const asgside *r)
{
  uint32_t arrleft = EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT;
  int number = r->cls == EX_ARRAYEXPR ? 452 : (r->cls & (EX_STRUCTARR | EX_STRUCTSECT)) ? 719 : 0;
  if (!number) return true;
  if (!(l->cls & arrleft)) {
    errmsg(number, "");
    return false;
  }
  if (l->rank != r->rank) {
    msgargs[0].setint(l->rank);
    msgargs[1].setint(r->rank);
    errmsg(451, "dd");
  }
  return true;
}

// Inside an INTERFACE block or a MODULE an assignment has no place; elsewhere it needs a unit.
static bool placeok()
{
  if (intf_state != INTF_NONE) {
    errmsg(692, "");
    return false;
  }
  if (cur_unit_kind == SC_MODULE) {
    errmsg(stmt_section == SECT_EXEC ? 186 : 699, "");
    return false;
  }
  if (cur_unit_kind == 0 && !hostcontains) {
    implmain();
    if (skipprocs) return false;
  }
  return true;
}

static uint32_t leftclasses()
{
  uint32_t cls = langlevel == 1 ? EX_SCALAR | EX_STRUCT | EX_SECTION
                                : EX_SCALAR | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT | EXO_ALLOCOBJ;
  return stmt_section > SECT_STMTFN ? cls : cls | EX_PROC;
}

static uint32_t rightclasses()
{
  if (langlevel == 1) return EX_VALUE | EX_STRUCT | EX_ARRAYEXPR;
  return EX_VALUE | STRUCTCLS | EX_ARRAYEXPR | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;
}

static void stmtfunction(locsym *fn)
{
  if (fn->sclass == SC_SUB) {
    errmsg(37, "");
    return;
  }
  if (!stmtorder(SECT_STMTFN, SECT_STMTFN)) return;
  gettok();
  shstmtfunc(fn);
}

// After the right side: the left side's own marks and the checks of the pair.
static void finish(const leftside *left, int leftpos, const asgside *l, const asgside *r, int eqpos)
{
  locsym *lsym = left->sym, *rsym = expres.sym;
  if (lsym->qual != SQ_STRUCTFLD) {
    if ((lsym->attrs & SA_POINTER) && rsym && (rsym->attrs & SA_POINTER)) {
      msgloc(eqpos);
      errmsg(820, "");
    }
    if (!rsym || !(rsym->usage & QB_NULL)) lsym->usage &= ~QB_NULL;
    markleft(left, QB_SET, leftpos);
  }
  if (!r->code) {
    expeos(1);
    return;
  }
  msgloc(eqpos);
  if (langlevel != 1 &&
      asgresolve(l->code, r->code, l->stsym, r->stsym, l->glo, r->glo, l->rank, r->rank, eqpos)) {
    expeos(1);
    return;
  }
  if (!shapes(l, r)) return;
  // A polymorphic variable (allocatable, it takes the value's type) takes a value of its declared
  // type or an extension; a type-bound defined assignment decides a pair of other types.
  // Most pairs are of intrinsic types: neither test is called for them.
  bool fits = (l->poly && polytakes(l->poly, r->code, l->stsym, r->stsym, l->glo, r->glo)) ||
              (l->stsym && boundassignment(l->stsym, eqpos)) || (r->stsym && boundassignment(r->stsym, eqpos));
  if (!fits) asgcompat(l->code, r->code, l->len, r->len, l->stsym, r->stsym, l->glo, r->glo);
  expeos(1);
}

// Under the Fortran 2003 rules an allocatable array assigned an array value as a whole (no
// subscripts before the "=") takes the value's shape: the bounds an ALLOCATE gave it are gone.
static void reallocated(locsym *lsym, uint32_t rcls, int eqpos)
{
  bool whole = eqpos > 0 && stmtbuf[eqpos - 1] != ')';
  if (f2003rules && whole && (lsym->attrs & SA_ALLOCATABLE) && lsym->dims && isarrclass(rcls))
    deferdims(lsym);
}

void shassignment()
{
  if (passno == 0 || !placeok()) return;
  int leftpos = stmtpos;
  uint32_t lcls = expr(leftclasses());
  if (!lcls || !expres.sym) return;
  leftside left;
  keepleft(&left);
  asgside l;
  lefttype(&left, lcls, &l);
  if (lcls == EX_PROC) {
    stmtfunction(left.sym);
    return;
  }
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  if (inpure() && purelhs(left.sym) != 0) return;
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return;
  }
  int eqpos = tokpos;
  bool component = left.sym->qual == SQ_STRUCTFLD;
  if (component) markleft(&left, QB_SET, leftpos);
  int rightpos = stmtpos;
  uint32_t rcls = expr(rightclasses());
  if (!rcls) {
    if (!component) markleft(&left, QB_SET, leftpos);
    return;
  }
  asgside r;
  if (!righttype(rcls, rightpos, &l, left.sym, &r)) return;
  reallocated(left.sym, rcls, eqpos);
  finish(&left, leftpos, &l, &r, eqpos);
}
