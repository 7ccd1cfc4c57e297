// ALLOCATE, DEALLOCATE, NULLIFY and pointer assignment: the object lists with STAT=, the allocation
// state of each object along the unit, the PURE rules for what a procedure may allocate or point
// at, and a pointer target's attributes, rank and type against the pointer's.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"

#include <cstring>

// The block an object was last allocated or deallocated in, for the state messages: a state set
// in a block that has been closed since is only one of the paths to here.
struct allocrec {
  locsym *sym;
  uint32_t allocblk;   // serial of the block of the last ALLOCATE, 0 none
  uint32_t deallocblk; // serial of the block of the last DEALLOCATE, 0 none
  allocrec *next;
};

allocrec *allochead;

void allocreset() { allochead = nullptr; }

static allocrec *allocstate(locsym *sym)
{
  for (allocrec *r = allochead; r; r = r->next)
    if (r->sym == sym) return r;
  allocrec *r = (allocrec *)qcalloc(localpool, sizeof(allocrec));
  r->sym = sym;
  r->next = allochead;
  allochead = r;
  return r;
}

// An allocatable or pointer array whose bounds an ALLOCATE gave: declared of deferred shape, it has
// explicit bounds only from there.
static bool allocbounds(const locsym *s)
{
  return s->dims && (s->attrs & (SA_ALLOCATABLE | SA_POINTER)) && !(s->attrs & SA_DEFSHAPE);
}

void allocblockwalk(uint32_t serial)
{
  if (serial == 1) return;
  for (allocrec *r = allochead; r; r = r->next)
    if (r->allocblk == serial && allocbounds(r->sym)) deferdims(r->sym);
}

void allocpassed(locsym *s)
{
  if (s && allocbounds(s)) deferdims(s);
}

static bool blockopen(uint32_t serial)
{
  if (serial == 1) return true;
  for (int d = 0; d <= nestdepth && d < NESTCOD; d++)
    if (nesttab[d].serial == serial) return true;
  return false;
}


static bool objclass(const locsym *s) { return s->sclass == SC_VAR || s->sclass == SC_REC90; }

static bool intentin(const locsym *s) { return (s->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) == SA_INTENT_IN; }

static bool isdummy(const locsym *s) { return (s->usage & QB_DUM) || s->qual == SQ_DUMRTN; }

// The PURE rules of an object allocated, nullified or pointed at: non-local data (nonlocal), or a
// dummy the procedure may not define (dummy, with its name).
static int purerule(const locsym *s, int nonlocal, int dummy)
{
  if (isnonlocal(s)) {
    errmsg(nonlocal, "");
    return -1;
  }
  if (protecteddummy(s)) {
    msgargs[0].setstr(s->name);
    errmsg(dummy, "s");
    return -1;
  }
  return 0;
}

int purealloc(const locsym *sym) { return purerule(sym, 815, 816); }
int puretarget(const locsym *sym) { return purerule(sym, 811, 812); }

// The designator of an object; its component path goes with the marks.
struct objdesig {
  locsym *sym;
  locsym *path[DESIGPATH];
  int npath;
  int from, to;
};

// An object of the statement being read, kept for what the keywords after the objects check
// and mark.
struct objnode {
  objdesig o;
  objnode *next;
};

static bool objexpr(uint32_t accepted, objdesig *o)
{
  if (!expr(accepted) || !expres.sym) return false;
  o->sym = expres.sym;
  o->npath = expres.npath;
  for (int i = 0; i < o->npath && i < DESIGPATH; i++) o->path[i] = expres.path[i];
  o->from = (int)expres.pathstart;
  o->to = (int)expres.pathend;
  return true;
}

static void markobj(const objdesig *o, uint64_t bits, int pos)
{
  markuse_path(o->sym, o->path, o->npath, o->from, o->to, bits, pos);
}

constexpr uint32_t OBJCLASSES = EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT;

static int allocobj(const objdesig *o, int pos)
{
  locsym *s = o->sym;
  bool bounds = stmtpos < stmtlen && stmtbuf[stmtpos] == '(';
  if (bounds) {
    int at = stmtpos;
    arrspec *spec = arrayspec(0);
    if (!spec) return -2;
    if (spec->shape != SHAPE_EXPLICIT) {
      msgloc(at);
      errmsg(664, "");
      return -1;
    }
    setdims(at, s, spec);
  }
  allocrec *st = allocstate(s);
  if ((s->attrs & SA_ALLOCATABLE) && s->dims && (s->usage & QB_ALLOCATED) && blockopen(st->allocblk)) {
    msgloc(pos);
    msgargs[0].setstr(s->name);
    errmsg(874, "s");
  }
  if (s->attrs & SA_POINTER) s->attrs |= SA_TARGET;
  // A dummy allocated whole hands its new allocation back to the caller's actual argument: its
  // record must tell the caller that the call defines it.
  bool dummy = o->npath == 0 && (s->usage & QB_DUM);
  markobj(o, QB_ALLOC | (dummy ? QB_SET : 0), pos);
  s->usage |= QB_ALLOCATED;
  st->allocblk = allocserial();
  if (bounds && !tokis(')')) {
    errmsg(tokiseos() ? 7 : 6, "");
    return -2;
  }
  return 0;
}

// The compatibility masks of the intrinsic types: no structure, typeless or Hollerith value.
constexpr int INTRINSICMASK = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 1024;

static bool intrinsic(int code) { return code > 0 && code < NDTINFO && (dtinfo[code].mask & INTRINSICMASK); }

// Both types are intrinsic ones: the type an object is allocated with must then be its own.
static bool intrinsicpair(const typedesc *a, const typedesc *b) { return intrinsic(a->code) && intrinsic(b->code); }

// spec: the type given before the objects, code 0 when none or not worked out.
static int allocitem(objdesig *o, const typedesc *spec)
{
  int pos = stmtpos;
  if (!objexpr(OBJCLASSES | EXO_PTROBJ, o)) return -2;
  if (!objclass(o->sym)) {
    errmsg(24, "");
    return -1;
  }
  if (!(o->sym->attrs & (SA_POINTER | SA_ALLOCATABLE))) {
    errmsg(663, "");
    return -1;
  }
  if (inpure() && purealloc(o->sym) != 0) return -1;
  if (intrinsicpair(&o->sym->type, spec) && !sametype(&o->sym->type, spec)) return -1;
  return allocobj(o, pos);
}

static int deallocobj(const objdesig *o, int pos)
{
  locsym *s = o->sym;
  if (!(s->attrs & (SA_POINTER | SA_ALLOCATABLE))) {
    errmsg(663, "");
    return -1;
  }
  allocrec *st = allocstate(s);
  if (!(s->usage & QB_ALLOCATED)) {
    // Never allocated, or deallocated already on every path through the open blocks.
    if (!st->allocblk || (st->deallocblk && blockopen(st->deallocblk))) {
      msgloc(pos);
      msgargs[0].setsym(s);
      errmsg(159, "y");
    }
    return 0;
  }
  if (inpure() && purealloc(s) != 0) return -1;
  markobj(o, QB_DEALLOC, pos);
  s->usage &= ~QB_ALLOCATED;
  st->deallocblk = allocserial();
  return 0;
}

static int deallocitem(objdesig *o)
{
  int pos = stmtpos;
  if (!objexpr(OBJCLASSES | EXO_ALLOCOBJ, o)) return -2;
  if (!objclass(o->sym)) {
    errmsg(24, "");
    return -1;
  }
  return deallocobj(o, pos);
}

static int allocstat(const objnode *objs)
{
  stmtpos += 5; // "STAT="
  int pos = stmtpos;
  objdesig o{};
  if (!objexpr(EX_SCALAR, &o)) return -2;
  if (!isinttype(expres.type.code)) return -1;
  for (const objnode *n = objs; n; n = n->next)
    if (n->o.sym == o.sym) {
      msgloc(pos);
      errmsg(665, "");
      return -1;
    }
  markobj(&o, QB_SET, pos);
  return 0;
}

// The keywords after the objects, in any order, each once; DEALLOCATE takes the first two.
enum allockw { AK_STAT = 0, AK_ERRMSG = 1, AK_SOURCE = 2, AK_MOLD = 3, AK_NONE = 4 };
static const char *const allockws[] = {"STAT=", "ERRMSG=", "SOURCE=", "MOLD="};

static int allockwahead()
{
  for (int k = AK_STAT; k < AK_NONE; k++)
    if (textahead(allockws[k])) return k;
  return AK_NONE;
}

// ERRMSG=: a CHARACTER variable the statement sets when it fails.
static int allocerrmsg()
{
  stmtpos += 7; // "ERRMSG="
  int pos = stmtpos;
  objdesig o{};
  if (!objexpr(EX_SCALAR, &o)) return -2;
  if (expres.type.code != DT_CHAR) {
    msgloc(pos);
    errmsg(154, "");
    return -1;
  }
  markobj(&o, QB_SET, pos);
  return 0;
}

constexpr uint32_t SOURCECLASSES = EX_VALUE | EX_ARRAYEXPR | EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT | EX_STRUCTCONS;

// SOURCE= or MOLD=: the value (SOURCE=) or the type and shape (MOLD=) the objects take, of each
// object's type; SOURCE= sets them.
static int allocsource(int kw, const objnode *objs, bool typed)
{
  int at = stmtpos;
  stmtpos += kw == AK_SOURCE ? 7 : 5;
  int pos = stmtpos;
  if (typed) {
    // A type before the objects and SOURCE= or MOLD= exclude each other.
    msgloc(at);
    errmsg(156, "");
    return -1;
  }
  // The value is no object of the statement: it is read as outside it.
  const stmtkey *row = curstmt;
  clrstmt();
  uint32_t cls = expr(SOURCECLASSES);
  setstmt(row);
  if (!cls) return -2;
  if (cls & (EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT)) {
    objdesig s{};
    s.sym = expres.sym;
    s.npath = expres.npath;
    for (int i = 0; i < s.npath && i < DESIGPATH; i++) s.path[i] = expres.path[i];
    s.from = (int)expres.pathstart;
    s.to = (int)expres.pathend;
    if (s.sym) markobj(&s, QB_REF, pos);
  }
  typedesc t = expres.type;
  for (const objnode *n = objs; n; n = n->next) {
    msgloc(pos);
    if (intrinsicpair(&n->o.sym->type, &t) && !sametype(&n->o.sym->type, &t)) return -1;
  }
  if (kw == AK_SOURCE)
    for (const objnode *n = objs; n; n = n->next) markobj(&n->o, QB_SET, pos);
  return 0;
}

// One keyword after the objects; seen holds those already given. 0, -1 (its value skipped) or -2.
static int allockeyword(int kw, unsigned *seen, const objnode *objs, bool typed)
{
  bool alloc = curkind == SK_ALLOCATE;
  if ((*seen & (1u << kw)) || (!alloc && kw >= AK_SOURCE)) {
    msgloc(stmtpos);
    errmsg(156, "");
    return -1;
  }
  *seen |= 1u << kw;
  if (kw == AK_STAT) return allocstat(objs);
  if (kw == AK_ERRMSG) return allocerrmsg();
  return allocsource(kw, objs, typed);
}

static int alloclist()
{
  bool alloc = curkind == SK_ALLOCATE;
  objnode *objs = nullptr, **tail = &objs;
  int items = 0;
  typedesc spec{};
  bool typed = false;
  if (int end = alloc ? typespecahead() : 0) {
    // The names of its selector are no objects: it is read as outside the statement.
    const stmtkey *row = curstmt;
    clrstmt();
    int r = typespec(end, &spec);
    setstmt(row);
    if (r == -2) return -2;
    typed = true;
  }
  unsigned seen = 0;
  for (;;) {
    int kw = items > 0 ? allockwahead() : AK_NONE;
    if (kw != AK_NONE) {
      int r = allockeyword(kw, &seen, objs, typed);
      if (r == -2) return -2;
      if (r == -1) skipvalue();
      else gettok();
      if (!tokis(',')) return 0;
      if (allockwahead() == AK_NONE) return 0; // objects come before the keywords
      continue;
    }
    if (items == 0 && langlevel == 1 && (dialect & DIA_LAHEY) && textahead("STAT=")) {
      if (allocstat(objs) == -2) return -2;
      gettok();
      if (!tokis(',')) {
        errmsg(36, "");
        return -2;
      }
      continue;
    }
    objnode *n = (objnode *)qcalloc(localpool, sizeof(objnode));
    int r = alloc ? allocitem(&n->o, &spec) : deallocitem(&n->o);
    items++;
    if (r == -2) return -2;
    if (r == -1) {
      skipvalue();
    } else {
      *tail = n;
      tail = &n->next;
      gettok();
    }
    if (!tokis(',')) return 0;
  }
}

static void allocstmt()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return;
  }
  if (alloclist() == -2) return;
  if (!tokis(')')) errmsg(7, "");
  else expeos(1);
}

void shallocate() { allocstmt(); }
void shdeallocate() { allocstmt(); }

static int nullifyobj(const objdesig *o, int pos)
{
  locsym *s = o->sym;
  if (!objclass(s) && !isprocptr(s)) {
    errmsg(24, "");
    return -1;
  }
  if (!(s->attrs & SA_POINTER)) {
    msgargs[0].setsym(s);
    errmsg(666, "y");
    return -1;
  }
  if (inpure() && purealloc(s) != 0) return -1;
  markobj(o, QB_NULL, pos);
  return 0;
}

void shnullify()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return;
  }
  do {
    int pos = stmtpos;
    objdesig o{};
    if (!objexpr(EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EXO_ALLOCOBJ, &o)) return;
    nullifyobj(&o, pos);
    gettok();
  } while (tokis(','));
  if (!tokis(')')) errmsg(7, "");
  else expeos(1);
}

// ======================================================================================
// Pointer assignment
// ======================================================================================

// The type of a pointer or target for the comparison.
struct ptrtype {
  int32_t rank;
  int code;
  int32_t len;
  const locsym *structsym;
  uint32_t glostruct;
  uint8_t poly; // TP_ bits of the declared type
};

static ptrtype ptrtypeof(uint32_t cls, uint32_t structclasses)
{
  ptrtype t{};
  t.poly = expres.type.poly;
  t.rank = isarrclass(cls) && expres.rank > 0 ? expres.rank : 0;
  t.code = expres.type.code;
  if (!(cls & structclasses)) {
    t.len = substrflag ? substrlen : PGetQCharsize(&expres.type);
    return t;
  }
  if (expres.type.tag == 'r') {
    t.glostruct = expres.type.glostruct;
  } else if (expres.type.tag == 'q') {
    const locsym *def = expres.type.structsym;
    // A type of a host or a used unit is known by its global record when it has one.
    bool outer = def && (def->owner != cur_unit || (def->attrs & SA_USEASSOC));
    if (outer && scopelevel >= 2 && def->globalnum) t.glostruct = def->globalnum;
    else t.structsym = def;
  }
  return t;
}

// "=> NULL(...)": the pointer is nullified; what the parentheses hold is checked.
static void nullptrtarget(locsym *ptr, int pos)
{
  ptr->usage &= ~QB_SET;
  markuse(ptr, QB_NULL, pos);
  stmtpos += 5; // "NULL("
  gettok();
  if (tokiseos()) {
    errmsg(21, "");
    return;
  }
  if (tokis(')')) return;
  if (tokkind != TT_NAME) {
    errmsg(3, "");
    return;
  }
  locsym *z = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (z && z->attrs && !(z->attrs & SA_POINTER)) {
    msgargs[0].setsym(z);
    errmsg(666, "y");
    return;
  }
  int after = stmtpos;
  gettok();
  if (!tokis(')')) {
    msgloc(after);
    errmsg(7, "");
  }
}

// The target has what a pointer needs: POINTER or TARGET, its own or that of an object it is a
// component of (a part of a TARGET is a target too).
static bool targetok(uint32_t cls, const locsym *t)
{
  if (cls == EX_VALUE || cls == EX_ARRAYEXPR) return (t->attrs & SA_POINTER) != 0;
  if (t->attrs & (SA_POINTER | SA_TARGET)) return true;
  if (t->qual != SQ_STRUCTFLD) return false;
  for (int i = 0; i < expres.npath - 1 && i < DESIGPATH; i++)
    if (expres.path[i] && (expres.path[i]->attrs & (SA_POINTER | SA_TARGET))) return true;
  return expres.base && (expres.base->attrs & (SA_POINTER | SA_TARGET));
}

// The designator of an initial target from the scan position: false after a message.
static bool inittarget()
{
  int tpos = stmtpos;
  uint32_t tcls = expr(OBJCLASSES);
  if (!tcls || !expres.sym) return false;
  locsym *tgt = expres.sym;
  desigkept tk;
  keepdesig(&tk);
  if (!targetok(tcls, tgt)) {
    msgloc(tpos);
    errmsg(670, "");
    return false;
  }
  // A component made the target uses the objects it is reached through.
  markuse_path(tgt, tk.path, tk.npath, (int)tk.pathstart, (int)tk.pathend, QB_REF, tpos);
  return true;
}

int ptrinittarget(locsym *ptr, int at)
{
  gettok(); // ">"
  if (!inittarget()) return -2;
  markuse(ptr, QB_INIT | QB_ASSOC, at);
  return 0;
}

bool datatarget()
{
  stmtpos = tokpos;
  return inittarget();
}

// usage: the target's usage before this statement.
static void ptrstate(locsym *ptr, const locsym *tgt, uint64_t usage, int at)
{
  bool both = (ptr->attrs & SA_POINTER) && (tgt->attrs & SA_POINTER);
  bool unset = both ? !(usage & QB_ALLOC) : !(usage & QB_SET);
  if (unset) {
    msgloc(at);
    msgargs[0].setsym(tgt);
    msgargs[1].setsym(ptr);
    if (!both && !(usage & QB_REF)) errmsg(818, "y");
    else errmsg(819, "yy");
    return;
  }
  ptr->usage &= ~QB_NULL;
  ptr->usage |= QB_SET;
}

// One bound of a pointer's bounds list, when the text at the scan position holds one.
static void ptrbound()
{
  uint8_t c = stmtpos < stmtlen ? stmtbuf[stmtpos] : 0;
  if (c != ':' && c != ',' && c != ')') expr(EX_VALUE);
}

// The bounds after the pointer object, "(" next: lower bounds (q(-5:) => t), or lower and upper
// bounds, which remap the target's elements (p(1:n, 1:m) => v). 0, or -1 after a message.
static int ptrbounds(bool *remap)
{
  gettok();
  do {
    ptrbound();
    gettok();
    if (!tokis(':')) {
      errmsg(tokiseos() ? 7 : 6, "");
      return -1;
    }
    uint8_t c = stmtpos < stmtlen ? stmtbuf[stmtpos] : 0;
    if (c != ',' && c != ')') *remap = true;
    ptrbound();
    gettok();
  } while (tokis(','));
  if (!closeparen()) return -1;
  return 0;
}

void shptrassign()
{
  if (!cur_unit) implmain();
  if (!stmtorderkind(curkind)) return;
  if (shprocptrassign()) return;
  int ppos = stmtpos;
  objdesig p{};
  uint32_t pcls = expr(EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EXO_PTROBJ);
  if (!pcls || !expres.sym) return;
  p.sym = expres.sym;
  ptrtype pt = ptrtypeof(pcls, EX_STRUCT | EX_STRUCTARR);
  int64_t pelems = expres.nelems;
  locsym *ptr = p.sym;
  if (!objclass(ptr)) {
    errmsg(24, "");
    return;
  }
  if (!(ptr->attrs & SA_POINTER)) {
    msgargs[0].setsym(ptr);
    errmsg(666, "y");
    return;
  }
  if (inpure() && purelhs(ptr) != 0) return;
  if (isprocptr(ptr)) {
    // A procedure-pointer component takes a procedure.
    gettok();
    if (!tokis('=')) errmsg(33, "");
    else if (procptrtarget(ptr, ppos) == 0) expeos(1);
    return;
  }
  bool remap = false;
  if ((pt.rank > 0 || pelems != 1) && stmtpos < stmtlen && stmtbuf[stmtpos] == '(' && ptrbounds(&remap) != 0) return;
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return;
  }
  int arrow = tokpos;
  gettok();
  if (!tokis('>')) {
    errmsg(75, "");
    return;
  }
  if (textahead("NULL(")) {
    nullptrtarget(ptr, ppos);
    return;
  }
  markuse(ptr, QB_SET | QB_ASSOC, ppos);
  int tpos = stmtpos;
  uint32_t tcls = expr(EX_VALUE | OBJCLASSES | EX_ARRAYEXPR);
  if (!tcls || !expres.sym) return;
  locsym *tgt = expres.sym;
  desigkept tk;
  keepdesig(&tk);
  if (!targetok(tcls, tgt)) {
    if ((tcls == EX_VALUE || tcls == EX_ARRAYEXPR) && (expres.opflags & (EF_FUNCVAL | EF_ARRFUNC))) return;
    msgloc(tpos);
    errmsg(670, "");
    return;
  }
  if (isdummy(tgt) && intentin(tgt)) {
    msgloc(tpos);
    msgargs[0].setsym(tgt);
    errmsg(745, "y");
  }
  if (inpure() && puretarget(tgt) != 0) return;
  uint8_t tflags = expres.opflags;
  uint64_t tusage = tgt->usage;
  ptrtype tt = ptrtypeof(tcls, EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT);
  markuse_path(tgt, tk.path, tk.npath, (int)tk.pathstart, (int)tk.pathend, QB_REF, tpos);
  if (tt.code == DT_UNK) return;
  // A remapping takes its shape from the bounds, out of the elements of any target.
  if (pt.rank != tt.rank && !(tflags & EF_ARRFUNC) && !remap) {
    msgloc(tpos);
    msgargs[0].setstr("pointer");
    errmsg(676, "s");
    return;
  }
  ptrstate(ptr, tgt, tusage, tpos);
  msgloc(arrow);
  if (!polytakes(pt.poly, tt.code, pt.structsym, tt.structsym, pt.glostruct, tt.glostruct))
    asgcompat(pt.code, tt.code, pt.len, tt.len, pt.structsym, tt.structsym, pt.glostruct, tt.glostruct);
  expeos(1);
}
