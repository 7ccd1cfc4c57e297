// Reporting-pass merge: the rest of a unit goes into the global store: COMMON blocks with their
// member lists (layouts compared between units), data entities with module variables, EQUIVALENCE
// rings, host and module references of a contained unit and the routines again, each with the raw
// cross-reference records of its uses and the call links between units.
#include "global.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

static symbuf membuf;      // a member's record read beside globuf
static symbuf sidebuf;     // another record updated while globuf holds one
static uint32_t unitnum;   // the unit being merged; 1 until its own symbol is met

// A call of the unit, kept for the unit's link records.
struct unitcall {
  uint32_t callee;
  int32_t incidx;
  uint32_t line;
  uint16_t col;
};
static std::vector<unitcall> calls;

static bool routineclass(int c)
{
  return c == SC_EXT || c == SC_FUNC || c == SC_SUB || c == SC_PROG || c == SC_BLKD || c == SC_MODULE || c == SC_INTERFACE;
}

static bool recvar(int c) { return c == SC_VAR || c == SC_REC || c == SC_REC90; }

static bool paramclass(int c) { return c == SC_PAR || c == SC_PARARR || c == SC_PAR90REC; }

static bool dimclass(int c)
{
  return c == SC_VAR || c == SC_REC || c == SC_PARARR || c == SC_PAR90REC || c == SC_REC90 || c == SC_PROCESSORS ||
         c == SC_TEMPLATE;
}

// The classes the cross-reference keeps only for local variables when asked to.
static bool localdataclass(int c)
{
  return c == SC_PAR || c == SC_PARARR || c == SC_VAR || c == SC_NML || c == SC_STRUCT || c == SC_REC ||
         c == SC_STRUCT90 || c == SC_REC90 || c == SC_PAR90REC;
}

static bool incommon(const locsym *s) { return s->link && s->link->sclass == SC_COM; }

static glomember *members(symbuf &b) { return (glomember *)(b.data() + GLOENTOFF); }
static glodim *dims(symbuf &b) { return (glodim *)(b.data() + GLOENTOFF); }

static const char *recname(uint32_t n)
{
  static unsigned char hdr[SYMTREC];
  const char *s = n && n <= (uint32_t)glocount ? readsymhdr(n, hdr) : nullptr;
  return s ? s : "???";
}

static void atline(uint32_t line)
{
  msgline = (int)line;
  msgloc(LOC_SHOWN);
}

// The module a data entity belongs to: the one it came from by USE, or the module being merged
// for its own entities.
static uint32_t modulenum(const locsym *s)
{
  if (s->attrs & SA_USEASSOC) return s->origin && s->origin->sclass == SC_MODULE ? s->origin->globalnum : 0;
  const locsym *top = scopes[1].unit;
  if (scopelevel >= 1 && top && top->sclass == SC_MODULE && s->owner == top) return top->globalnum;
  return 0;
}

static bool frommodule(const locsym *s) { return modulenum(s) || (s->attrs & SA_USEASSOC); }

static int32_t incindex(const locxref *u)
{
  return u->incpath ? addincnam(u->incpath, u->incmtime) : 0;
}

// ------------------------------------------------------------------ cross-reference emitters

static void putlink(uint32_t on, const locxref *u, int code, uint32_t other)
{
  if (!xrefwanted()) return;
  subprogxref r{};
  if (u) {
    r.incidx = (uint32_t)incindex(u);
    r.line = u->line;
    r.col = u->col;
  }
  r.code = (uint16_t)code;
  r.other = other;
  putxref(on, XK_LINK, &r);
}

static void putref(uint32_t on, const locxref *u, uint64_t usage, uint32_t unit)
{
  if (!xrefwanted()) return;
  normxref r{};
  if (u) {
    r.incidx = (uint32_t)incindex(u);
    r.line = u->line;
    r.col = u->col;
    r.comptext = (uint64_t)(uintptr_t)u->comppath;
  }
  r.usage = usage;
  r.unit = unit;
  putxref(on, XK_REF, &r);
}

// The reference records of the uses from first on; the record in globuf takes their usage.
static void emituses(uint32_t n, const locxref *first, uint32_t refunit)
{
  uint64_t all = 0;
  for (const locxref *u = first; u; u = u->next) {
    gsym(globuf)->usage |= u->usage;
    if (noeqv && u->assoc) continue;
    if (xrflinenos) putref(n, u, u->usage, refunit);
    all |= u->usage;
  }
  if (!xrflinenos && all) putref(n, nullptr, all, refunit);
}

void xrefuses(uint32_t n, locsym *sym, uint32_t unit)
{
  const locsym *own = sym->owner;
  uint32_t refunit = own && own != sym && own->sclass == SC_MODULE && own->globalnum ? own->globalnum : unit;
  emituses(n, sym->usehead, refunit);
}

void xrefcalls(uint32_t n, locsym *sym, uint32_t unit)
{
  bool defining = sym->usage & QB_SET;
  for (const locxref *u = sym->usehead; u; u = u->next) {
    if (u->usage & QB_CALLED) putlink(n, u, XL_CALLEDBY, unit);
    if (defining && (u->usage & QB_SET)) putlink(n, u, XL_DEFINED, unit);
  }
  gsym(globuf)->usage |= sym->usage;
}

void xrefcomps(uint32_t n, locsym *sym, uint32_t unit)
{
  (void)n;
  for (symnode *c = sym->members.list; c; c = c->next) {
    locsym *comp = c->sym;
    if (!comp || !comp->globalnum || !readsymh(comp->globalnum, globuf)) continue;
    xrefuses(comp->globalnum, comp, unit);
    writesymh(comp->globalnum, globuf);
  }
}

// The unit's calls of a routine, in the order the unit's links list them.
static void addcalls(uint32_t n, const locsym *sym)
{
  for (const locxref *u = sym->usehead; u; u = u->next)
    if (u->usage & QB_CALLED) calls.push_back({n, incindex(u), u->line, u->col});
}

// A called procedure of a host or module: the owner is called through it.
static void ownercalled(uint32_t owner, const locxref *first)
{
  if (!owner || !readsymh(owner, sidebuf)) return;
  for (const locxref *u = first; u; u = u->next)
    if (u->usage & QB_CALLED) putlink(owner, u, XL_CONTCALLED, unitnum);
  gsym(sidebuf)->usage |= QB_CALLED;
  writesymh(owner, sidebuf);
}

// ------------------------------------------------------------------ matching

int mergeclasscompat(uint32_t n, const glosym *g, const locsym *sym)
{
  auto routinelike = [](int c) { return c == SC_EXT || c == SC_FUNC || c == SC_SUB || c == SC_MODULE || c == SC_INTERFACE; };
  if (routinelike(g->sclass) && routinelike(sym->sclass)) return 1;
  if (langlevel == 1) return 0;
  const locsym *unit = loc_current_unit();
  const locsym *unithost = unit && unit->qual == SQ_CONTAINED ? unit->link : nullptr;
  bool procrec = (g->sclass == SC_FUNC || g->sclass == SC_SUB) && g->qual == SQ_CONTAINED;
  // A host's name taken for a variable before its contained procedure was defined.
  if (recvar(sym->sclass) && procrec && !(g->usage & QB_SET) && g->owner &&
      ((scopelevel == 1 && unit && g->owner == unit->globalnum) || (unithost && g->owner == unithost->globalnum)))
    return 2;
  // The variable record such a name got, met by the procedure it is.
  if (routinelike(sym->sclass) && recvar(g->sclass) && scopelevel > 1) {
    if (sym == unit && (sym->usage & QB_SET) && sym->partner && sym->partner->globalnum == n) return 2;
    if ((sym->usage & QB_CALLED || (sym->attrs & (SA_PUBLIC | SA_PRIVATE))) && sym->globalnum == n) return 2;
  }
  return 0;
}

int mergemodmatch(const locsym *sym, const glosym *g) { return g->module == modulenum(sym); }

int mergeringmatch(const locsym *sym, const glosym *g)
{
  if (incommon(sym) || (sym->attrs & SA_USEASSOC)) return 1;
  bool ring = (sym->flags & CP_EQVGRP) && sym->partner;
  return ring == (g->ring != 0);
}

// The dimensions of sym against the record's; 826 for a COMMON member whose bounds differ.
static bool samedims(const locsym *sym, symbuf &b)
{
  const glosym *g = gsym(b);
  int nd = symrank(sym);
  if ((int)g->nentries != nd) return false;
  if (incommon(sym) && (sym->attrs & SA_POINTER)) return true;
  const glodim *d = dims(b);
  for (const dimnode *dn = sym->dims; dn; dn = dn->next, d++) {
    if (d->flags != dn->flags) return false;
    if (hpflevel && d->hpfmap != dn->flags2) return false;
    if (d->lower == clamp32(dn->lower) && d->upper == clamp32(dn->upper)) continue;
    if (globalchk && incommon(sym) && sym->link->globalnum) {
      unsigned char hdr[SYMTREC];
      const glosym *blk = readsymhdr(sym->link->globalnum, hdr) ? (const glosym *)hdr : nullptr;
      if (blk && blk->owner) {
        msgargs[0].setstr(sym->link->name);
        msgargs[1].setstr(recname(blk->owner));
        msgargs[2].setstr(sym->name);
        atline(sym->firstline);
        errmsg(826, "sss");
      }
    }
    return false;
  }
  return true;
}

static bool samevalue(const locsym *sym, symbuf &b)
{
  const glosym *g = gsym(b);
  const cvalue *v = (const cvalue *)sym->members.value;
  if (!v) return g->nentries == 0;
  if (sym->type.code == DT_CHAR) {
    int32_t len = PGetQCharsize(&sym->type);
    return (int32_t)g->nentries == len && (!len || (v->text && !memcmp(b.data() + GLOENTOFF, v->text, (size_t)len)));
  }
  if (g->nentries != sizeof(cvalue)) return false;
  int c = sym->type.code;
  size_t n = c == DT_C8 || c == DT_C16 || c == DT_C32 || c == DT_CPX ? 16 : 8;
  return !memcmp(b.data() + GLOENTOFF, v, n);
}

static bool samedata(const locsym *sym, symbuf &b)
{
  const glosym *g = gsym(b);
  if (recvar(sym->sclass) && incommon(sym)) {
    if (g->owner != sym->link->globalnum || g->offset != clamp32(sym->offset) || g->size != clamp32(sym->size))
      return false;
  } else if (g->flags & CP_COMBLK) {
    return false;
  }
  if ((g->flags & CP_PTRBASED) != (sym->flags & CP_PTRBASED)) return false;
  if ((sym->flags & CP_PTRBASED) && g->owner != (sym->link ? sym->link->globalnum : 0)) return false;
  if ((g->attrs & SA_POINTER) != (sym->attrs & SA_POINTER)) return false;
  typedesc t = storedtype(sym->type);
  if (g->type.code != t.code) return false;
  if (t.code == DT_CHAR) {
    if (PGetQCharsize(&g->type) != PGetQCharsize(&t) || g->type.kind != t.kind) return false;
  } else if (t.code == DT_REC || t.code == DT_REC90) {
    if (g->type.glostruct != t.glostruct) return false;
  } else if (g->type.kind != t.kind) {
    return false;
  }
  if (sym->sclass == SC_PAR) return samevalue(sym, b);
  if (dimclass(sym->sclass) && !samedims(sym, b)) return false;
  if (recvar(sym->sclass)) return mergemodmatch(sym, g) && mergeringmatch(sym, g);
  return true;
}

// The record of a data symbol: its number, read into globuf, or 0.
static uint32_t datarecord(const locsym *sym)
{
  uint32_t cursor = 0;
  while (uint32_t r = lookup(storename(sym), globuf, &cursor, 0))
    if (gsym(globuf)->sclass == sym->sclass && samedata(sym, globuf)) return r;
  return 0;
}

// A fresh record for sym in globuf, linked at the last lookup's insertion point.
static uint32_t newrecord(const locsym *sym)
{
  symbufinit(globuf, GLOENTOFF + SYMTREC);
  strcpyn(gsym(globuf)->namebuf, storename(sym), sizeof gsym(globuf)->namebuf);
  linksym(globuf);
  return (uint32_t)glocount + 1;
}

void mergefill(locsym *sym, uint32_t n, bool fresh)
{
  (void)n;
  glosym *g = gsym(globuf);
  uint32_t oldring = g->ring;
  g->sclass = sym->sclass;
  g->type = storedtype(sym->type);
  g->qual = sym->qual == SQ_CONTAINED ? SQ_CONTAINED : sym->qual == SQ_STRUCTFLD ? 0 : sym->qual;
  g->flags = sym->flags & ~CP_LIBBIT;
  g->attrs = sym->attrs;
  g->line = sym->firstline;
  g->endline = sym->lastline;
  g->size = clamp32(sym->size);
  g->hpfbits = sym->hpfbits;
  g->owner = 0;
  if (sym->link && (incommon(sym) || (sym->flags & CP_PTRBASED) || sym->qual == SQ_CONTAINED))
    g->owner = sym->link->globalnum;
  g->offset = recvar(sym->sclass) ? clamp32(sym->offset) : 0;
  g->usage = sym->usage & QB_DUM;
  g->file = -1;
  g->module = routineclass(sym->sclass) ? (sym->attrs & SA_USEASSOC) && sym->origin ? sym->origin->globalnum : 0
                                        : modulenum(sym);
  g->ring = sym->partner && recvar(sym->sclass) ? sym->partner->globalnum : 0;
  if (!fresh && (sym->attrs & SA_SCOPE2)) g->ring = oldring;
  g->nentries = 0;
  if (sym->sclass == SC_PAR) {
    const cvalue *v = (const cvalue *)sym->members.value;
    if (v && sym->type.code == DT_CHAR) {
      g->nentries = (uint32_t)std::max<int32_t>(0, PGetQCharsize(&sym->type));
      entryroom(globuf);
      if (v->text) memcpy(globuf.data() + GLOENTOFF, v->text, gsym(globuf)->nentries);
    } else if (v) {
      g->nentries = sizeof *v;
      entryroom(globuf);
      memcpy(globuf.data() + GLOENTOFF, v, sizeof *v);
    }
  } else if (dimclass(sym->sclass)) {
    g->nentries = (uint32_t)symrank(sym);
    entryroom(globuf);
    glodim *d = dims(globuf);
    for (const dimnode *dn = sym->dims; dn; dn = dn->next, d++) {
      d->lower = clamp32(dn->lower);
      d->upper = clamp32(dn->upper);
      d->flags = dn->flags;
      d->hpfmap = dn->flags2;
    }
  } else if (sym->sclass == SC_COM) {
    g->qual = SQ_NEWCOMMON;
  }
}

// ------------------------------------------------------------------ COMMON blocks

// Sub-pass 1: the block's record (a new one waits for its member list) takes the members' usage.
static void mergeblock(locsym *blk)
{
  uint32_t cursor = 0, n = 0;
  while (uint32_t r = lookup(blk->name, globuf, &cursor, mergelookupflags()))
    if (gsym(globuf)->sclass == SC_COM) {
      n = r;
      break;
    }
  if (!n) {
    n = newrecord(blk);
    mergefill(blk, n, true);
  }
  for (comnode *c = blk->members.common; c; c = c->next)
    if (c->sym) gsym(globuf)->usage |= c->sym->usage;
  blk->globalnum = n;
  writesymh(n, globuf);
}

// How a member of another unit's list differs from the local member: not at all, only in its
// name, only in its bounds, or otherwise; a member that is neither a variable nor a record
// (invalid source) always differs. Members of one name and layout are one member also where their
// records differ (a module's variable against a unit's own).
enum memberdiff { MD_SAME, MD_NAME, MD_BOUNDS, MD_OTHER };

static memberdiff samemember(uint32_t n, const locsym *sym)
{
  if (!readsymb(n, membuf)) return MD_OTHER;
  const glosym *g = gsym(membuf);
  if (!recvar(g->sclass) || !recvar(sym->sclass)) return MD_OTHER;
  if (g->sclass != sym->sclass || g->type.code != sym->type.code) return MD_OTHER;
  if (sym->type.code == DT_CHAR && PGetQCharsize(&g->type) != PGetQCharsize(&sym->type)) return MD_OTHER;
  if ((g->attrs & SA_POINTER) != (sym->attrs & SA_POINTER)) return MD_OTHER;
  if ((int)g->nentries != symrank(sym)) return MD_OTHER;
  if (!(sym->attrs & SA_POINTER)) {
    const glodim *d = dims(membuf);
    for (const dimnode *dn = sym->dims; dn; dn = dn->next, d++)
      if (d->lower != clamp32(dn->lower) || d->upper != clamp32(dn->upper)) return MD_BOUNDS;
  }
  return strncmp(g->namebuf, storename(sym), sizeof g->namebuf) == 0 ? MD_SAME : MD_NAME;
}

// The local member list of blk against the list its record holds (in globuf). With sized, the
// block's other size was reported: members that differ only in their bounds make that size, and
// no second message names them.
void mergek(locsym *blk, bool sized)
{
  glosym *g = gsym(globuf);
  glomember *m = members(globuf);
  uint32_t n = g->nentries, i = 0;
  bool differ = false;
  const locsym *bad = nullptr, *bounds = nullptr;
  comnode *c = blk->members.common;
  for (;;) {
    while (c && (!c->sym || (c->sym->usage & QB_ALI))) c = c->next;
    while (i < n && (m[i].usage & QB_ALI)) i++;
    if (!c || i >= n) break;
    if (m[i].number != c->sym->globalnum) {
      memberdiff how = bad ? MD_OTHER : samemember(m[i].number, c->sym);
      if (how != MD_SAME) differ = true;
      if (!bad && how == MD_OTHER) bad = c->sym;
      if (!bad && !bounds && how == MD_BOUNDS) bounds = c->sym;
    }
    m[i].usage |= c->sym->usage & GLOMEMBERBITS;
    c = c->next, i++;
  }
  if (!differ) return;
  bool boundsonly = !bad && bounds;
  if (boundsonly) bad = bounds;
  blk->usage = bad ? 0x80 : 0x8000000;
  if (bad) gsym(globuf)->usage |= 0x80;
  if (!globalchk || (boundsonly && sized)) return;
  msgargs[0].setstr(blk->name);
  msgargs[1].setstr(recname(gsym(globuf)->owner));
  if (bad) {
    msgargs[2].setstr(bad->name ? bad->name : "???");
    atline(bad->firstline);
    errmsg(122, "sss");
  } else {
    atline(blk->firstline);
    errmsg(121, "ss");
  }
}

static const locxref *firstref(const locsym *s)
{
  for (const locxref *u = s->usehead; u; u = u->next)
    if (u->usage & (QB_SET | QB_REF)) return u;
  return s->usehead;
}

// Sub-pass 4: the first unit's member list is recorded; later units are compared with it.
static void recordblock(locsym *blk)
{
  if (!blk->globalnum || !readsymb(blk->globalnum, globuf)) return;
  glosym *g = gsym(globuf);
  if (g->qual == SQ_NEWCOMMON) {
    uint32_t n = 0;
    for (comnode *c = blk->members.common; c; c = c->next)
      if (c->sym) n++;
    g->nentries = n;
    entryroom(globuf);
    g = gsym(globuf);
    glomember *m = members(globuf);
    for (comnode *c = blk->members.common; c; c = c->next)
      if (c->sym) {
        m->usage = c->sym->usage & GLOMEMBERBITS;
        m->number = c->sym->globalnum;
        m++;
      }
    g->qual = 0;
    g->usage |= blk->usage;
    g->owner = unitnum;
    g->file = curfile;
    g->attrs |= blk->attrs;
    g->size = clamp32(blk->size);
  } else {
    bool sized = g->size != clamp32(blk->size);
    if (globalchk && sized) {
      msgargs[0].setstr(blk->name);
      msgargs[1].setstr(recname(g->owner));
      atline(blk->firstline);
      errmsg(185, "ss");
    }
    mergek(blk, sized);
  }
  putref(blk->globalnum, xrflinenos ? firstref(blk) : nullptr, blk->usage, unitnum);
  writesymh(blk->globalnum, globuf);
}

// ------------------------------------------------------------------ routines

// How a routine symbol may take a candidate of another qualifier.
enum routinetake { RT_SKIP, RT_TAKE, RT_ASIS, RT_REFILL };

static const locsym *hostof(const locsym *s) { return mergehost(s); }

static uint8_t storedqual(const locsym *s)
{
  if (s->qual == SQ_CONTAINED || s->qual == SQ_DUMRTN) return s->qual;
  return s->sclass == SC_PROG || s->sclass == SC_BLKD ? 0 : SQ_EXTERNAL;
}

static bool defined(const glosym *g) { return g->usage & QB_SET; }

// The same definition met again: the record keeps the line and file it was defined at.
static bool samedefinition(const locsym *sym, const glosym *g)
{
  return g->line == sym->firstline && g->file == curfile;
}

// The record takes the procedure a contained definition is: contained in this host, with the
// definition's type when the codes differ.
static void becomecontained(const locsym *sym, const locsym *host)
{
  glosym *g = gsym(globuf);
  g->qual = SQ_CONTAINED;
  g->owner = host->globalnum;
  typedesc t = storedtype(sym->type);
  if (g->type.code != t.code) g->type = t;
}

void mergecontained(glosym *g, const locsym *sym)
{
  const locsym *host = hostof(sym);
  g->sclass = sym->sclass;
  g->line = sym->firstline;
  g->endline = sym->lastline;
  g->usage |= sym->usage;
  g->qual = SQ_CONTAINED;
  g->file = curfile;
  g->owner = host ? host->globalnum : 0;
  typedesc t = storedtype(sym->type);
  if (g->type.code != t.code) g->type = t;
  g->hpfbits = sym->hpfbits;
}

// The cases in which a symbol takes a candidate whose qualifier differs from its own.
static routinetake otherqual(locsym *sym, uint32_t r, const glosym *g, bool defining, int compat)
{
  const locsym *unit = loc_current_unit();
  const locsym *unithost = hostof(unit);
  const locsym *host = hostof(sym);
  uint8_t q = storedqual(sym);
  if (!defining && q == SQ_EXTERNAL && g->qual == SQ_CONTAINED && g->owner) {
    uint32_t o = g->owner;
    bool visible = (unit && o == unit->globalnum) || (unithost && o == unithost->globalnum) || mergeusevisible(o);
    return visible ? RT_TAKE : RT_SKIP;
  }
  if (defining && q == SQ_CONTAINED && host && g->qual == SQ_EXTERNAL) {
    if (sym == unit && host->globalnum == g->owner && (g->attrs & SA_SCOPE3)) return RT_REFILL;
    // Another definition keeps its own record.
    if (defined(g) && !samedefinition(sym, g)) return RT_SKIP;
    becomecontained(sym, host);
    return RT_TAKE;
  }
  const locsym *top = scopes[1].unit;
  if (defining && (sym->attrs & SA_SCOPE3) && top && top->sclass == SC_MODULE && g->qual == SQ_CONTAINED &&
      g->owner && g->owner == top->globalnum)
    return RT_ASIS;
  if (sym == unit && q == SQ_CONTAINED)
    return unithost && g->owner == unithost->globalnum && (g->attrs & SA_SCOPE3) ? RT_REFILL : RT_SKIP;
  if (compat == 2 && defining && sym == unit && q == SQ_CONTAINED && sym->partner && sym->partner->globalnum == r) {
    mergecontained(gsym(globuf), sym);
    return RT_TAKE;
  }
  return RT_SKIP;
}

// Whether the contained current unit is the procedure a record of its host's MODULE PROCEDURE
// name stands for.
static bool modprocrecord(const locsym *sym, uint32_t r, const glosym *g)
{
  const locsym *unit = loc_current_unit();
  const locsym *host = hostof(sym);
  if (sym != unit || !host || !(g->attrs & SA_SCOPE3)) return false;
  return (g->owner && g->owner == host->globalnum) || (sym->partner && sym->partner->globalnum == r);
}

// A plain reference's record among the contained procedures the collection pass recorded: one
// visible from the referencing unit hides an external procedure of the same name.
static uint32_t containedrecord(locsym *sym)
{
  uint32_t cursor = 0;
  while (uint32_t r = lookup(storename(sym), globuf, &cursor, mergelookupflags())) {
    const glosym *g = gsym(globuf);
    if (g->qual != SQ_CONTAINED || !g->owner || (g->usage & QB_DUM)) continue;
    if (g->sclass != sym->sclass && !mergeclasscompat(r, g, sym)) continue;
    if (otherqual(sym, r, g, false, 1) == RT_TAKE) return r;
  }
  return 0;
}

// The record of a module procedure that a reference imported by USE names, read into globuf,
// or 0: the procedure of its module, not another visible module's of the same name.
static uint32_t homerecord(const locsym *sym)
{
  uint32_t home = modulenum(sym), cursor = 0;
  if (!home || !(sym->attrs & SA_USEASSOC)) return 0;
  while (uint32_t r = lookup(storename(sym), globuf, &cursor, mergelookupflags())) {
    const glosym *g = gsym(globuf);
    int body = bodymatch(r, g, sym);
    if (body < 0) continue;
    bool modproc = g->qual == SQ_CONTAINED || (g->attrs & SA_SCOPE3);
    if (body && (g->sclass == sym->sclass || mergeclasscompat(r, g, sym))) return r;
    if (g->owner == home && modproc && (g->sclass == sym->sclass || mergeclasscompat(r, g, sym))) return r;
  }
  return 0;
}

// The record of a routine symbol, read into globuf, or 0; *how tells how it was taken.
static uint32_t routinerecord(locsym *sym, bool defining, routinetake *how)
{
  if (!defining)
    if (uint32_t r = homerecord(sym)) {
      *how = RT_TAKE;
      return r;
    }
  uint32_t cursor = 0;
  uint8_t q = storedqual(sym);
  bool plainref = !defining && q == SQ_EXTERNAL &&
                  !(sym->attrs & (SA_USEASSOC | SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3));
  if (plainref && !(sym->attrs & SA_EXTERNAL)) {
    *how = RT_TAKE;
    if (uint32_t r = containedrecord(sym)) return r;
  }
  while (uint32_t r = lookup(storename(sym), globuf, &cursor, mergelookupflags())) {
    const glosym *g = gsym(globuf);
    // Another module's interface body of the name is another interface.
    if (bodymatch(r, g, sym) < 0) continue;
    int compat = g->sclass == sym->sclass ? 1 : mergeclasscompat(r, g, sym);
    if (!compat) continue;
    *how = RT_TAKE;
    // A main program or BLOCK DATA unit, which nothing calls, is its record whatever qualifier
    // the collection gave it.
    if (sym->sclass != SC_PROG && sym->sclass != SC_BLKD) {
      if (modprocrecord(sym, r, g)) *how = RT_REFILL;
      else if (g->qual != q) *how = otherqual(sym, r, g, defining, compat);
      if (*how == RT_SKIP) continue;
      if (*how == RT_ASIS || *how == RT_REFILL) return r;
      if ((g->usage & QB_DUM) != (sym->usage & QB_DUM)) continue;
      if (plainref && scopecode(g->attrs)) continue;
    }
    if (!defining || !defined(g) || samedefinition(sym, g)) return r;
  }
  return 0;
}

// The record of a MODULE PROCEDURE name becomes its procedure: class, type, qualifier and the
// attributes with the module-procedure mark; the generics listing a function take its type.
static void modprocrefill(locsym *sym, uint32_t n)
{
  glosym *g = gsym(globuf);
  g->sclass = sym->sclass;
  g->type = storedtype(sym->type);
  g->qual = storedqual(sym);
  g->attrs = sym->attrs | SA_SCOPE3;
  const locsym *host = hostof(sym);
  if (host && host->globalnum) g->owner = host->globalnum;
  modprocgenerics(sym, n);
}

// A record made by the calls of earlier units becomes the definition of the outermost unit that
// defines the routine; the usage gathered so far stays.
static void refillcalled(locsym *sym, locsym *unit, uint32_t n)
{
  glosym *g = gsym(globuf);
  bool routine = sym->sclass == SC_FUNC || sym->sclass == SC_SUB;
  bool external = g->sclass == SC_EXT || (g->qual == SQ_EXTERNAL && g->sclass != sym->sclass);
  if (sym != unit || scopelevel != 1 || !routine || defined(g) || !external) return;
  uint64_t usage = g->usage;
  uint32_t attrs = g->attrs;
  mergefill(sym, n, false);
  gsym(globuf)->usage |= usage;
  gsym(globuf)->attrs |= attrs;
}

static void mergeroutine(locsym *sym, locsym *unit, int subpass)
{
  if (sym->qual == SQ_INTRINSIC || sym->qual == SQ_STATFUN || !sym->name) return;
  bool defining = sym->usage & QB_SET;
  if (sym->sclass == SC_FUNC && IsQStructsym(&sym->type) && PGetQStructsym(&sym->type) &&
      !PGetQStructsym(&sym->type)->globalnum)
    mergestruct(PGetQStructsym(&sym->type));
  routinetake how = RT_TAKE;
  uint32_t n = routinerecord(sym, defining, &how);
  if (!n) {
    // With a collection pass every routine it kept has its record; without one the routine is
    // first met here and gets no argument entries.
    if (globalchk || libmode) return;
    n = newrecord(sym);
    mergefill(sym, n, true);
    if (defining) setbodymodule(n, sym);
  }
  if (how == RT_REFILL) modprocrefill(sym, n);
  else if (defining) refillcalled(sym, unit, n);
  glosym *g = gsym(globuf);
  if (defining && how != RT_ASIS && (!globalchk || !defined(g) || how == RT_REFILL)) {
    g->line = sym->firstline;
    g->endline = sym->lastline;
    g->file = curfile;
    // Names are matched on 8 characters there: the definition's full name stands.
    if (mergelookupflags()) strcpyn(g->namebuf, storename(sym), sizeof g->namebuf);
  }
  if (!defined(g) || defining) g->attrs |= sym->attrs;
  sym->globalnum = n;
  if (sym == unit) unitnum = n;
  if (subpass == 2) {
    xrefcalls(n, sym, unitnum);
    if ((sym->usage & QB_CALLED) && sym->qual != SQ_CONTAINED && !scopecode(sym->attrs))
      ownercalled(g->owner, sym->usehead);
  }
  gsym(globuf)->usage |= sym->usage;
  writesymh(n, globuf);
  int c = sym->sclass;
  if (subpass == 2 && (c == SC_FUNC || c == SC_SUB || c == SC_MODULE)) addcalls(n, sym);
}

// ------------------------------------------------------------------ data entities

static bool skipsym(const locsym *s, int subpass)
{
  if (scopelevel == 1 && recvar(s->sclass) && s->usage == QB_DECL && (s->attrs == SA_PUBLIC || s->attrs == SA_PRIVATE))
    return true;
  if ((s->flags & CP_PTRBASED) && !s->link) return true;
  // A procedure an interface body of this unit imports by USE and never uses.
  bool routine = s->sclass == SC_FUNC || s->sclass == SC_SUB;
  // A procedure pointer names no procedure of the program.
  if (isprocptr(s)) return true;
  if (routine && s->qual == SQ_EXTERNAL && (s->attrs & SA_USEASSOC) && (s->attrs & SA_INTFBODY) &&
      !(s->usage & (QB_SET | QB_CALLED)) && s->owner && (s->owner->attrs & SA_SCOPE2))
    return true;
  // Local data feeds only the cross-reference: while nothing reads it, its records change no output.
  bool locals = (mergescope & 2) && xrefwanted();
  if (subpass == 2 && !locals && localdataclass(s->sclass) && !incommon(s) && !frommodule(s) &&
      !(s->attrs & SA_PUBLIC)) {
    bool ptrcommon = (s->flags & CP_PTRBASED) && s->link && incommon(s->link);
    if (!ptrcommon) return true;
  }
  return false;
}

static void mergedata(locsym *sym, int subpass)
{
  if ((sym->sclass == SC_REC || sym->sclass == SC_REC90 || sym->sclass == SC_PAR90REC ||
       sym->type.code == DT_REC90) && IsQStructsym(&sym->type)) {
    locsym *def = PGetQStructsym(&sym->type);
    if (def && !def->globalnum) mergestruct(def);
  }
  if ((sym->flags & CP_PTRBASED) && sym->link && !sym->link->globalnum) mergedata(sym->link, subpass);
  uint32_t n = datarecord(sym);
  if (!n) {
    n = newrecord(sym);
    mergefill(sym, n, true);
  }
  sym->globalnum = n;
  if (subpass == 2) xrefuses(n, sym, unitnum);
  writesymh(n, globuf);
}

void merge2(locsym *sym, int subpass, uint32_t unit)
{
  (void)unit;
  if (skipsym(sym, subpass)) return;
  locsym *top = loc_current_unit();
  if (routineclass(sym->sclass)) mergeroutine(sym, top, subpass);
  else mergedata(sym, subpass);
}

// ------------------------------------------------------------------ EQUIVALENCE rings

static uint32_t ringof(uint32_t n)
{
  unsigned char hdr[SYMTREC];
  return readsymhdr(n, hdr) ? ((const glosym *)hdr)->ring : 0;
}

void MergeEquivBitmap(locsym *a)
{
  locsym *b = a->partner;
  if (!a->globalnum || !b || !b->globalnum) return;
  if (incommon(a) && !(a->usage & QB_EQV)) return;
  if (!readsymh(a->globalnum, globuf)) interr("MergeEquivBitmap");
  if (!gsym(globuf)->ring) {
    gsym(globuf)->ring = b->globalnum;
    writesymh(a->globalnum, globuf);
    return;
  }
  // Every member of both rings, each once, then one ring through all of them.
  std::vector<uint32_t> ring;
  std::unordered_set<uint32_t> seen;
  auto walk = [&](uint32_t start) {
    for (uint32_t n = start; n && seen.insert(n).second; n = ringof(n)) ring.push_back(n);
  };
  walk(a->globalnum);
  walk(b->globalnum);
  for (size_t k = 0; k < ring.size(); k++) {
    if (!readsymh(ring[k], globuf)) interr("MergeEquivBitmap");
    gsym(globuf)->ring = k + 1 < ring.size() ? ring[k + 1] : ring[0];
    writesymh(ring[k], globuf);
  }
}

// ------------------------------------------------------------------ host and module references

void mergehostrefs()
{
  locsym *unit = loc_current_unit();
  if (scopelevel < 2 || !unit || !unit->globalnum) return;
  const locsym *top = scopes[1].unit;
  uint32_t hostmod = top && top->sclass == SC_MODULE ? top->globalnum : 0;
  uint32_t hostnum = hostmod ? hostmod : top ? top->globalnum : 0;
  for (pxrefnode *head : pxrefhead)
    for (pxrefnode *p = head; p; p = p->next) {
      locsym *s = p->sym;
      if (!s || !p->use || !s->name || (s->link == unit && s->qual != SQ_STRUCTFLD)) continue;
      if (s->qual == SQ_STRUCTFLD || s->sclass == SC_COM) continue;
      bool fresh = !s->globalnum;
      if (fresh) {
        if (routineclass(s->sclass)) mergeroutine(s, unit, 0);
        else mergedata(s, 0);
      }
      uint32_t n = s->globalnum;
      if (!n || !readsymh(n, globuf)) continue;
      glosym *g = gsym(globuf);
      if (!routineclass(s->sclass)) {
        // Only the module's own data are module variables: a host procedure's dummies and locals,
        // first merged here, are not.
        if (fresh && !g->module && s->owner == top) g->module = hostmod;
        uint32_t refunit = g->module ? g->module : unitnum;
        if (fresh) {
          for (const locxref *u = s->usehead; u && u != p->use; u = u->next) {
            g->usage |= u->usage;
            if (xrflinenos && !(noeqv && u->assoc)) putref(n, u, u->usage, hostnum);
          }
        }
        emituses(n, p->use, refunit);
      } else if ((s->usage & QB_CALLED) && routineclass(g->sclass)) {
        // Calls before this unit's first use are the host's; a new record takes them too.
        for (const locxref *u = fresh ? s->usehead : p->use; u; u = u->next) {
          if (u == p->use) fresh = false;
          if (!(u->usage & QB_CALLED)) continue;
          uint32_t caller = fresh ? hostnum : unitnum;
          putlink(n, u, XL_CALLEDBY, caller);
          putlink(caller, u, XL_CALLS, n);
        }
        if (g->qual != SQ_CONTAINED && !scopecode(g->attrs)) ownercalled(g->owner, p->use);
        g->usage |= s->usage;
        if (g->sclass == SC_EXT && (s->sclass == SC_FUNC || s->sclass == SC_SUB)) {
          g->sclass = s->sclass;
          if (s->sclass == SC_FUNC && s->type.code != DT_REC90 && s->type.code != DT_REC) {
            g->type = storedtype(s->type);
            g->hpfbits = s->hpfbits;
          }
        }
      }
      writesymh(n, globuf);
    }
}

// ------------------------------------------------------------------ the unit

static bool structdef(int c) { return c == SC_STRUCT || c == SC_STRUCT90; }

// An interface body merged at its own END, before the unit holding it had a number: the record
// names that unit now.
static void bodyowner(const locsym *s, const locsym *unit)
{
  if (scopecode(s->attrs) != 2 || !unit || s->link != unit || !unit->globalnum) return;
  if (!readsymh(s->globalnum, sidebuf) || gsym(sidebuf)->owner) return;
  gsym(sidebuf)->owner = unit->globalnum;
  writesymh(s->globalnum, sidebuf);
}

static void subpass2(locsym *head)
{
  const locsym *unit = loc_current_unit();
  for (locsym *s = head; s; s = s->levelnext) {
    if (s->qual == SQ_STRUCTFLD || !s->name) continue;
    if (s->sclass == SC_UNK) s->sclass = s->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
    if (structdef(s->sclass)) {
      if (!s->globalnum) mergestruct(s);
      xrefcomps(s->globalnum, s, unitnum);
      continue;
    }
    if (paramclass(s->sclass) && !(mergescope & 4) && !(s->usage & QB_REF)) continue;
    if (s->sclass == SC_COM || s->globalnum) continue;
    merge2(s, 2, unitnum);
    if (s->globalnum && routineclass(s->sclass)) bodyowner(s, unit);
  }
  for (symnode *c = calleehead; c; c = c->next)
    if (c->sym && !c->sym->globalnum && c->sym->name) merge2(c->sym, 2, unitnum);
}

static void unitlinks(const locsym *unit)
{
  int c = unit->sclass;
  if (c != SC_FUNC && c != SC_SUB && c != SC_PROG && c != SC_MODULE && c != SC_INTERFACE) return;
  std::stable_sort(calls.begin(), calls.end(), [](const unitcall &a, const unitcall &b) {
    if (a.incidx != b.incidx) return a.incidx > b.incidx;
    return a.line != b.line ? a.line < b.line : a.col < b.col;
  });
  std::vector<uint32_t> from = {unitnum};
  int ne = nenames < 0 ? 0 : std::min(nenames, MAXENAMES);
  for (int i = 0; i < ne; i++)
    if (ENAMES[i] && ENAMES[i]->globalnum) from.push_back(ENAMES[i]->globalnum);
  for (uint32_t f : from)
    for (const unitcall &k : calls) {
      subprogxref r{};
      r.incidx = (uint32_t)k.incidx;
      r.line = k.line;
      r.col = k.col;
      r.code = XL_CALLS;
      r.other = k.callee;
      if (xrefwanted()) putxref(f, XK_LINK, &r);
    }
}

void mergepass2()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  locsym *head = scopes[scopelevel].symhead;
  if (!head) return;
  locsym *unit = loc_current_unit();
  unitnum = 1;
  calls.clear();
  if (unit && routineclass(unit->sclass)) {
    if (!unit->globalnum) mergeroutine(unit, unit, 0);
    if (unit->globalnum) unitnum = unit->globalnum;
    if (unit->sclass == SC_MODULE && unit->copy && unit->globalnum) unit->copy->globalnum = unit->globalnum;
  }
  for (locsym *s = head; s; s = s->levelnext)
    if (s->sclass == SC_COM && s->name) mergeblock(s);
  // The unit's own symbol was merged above: its calls and definition links come with the rest.
  if (unit && unit->globalnum && readsymh(unit->globalnum, globuf)) {
    xrefcalls(unit->globalnum, unit, unitnum);
    writesymh(unit->globalnum, globuf);
    // A routine calling itself links to itself.
    int c = unit->sclass;
    if (c == SC_FUNC || c == SC_SUB) addcalls(unit->globalnum, unit);
  }
  subpass2(head);
  for (locsym *s = head; s; s = s->levelnext)
    if (recvar(s->sclass) && s->partner && s->partner->globalnum) MergeEquivBitmap(s);
  for (locsym *s = head; s; s = s->levelnext)
    if (s->sclass == SC_COM && s->name) recordblock(s);
  mergehostrefs();
  if (unit) unitlinks(unit);
  calls.clear();
}
