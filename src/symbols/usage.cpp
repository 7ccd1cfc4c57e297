// Usage marking: the usage bits and per-use entries of each symbol with the referenced-before-set
// mark, the marks passed on to enclosing objects, Cray pointers and storage-associated objects,
// the first uses of symbols of other units, and the deferred mode of a statement-function body,
// whose marks are queued for the handler to apply to the actual arguments of each reference.
#include "symbols.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstring>

bool defer_marks;
defermark *deferhead;
defermark *defertail;

defermark *defermark_add(int kind, locsym *sym)
{
  defermark *d = (defermark *)qcalloc(localpool, sizeof(defermark));
  d->kind = (uint8_t)kind;
  d->sym = sym;
  if (defertail) defertail->next = d;
  else deferhead = d;
  defertail = d;
  return d;
}

// ======================================================================================
// Marking
// ======================================================================================

const usagerow usagetbl[NUSAGEROWS] = {
#define QB_ROW(name, bit, letter, text) {bit, letter, text},
  QB_LETTERED(QB_ROW)
#undef QB_ROW
};

constexpr uint64_t SETBITS = QB_SET | QB_INDET | QB_INIT | QB_INDINIT;     // the object has a value
constexpr uint64_t FLOWBITS = QB_SET | QB_REF | QB_INDET | QB_SETLAB | QB_REFLAB; // uses the path analysis follows

// The marks are passed on through storage association: set only while markassoc runs, so it is
// clear whenever a use is marked anew (the single mark of markuse relies on that).
static bool assocwalk;

// The designator being marked: its objects, outermost first, and its text in the statement.
static locsym *const *desigchain;
static int desiglen;
static int desigfrom;
static int desigto;

void usagereset()
{
  assocwalk = false;
  desigchain = nullptr;
  desiglen = 0;
}

static bool iscomponent(const locsym *sym) { return sym->qual == SQ_STRUCTFLD; }

// Where a component stands in the designator being marked (its last place: a path through a
// recursive type names one component more than once), or -1 when the designator does not reach it.
static int desigplace(const locsym *sym)
{
  for (int i = desiglen - 1; i > 0; i--)
    if (desigchain[i] == sym) return i;
  return -1;
}

static bool hasenclosing(const locsym *sym) { return desigplace(sym) > 0; }

locsym *basesym(locsym *sym)
{
  if (!sym || !iscomponent(sym)) return sym;
  return desiglen > 0 && desigchain[desiglen - 1] == sym ? desigchain[0] : sym;
}

static bool otherunit(const locsym *sym, const locsym *unit)
{
  return sym->owner && sym->owner != unit && !(sym->link == unit && !iscomponent(sym));
}

int ishostvar(const locsym *sym)
{
  const locsym *unit = loc_current_unit();
  if (!sym || !otherunit(sym, unit)) return 0;
  if (sym->owner->sclass == SC_MODULE) return 0;
  if (sym->sclass != SC_VAR && sym->sclass != SC_REC && sym->sclass != SC_REC90) return 0;
  if ((sym->attrs & SA_USEASSOC) || (sym->flags & (CP_COMBLK | CP_PTRBASED))) return 0;
  // A component of a type the host defines is part of an object, not a variable of the host.
  if (sym->qual == SQ_STRUCTFLD) return 0;
  // A host's dummy argument has its value from the host's caller, and an implied DO's control
  // variable from its loop.
  if (sym->usage & (SETBITS | QB_REF | QB_DUM)) return 0;
  return sym->name && impdocontrol(sym->name) ? 0 : 1;
}

static bool samefile(const char *a, const char *b) { return a == b || (a && b && strcmp(a, b) == 0); }

// The designator text of a component used through its enclosing objects.
[[gnu::noinline]] static void setcomppath(locxref *e, const locsym *sym)
{
  if (hasenclosing(sym) && desigfrom > 0 && desigto >= desigfrom && desigto < stmtlen)
    e->comppath = rectbl_intern((const char *)stmtbuf + desigfrom, desigto - desigfrom + 1);
}

// Every field of a new record is written, so the record is not cleared first.
static void filluse(locxref *e, locsym *sym, uint32_t line, uint16_t col, const char *incpath, uint32_t mtime)
{
  e->sym = sym;
  e->comppath = nullptr;
  e->incpath = incpath;
  e->usage = 0;
  e->next = nullptr;
  e->blknext = nullptr;
  e->incmtime = mtime;
  e->line = line;
  e->col = col;
  e->assoc = assocwalk ? 1 : 0;
  if (sym->usetail) sym->usetail->next = e;
  else sym->usehead = e;
  sym->usetail = e;
}

static locxref *newuse(locsym *sym, uint32_t line, uint16_t col, const char *incpath, uint32_t mtime, int isbase)
{
  locxref *e = (locxref *)qmalloc(localpool, sizeof(locxref));
  filluse(e, sym, line, col, incpath, mtime);
  if (isbase && iscomponent(sym)) setcomppath(e, sym);
  return e;
}

// The bits a use marks: a reference before any value is also a reference before set, which a
// value given before drops.
static inline uint64_t usebits(const locsym *sym, uint64_t bits)
{
  if (bits & QB_RBS) return sym->usage & SETBITS ? bits & ~QB_RBS : bits;
  if ((bits & QB_REF) && !(bits & (QB_SET | QB_INDET)) && !(sym->usage & SETBITS)) return bits | QB_RBS;
  return bits;
}

// The INCLUDE file being read and its date; null and 0 outside one.
static inline const char *curinclude(uint32_t *mtime)
{
  *mtime = incdepth > 0 ? inctab[incdepth - 1].filetime : 0;
  return incdepth > 0 ? inctab[incdepth - 1].path : nullptr;
}

// The use last recorded takes part in the flow analysis: its first flow bits, of a variable.
static inline bool flowuse(const locsym *sym, const locxref *last, uint64_t bits)
{
  int c = sym->sclass;
  return local_checks_on && (c == SC_UNK || c == SC_VAR || c == SC_REC || c == SC_REC90) &&
         !(last->usage & FLOWBITS) && (bits & FLOWBITS);
}

// A reference of a host's variable before anything gave it a value.
[[gnu::noinline]] static void hostref(locsym *sym, int pos)
{
  if (!ishostvar(sym)) return;
  msgargs[0].setsym(sym);
  msgloc(pos);
  errmsg(823, "y");
}

// Every use as markuseone takes it: the mark of a use of any kind, in any pass.
[[gnu::noinline]] static void markuserest(locsym *sym, uint64_t bits, int pos, int isbase)
{
  if (sym->assocvar) markuse(sym->assocvar, bits, pos);
  uint64_t given = bits;
  bits = usebits(sym, bits);
  if ((bits & ~given) & QB_RBS) hostref(sym, pos);
  sym->usage |= bits;
  int col, lineidx;
  bool other = otherunit(sym, loc_current_unit());
  // A pass that does not report reads no use of the unit's own symbols (the usage checks, the flow
  // analysis and the second merge all belong to the reporting pass): only a first line is taken.
  if (!reportpass && !other) {
    if (sym->firstline == 0 && (bits & (QB_SET | QB_REF))) {
      poslincol(pos, &col, &lineidx);
      sym->firstline = (uint32_t)tokline(lineidx);
    }
    return;
  }
  poslincol(pos, &col, &lineidx);
  uint32_t line = (uint32_t)tokline(lineidx);
  uint16_t col1 = (uint16_t)(col + 1);
  uint32_t mtime;
  const char *incpath = curinclude(&mtime);
  if (sym->firstline == 0 && (bits & (QB_SET | QB_REF))) sym->firstline = line;
  locxref *last = sym->usetail, *added = nullptr;
  if (!last || last->line != line || last->col != col1 || !samefile(last->incpath, incpath))
    last = added = newuse(sym, line, col1, incpath, mtime, isbase);
  if (flowuse(sym, last, bits)) flow_ref(last);
  last->usage |= bits;
  if (other) pxrefadd(sym, added);
}

// The common use, with the effects markuserest would have, taken without its frame: a symbol of
// the unit's own, no associate name, a place within the statement's image, no component path, no
// reference before a value that could be a host's, a record the pool's first free block holds, and
// no include file named in two ways. Any other use goes to markuserest before anything is changed.
// flow_ref reads no usage bits, so it may come last, as the one call.
void markuseone(locsym *sym, uint64_t bits, int pos, int isbase)
{
  if (sym->assocvar || otherunit(sym, loc_current_unit())) return markuserest(sym, bits, pos, isbase);
  // The bits as markuserest takes them, which it takes again alike: a symbol of the unit's own is
  // no host's variable.
  bits = usebits(sym, bits);
  bool first = sym->firstline == 0 && (bits & (QB_SET | QB_REF));
  if (!reportpass) {
    if (first) return markuserest(sym, bits, pos, isbase);
    sym->usage |= bits;
    return;
  }
  if (stmtnlines <= 0 || pos < 1 || pos >= stmtlen || (isbase && iscomponent(sym)))
    return markuserest(sym, bits, pos, isbase);
  uint32_t line = (uint32_t)tokline(placeline(pos) + 1);
  uint16_t col1 = (uint16_t)(placecol(pos) + 1);
  uint32_t mtime;
  const char *incpath = curinclude(&mtime);
  locxref *last = sym->usetail;
  bool same = last && last->line == line && last->col == col1;
  if (same && last->incpath != incpath) return markuserest(sym, bits, pos, isbase); // names to compare
  if (!same) {
    locxref *e = (locxref *)qmallocfast(localpool, sizeof(locxref));
    if (!e) return markuserest(sym, bits, pos, isbase);
    filluse(e, sym, line, col1, incpath, mtime);
    last = e;
  }
  sym->usage |= bits;
  if (first) sym->firstline = line;
  bool flow = flowuse(sym, last, bits);
  last->usage |= bits;
  if (flow) flow_ref(last);
}

static bool pointercomp(const locsym *s) { return (s->attrs & SA_POINTER) || (s->flags & CP_POINTER); }

// A value defined through a pointer component is its target's: the objects that hold the pointer
// are referenced to reach it. Allocation, nullification and association marks still pass on.
static uint64_t throughpointer(uint64_t bits)
{
  constexpr uint64_t VALUEBITS = QB_SET | QB_INDET;
  return bits & VALUEBITS ? (bits & ~VALUEBITS) | QB_REF : bits;
}

// The enclosing objects are taken by their places in the path, outermost last, so that a path
// that comes round again through a recursive type ends; each record it names is marked once.
// Past a pointer component (or at one, but for a pointer assignment) a value defined is its
// target's.
void markusesym(locsym *sym, uint64_t bits, int pos)
{
  markuseone(sym, bits, pos, 1);
  if (!iscomponent(sym)) return;
  int top = desigplace(sym);
  bool target = pointercomp(sym) && !(bits & QB_ASSOC);
  for (int i = top - 1; i >= 0; i--) {
    locsym *s = desigchain[i];
    bool seen = false;
    for (int j = i + 1; j <= top && !seen; j++) seen = desigchain[j] == s;
    if (!seen) markuseone(s, target ? throughpointer(bits) : bits, pos, 0);
    if (!iscomponent(s)) break;
    if (pointercomp(s)) target = true;
  }
}

// The number of distinct records on the link chain from sym (Brent's cycle search): the chain must
// close into a ring, and a renamed USE import may join the ring of its module copy elsewhere than
// at itself, so the walk is bounded by what the chain holds, each record visited once.
static int64_t ringsize(const locsym *sym)
{
  auto step = [](const locsym *s) {
    if (!s->link) interr("LOC-002");
    return (const locsym *)s->link;
  };
  int64_t power = 1, lam = 1;
  const locsym *tortoise = sym, *hare = step(sym);
  while (tortoise != hare) {
    if (power == lam) {
      tortoise = hare;
      power *= 2;
      lam = 0;
    }
    hare = step(hare);
    lam++;
  }
  int64_t mu = 0;
  tortoise = hare = sym;
  for (int64_t i = 0; i < lam; i++) hare = step(hare);
  while (tortoise != hare) {
    tortoise = step(tortoise);
    hare = step(hare);
    mu++;
  }
  return mu + lam;
}

static bool overlaps(const locsym *m, int64_t from, int64_t to)
{
  return m->size >= 1 && m->offset < to && m->offset + m->size > from;
}

// The marks go on to every other object that shares storage with the base.
static void markassoc(locsym *base, uint64_t bits, int pos)
{
  if (base->size <= 0) return;
  int64_t from = base->offset, to = base->offset + base->size;
  if (bits & QB_INIT) bits = (bits & ~QB_INIT) | QB_INDINIT;
  // A COMMON member's link is its block, so a member of both walks the block.
  if ((base->flags & CP_EQVGRP) && !(base->flags & CP_COMBLK)) {
    int64_t n = ringsize(base);
    locsym *m = base->link;
    for (int64_t i = 1; i < n && m != base; i++, m = m->link)
      if (overlaps(m, from, to)) markusesym(m, bits, pos);
    return;
  }
  locsym *blk = base->link;
  if (!blk) interr("LOC-004");
  // Members follow each other without overlap unless EQUIVALENCE moved storage into the block.
  if (!(blk->usage & QB_ALI)) return;
  for (comnode *n = blk->members.common; n; n = n->next)
    if (n->sym && n->sym != base && overlaps(n->sym, from, to)) markusesym(n->sym, bits, pos);
}

static void mark(locsym *sym, uint64_t bits, int pos)
{
  if (!sym) return;
  if (defer_marks) {
    defermark_add(DM_USAGE, sym)->bits = bits;
    return;
  }
  locsym *base = basesym(sym);
  if (!base) return;
  assocwalk = false;
  if ((sym->flags & CP_PTRBASED) && sym->link) {
    locsym *const *chain = desigchain;
    int n = desiglen;
    desiglen = 0;
    mark(sym->link, QB_REF, pos);
    desigchain = chain, desiglen = n;
  }
  if (sym->sclass == SC_REC90 && sym->type.code == DT_REC90 && (sym->attrs & SA_POINTER)) markusesym(sym, QB_REF, pos);
  markusesym(sym, bits, pos);
  if (bits & QB_ALI) {
    // A member moved into its block by EQUIVALENCE: the block's members may now overlap.
    if ((sym->flags & CP_COMBLK) && sym->link) sym->link->usage |= QB_ALI;
  }
  if (base->flags & (CP_COMBLK | CP_EQVGRP)) {
    assocwalk = true;
    markassoc(base, bits, pos);
  }
  assocwalk = false;
}

void markusefull(locsym *sym, uint64_t bits, int pos)
{
  locsym *const *chain = desigchain;
  int n = desiglen;
  desiglen = 0;
  mark(sym, bits, pos);
  desigchain = chain, desiglen = n;
}

void markuse_desig(locsym *const *chain, int n, uint64_t bits, int pos, int from, int to)
{
  if (!chain || n < 1) return;
  locsym *const *savechain = desigchain;
  int saven = desiglen, savefrom = desigfrom, saveto = desigto;
  desigchain = chain, desiglen = n, desigfrom = from, desigto = to;
  mark(chain[n - 1], bits, pos);
  desigchain = savechain, desiglen = saven, desigfrom = savefrom, desigto = saveto;
}

// ======================================================================================
// The first uses of symbols of other units
// ======================================================================================

constexpr int PXREFHASH = 1024; // chains of the index that finds a symbol's node

pxrefnode *pxrefhead[NPXREFLISTS];
static pxrefnode *pxreftail[NPXREFLISTS];
static pxrefnode *pxrefindex[PXREFHASH];
static qlist *pxrefpool;

static pxrefnode **pxrefchain(const locsym *sym) { return &pxrefindex[((uintptr_t)sym >> 4) % PXREFHASH]; }

// Every node is on one of the lists, so only the index chains they used are emptied, before the
// pool that holds them is flushed.
void pxrefinit()
{
  for (int i = 0; i < NPXREFLISTS; i++) {
    for (const pxrefnode *p = pxrefhead[i]; p; p = p->next) *pxrefchain(p->sym) = nullptr;
    pxrefhead[i] = pxreftail[i] = nullptr;
  }
  if (!pxrefpool) pxrefpool = qcreate(0, "pxref");
  else qflush(pxrefpool);
}

void pxrefadd(locsym *sym, locxref *use)
{
  const locsym *unit = loc_current_unit();
  if (!sym || !use || !unit || !pxrefpool || !otherunit(sym, unit)) return;
  pxrefnode **chain = pxrefchain(sym);
  for (pxrefnode *p = *chain; p; p = p->hashnext)
    if (p->sym == sym) return;
  char c = sym->name ? sym->name[0] : 0;
  int list = c <= 'A' ? 0 : c >= 'Z' ? 25 : c - 'A';
  pxrefnode *node = (pxrefnode *)qcalloc(pxrefpool, sizeof(pxrefnode));
  node->sym = sym;
  node->use = use;
  node->hashnext = *chain;
  *chain = node;
  if (pxreftail[list]) pxreftail[list]->next = node;
  else pxrefhead[list] = node;
  pxreftail[list] = node;
}
