// Merging units into the global store in the collection pass: the procedures, programs, modules
// and interfaces of a unit with their dummy arguments, the derived types they use, the passes of
// dummy arguments in calls for the argument-usage propagation and the specifics of generic
// interfaces; and the type conversions between the store and the local tables.
#include "global.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <algorithm>
#include <cstring>
#include <vector>

symbuf globuf;

static symbuf hostbuf; // the records the merge reads beside globuf

// The record numbers a dummy-argument use record gets in the unkarg file, by its running number
// (0 dropped); the numbers of the run's records, so that a chain reaching into an earlier unit of
// the same host keeps its links.
static std::vector<uint32_t> unkpos;

int unkargfp;
uint32_t nunkarg;

// The binding labels of the procedure records by record number. The fixed part of a record is a
// file format without room for them, so they stay beside the store for the run (a library's
// procedures have none).
static std::vector<uint64_t> bindlabels;

static void setbindlabel(uint32_t n, uint64_t label)
{
  if (!label && n >= bindlabels.size()) return;
  if (n >= bindlabels.size()) bindlabels.resize((size_t)n + 1, 0);
  bindlabels[n] = label;
}

uint64_t bindlabelof(uint32_t n) { return n < bindlabels.size() ? bindlabels[n] : 0; }

static bool procclass(int c)
{
  return c == SC_FUNC || c == SC_SUB || c == SC_PROG || c == SC_BLKD || c == SC_MODULE || c == SC_INTERFACE;
}

static bool structclass(int c) { return c == SC_STRUCT || c == SC_STRUCT90; }

int mergelookupflags() { return dialect & DIA_OS32 ? LU_NAME8 : 0; }

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// A type as the store holds it: a local structure by its global number.
typedesc storedtype(const typedesc &t)
{
  typedesc out = t;
  if (t.tag == 'q') PSetQGlostruct(&out, t.structsym ? t.structsym->globalnum : 0);
  return out;
}

// The unit a contained procedure is contained in. An ENTRY point of a module procedure is
// contained where its procedure is: its link is the procedure, whose own link is the host.
const locsym *mergehost(const locsym *sym)
{
  if (!sym || sym->qual != SQ_CONTAINED) return nullptr;
  if ((sym->flags & CP_ENTRY) && sym->link && sym->link != sym && sym->link->qual == SQ_CONTAINED) return sym->link->link;
  return sym->link;
}

static const locsym *hostof(const locsym *sym) { return mergehost(sym); }

// The dummy list of a procedure; a name that became its result variable keeps it aside.
static argnode *dummies(locsym *sym)
{
  if (sym->qual == SQ_FUNCVAR) return hiddenargs(sym);
  return sym->sclass == SC_FUNC || sym->sclass == SC_SUB ? sym->members.args : nullptr;
}

// Room for the entries that the record's count asks for, zero-filled.
void entryroom(symbuf &b)
{
  int64_t len = glodatalen(gsym(b)) + SYMTREC;
  if ((int64_t)b.size() < len) b.resize((size_t)len);
  memset(b.data() + GLOENTOFF, 0, (size_t)(len - GLOENTOFF));
}

// ------------------------------------------------------------------ new records

// Starts a record for sym in b with number glocount + 1, under name (the symbol's own when none
// is given, which must be the last lookup's), linked at that lookup's insertion point unless sym
// is a component.
static uint32_t newentry(locsym *sym, symbuf &b, const char *name = nullptr)
{
  symbufinit(b, GLOENTOFF + SYMTREC);
  glosym *g = gsym(b);
  if (!name) name = sym->name ? sym->name : "";
  strcpyn(g->namebuf, name, sizeof g->namebuf);
  g->sclass = sym->sclass;
  g->type = storedtype(sym->type);
  g->size = clamp32(sym->size);
  g->line = sym->firstline;
  g->endline = sym->lastline;
  g->file = -1;
  g->hpfbits = sym->hpfbits;
  uint32_t n = (uint32_t)glocount + 1;
  if (sym->qual != SQ_STRUCTFLD) linksym(b);
  sym->globalnum = n;
  return n;
}

uint32_t glo_create_new_entry(locsym *sym)
{
  if (!sym) interr("glo_create_new_entry");
  return newentry(sym, globuf);
}

uint32_t glo_add_field(locsym *comp)
{
  if (!comp) interr("glo_add_field1");
  if (comp->qual != SQ_STRUCTFLD) interr("glo_add_field2");
  static symbuf field;
  uint32_t n = newentry(comp, field);
  glosym *g = gsym(field);
  g->qual = comp->qual;
  g->flags = comp->flags;
  g->usage = comp->usage;
  g->attrs = comp->attrs;
  if (glentsize(comp->sclass) == (int)sizeof(glodim)) {
    g->nentries = (uint32_t)symrank(comp);
    entryroom(field);
    glodim *d = (glodim *)(field.data() + GLOENTOFF);
    for (const dimnode *dn = comp->dims; dn; dn = dn->next, d++) {
      d->lower = clamp32(dn->lower);
      d->upper = clamp32(dn->upper);
      d->flags = dn->flags;
      d->hpfmap = dn->flags2;
    }
  }
  writesymh(n, field);
  return n;
}

// ------------------------------------------------------------------ structures

static int ncomponents(const locsym *def)
{
  int n = 0;
  for (const symnode *c = def->members.list; c; c = c->next) n++;
  return n;
}

static locsym *compstruct(const locsym *comp)
{
  return IsQStructsym(&comp->type) ? PGetQStructsym(&comp->type) : nullptr;
}

// A nested structure still without number is one that holds, through others, the structure
// being merged: the stored component matches it by name, and its number follows once it has one.
static bool samenested(const glosym *cg, const locsym *nested, uint32_t self, const locsym *def)
{
  if (nested == def) return cg->type.glostruct == self;
  if (nested->globalnum) return cg->type.glostruct == nested->globalnum;
  unsigned char hdr[SYMTREC];
  const char *name = cg->type.glostruct ? readsymhdr(cg->type.glostruct, hdr) : nullptr;
  return name && nested->name && strcmp(name, nested->name) == 0;
}

// Stored STRUCTURE or TYPE record r against a local definition whose nested structures have
// their numbers or are on the way to them: same component count, type codes, sizes and nested
// structures (the definition itself standing for r).
static int samelayout(symbuf &b, uint32_t r, const locsym *def)
{
  glosym *g = gsym(b);
  if ((int)g->nentries != ncomponents(def)) return 0;
  const uint32_t *nums = gnums(b);
  unsigned char hdr[SYMTREC];
  int i = 0;
  for (const symnode *c = def->members.list; c; c = c->next, i++) {
    if (!readsymhdr(nums[i], hdr)) return 0;
    const glosym *cg = (const glosym *)hdr;
    const locsym *cs = c->sym;
    if (cg->type.code != cs->type.code || cg->size != clamp32(cs->size)) return 0;
    if (const locsym *nested = compstruct(cs)) {
      if (cg->type.tag != 'r') interr("merst");
      if (!samenested(cg, nested, r, def)) return 0;
    }
  }
  return 1;
}

// A component record written before the structure of its type had a number.
struct latefield {
  uint32_t field;
  locsym *nested;
};

// One structure whose nested structures have their numbers, or are on the way to them (late).
static void mergeone(locsym *def, std::vector<latefield> &late)
{
  static symbuf sb;
  uint32_t cursor = 0;
  // A type imported under a local name (USE ... => ...) is the module's type: it is stored and
  // found by its name there.
  const char *name = storename(def);
  while (uint32_t r = lookup(name, sb, &cursor, mergelookupflags())) {
    if (!structclass(gsym(sb)->sclass) || !samelayout(sb, r, def)) continue;
    def->globalnum = r;
    const uint32_t *nums = gnums(sb);
    int i = 0;
    for (symnode *c = def->members.list; c; c = c->next, i++)
      if (!c->sym->globalnum) c->sym->globalnum = nums[i];
    return;
  }
  uint32_t n = newentry(def, sb, name);
  writesymh(n, sb);
  gsym(sb)->nentries = (uint32_t)ncomponents(def);
  entryroom(sb);
  int i = 0;
  for (symnode *c = def->members.list; c; c = c->next, i++) {
    uint32_t cn = c->sym->globalnum;
    if (!cn) {
      cn = glo_add_field(c->sym);
      locsym *nested = compstruct(c->sym);
      if (nested && nested != def && !nested->globalnum) late.push_back({cn, nested});
    }
    gnums(sb)[i] = cn;
  }
  writesymh(n, sb);
}

// The component records written late get the numbers their structures took since.
static void fixlate(const std::vector<latefield> &late)
{
  static symbuf fb;
  for (const latefield &l : late) {
    if (!l.nested->globalnum || !readsymh(l.field, fb)) continue;
    gsym(fb)->type.glostruct = l.nested->globalnum;
    writesymh(l.field, fb);
  }
}

void mergestruct(locsym *def)
{
  if (!def || def->globalnum) {
    if (def) sysmsg("F-INTERR", "internal error in routine mergestruct()");
    return;
  }
  // Depth first over the nested structures without number, on a stack of our own: a structure
  // is merged once every structure it holds has its number.
  std::vector<locsym *> stack{def}, open;
  std::vector<latefield> late;
  while (!stack.empty()) {
    locsym *s = stack.back();
    if (s->globalnum) {
      stack.pop_back();
      continue;
    }
    bool pushed = false;
    if (std::find(open.begin(), open.end(), s) == open.end()) {
      open.push_back(s);
      for (const symnode *c = s->members.list; c; c = c->next) {
        locsym *nested = compstruct(c->sym);
        if (nested && nested != s && !nested->globalnum &&
            std::find(open.begin(), open.end(), nested) == open.end()) {
          stack.push_back(nested);
          pushed = true;
        }
      }
    }
    if (pushed) continue;
    stack.pop_back();
    mergeone(s, late);
    if (const locsym *p = parenttype(s)) setglotypeparent(s->globalnum, p->globalnum);
  }
  fixlate(late);
}

// ------------------------------------------------------------------ procedures

// The interface bodies met on the way to a definition's record, for their rings.
struct intfnote {
  uint32_t number;
  bool ring; // its ring was empty: it names this definition
  intfnote *next;
};

// The structures of the result and of every derived-type dummy get their numbers before a
// record number is taken.
static void mergetypes(locsym *sym)
{
  if (IsQStructsym(&sym->type) && PGetQStructsym(&sym->type) && !PGetQStructsym(&sym->type)->globalnum)
    mergestruct(PGetQStructsym(&sym->type));
  for (argnode *a = dummies(sym); a; a = a->next) {
    locsym *d = a->sym;
    if (d && IsQStructsym(&d->type) && PGetQStructsym(&d->type) && !PGetQStructsym(&d->type)->globalnum)
      mergestruct(PGetQStructsym(&d->type));
  }
}

static int dummyclass(locsym *d)
{
  switch (d->sclass) {
  case SC_UNK: return GA_SCALAR;
  case SC_PAR: case SC_VAR: case SC_REC: case SC_REC90: case SC_PARARR: case SC_PAR90REC:
    return d->dims ? GA_ARRAY : GA_SCALAR;
  case SC_FUNC: case SC_SUB: case SC_EXT: case SC_INTERFACE: return GA_PROC;
  default: return -1;
  }
}

// One argument entry; a dummy of a class no dummy can have (invalid source) is class 0 untyped.
static void fillarg(gloarg *e, locsym *d, uint32_t firstuse, bool intfbody)
{
  e->firstuse = firstuse;
  if (!d) {
    e->argclass = GA_ALTRET;
    return;
  }
  strcpyn(e->name, d->name ? d->name : "", sizeof e->name);
  int cls = dummyclass(d);
  if (cls < 0 || d->sclass == SC_UNK) return;
  e->argclass = (uint8_t)cls;
  e->type = storedtype(d->type);
  e->usage = d->usage & GLOARGBITS;
  // An interface body says nothing of what the routine does with its dummies: indeterminate
  // until a definition's usage replaces it.
  if (intfbody) e->usage = (e->usage & ~GLOPROPBITS) | QB_INDET;
  // A dummy passed by value reads its actual at the call and never hands anything back to it.
  if (d->workflags & WF_VALUE) {
    e->usage = (e->usage & ~(QB_SET | QB_INDET | QB_RBS)) | QB_REF;
    e->firstuse = 0;
  }
  e->size = clamp32(d->size);
  e->attrs = (uint8_t)(d->attrs & GLOARGATTRS);
  if (d->flags & CP_TYPIMP) e->attrs |= GA_TYPIMP;
  int nd = 0;
  for (const dimnode *dn = d->dims; dn; dn = dn->next) {
    if (nd < MAXARGDIMS) e->hpfdims[nd] = dn->flags2;
    nd++;
  }
  e->ndims = (uint8_t)(nd < MAXARGDIMS ? nd : MAXARGDIMS);
  if (d->type.code == DT_UNK && (d->sclass == SC_PAR || d->sclass == SC_VAR || d->sclass == SC_FUNC))
    implicittype(d, 0);
}

// A fresh fixed part for the record in globuf, with the argument entries when recorded.
static void refill(locsym *sym, bool withargs)
{
  glosym *g = gsym(globuf);
  g->sclass = sym->sclass;
  g->type = storedtype(sym->type);
  g->qual = sym->qual == SQ_CONTAINED ? SQ_CONTAINED : SQ_EXTERNAL;
  g->attrs = g->nentries = g->nxref = 0;
  g->flags = 0;
  g->usage = 0;
  g->owner = g->module = g->ring = 0;
  g->treenode = nullptr;
  g->file = -1;
  g->line = sym->firstline;
  g->endline = sym->lastline;
  g->hpfbits = sym->hpfbits;
  if (!withargs) return;
  const locsym *host = hostof(sym);
  // The unit holding an interface body; the module declaring a generic, whose record a name
  // imported from it finds.
  if (!host && scopecode(sym->attrs) == 2) host = sym->link;
  if (!host && scopecode(sym->attrs) == 1 && sym->link && sym->link->sclass == SC_MODULE) host = sym->link;
  g->owner = host ? host->globalnum : 0;
  g->flags = sym->flags & (CP_ENTRY | (scopecode(sym->attrs) == 2 ? CP_SEPARATE : 0));
  uint32_t n = 0;
  for (argnode *a = dummies(sym); a; a = a->next) n++;
  g->nentries = n;
  entryroom(globuf);
  gloarg *e = gargs(globuf);
  bool intfbody = scopecode(sym->attrs) == 2;
  for (argnode *a = dummies(sym); a; a = a->next, e++) fillarg(e, a->sym, a->firstuse, intfbody);
}

// The argument usage of a definition flows into an interface body's record, in place of the
// indeterminate usage the body was recorded with.
static void orargs(symbuf &to, symbuf &from)
{
  uint32_t n = gsym(to)->nentries < gsym(from)->nentries ? gsym(to)->nentries : gsym(from)->nentries;
  for (uint32_t i = 0; i < n; i++) {
    gargs(to)[i].usage = (gargs(to)[i].usage & ~GLOPROPBITS) | gargs(from)[i].usage;
    if (hpflevel)
      for (int k = 0; k < MAXARGDIMS; k++)
        if (!gargs(to)[i].hpfdims[k]) gargs(to)[i].hpfdims[k] = gargs(from)[i].hpfdims[k];
  }
}

bool mergeusevisible(uint32_t owner)
{
  unsigned char hdr[SYMTREC];
  if (!readsymhdr(owner, hdr) || ((glosym *)hdr)->sclass != SC_MODULE) return false;
  locsym *m = loc_find(((glosym *)hdr)->namebuf, (int)strnlen(((glosym *)hdr)->namebuf, MAXNAME), LK_HOST, 0);
  // The USE statement itself enters the module's name in the unit, marked called.
  return m && m->sclass == SC_MODULE && ((m->attrs & SA_USEASSOC) || (m->usage & QB_CALLED));
}

// QB_CALLED made equal on an interface body's record (a) and its definition's (b); both written.
static void samecalled(uint32_t na, symbuf &a, uint32_t nb, symbuf &b)
{
  uint64_t called = (gsym(a)->usage | gsym(b)->usage) & QB_CALLED;
  bool gains = called && !(gsym(b)->usage & QB_CALLED);
  gsym(a)->usage |= called;
  gsym(b)->usage |= called;
  writesymh(na, a);
  if (gains) writesymh(nb, b);
}

// The external definition an interface body declares, merged before it: its argument usage
// flows into the body's record (number n, in globuf), which names it when its ring is empty.
static void takedefinition(const locsym *sym, uint32_t n)
{
  uint32_t cursor = 0;
  while (uint32_t r = lookup(storename(sym), hostbuf, &cursor, mergelookupflags())) {
    const glosym *d = gsym(hostbuf);
    if (r == n || !(d->usage & QB_SET) || (d->attrs & SA_SCOPE2) || d->owner || d->qual != SQ_EXTERNAL ||
        d->sclass != gsym(globuf)->sclass || bindlabelof(r) != sym->bindlabel)
      continue;
    orargs(globuf, hostbuf);
    if (!gsym(globuf)->ring) gsym(globuf)->ring = r;
    samecalled(n, globuf, r, hostbuf);
    return;
  }
}

static void genericstake(const locsym *twin, int cls, const typedesc *type, bool locals);

bool modprocgenerics(const locsym *sym, uint32_t r)
{
  const locsym *twin = sym->partner;
  if (sym->sclass != SC_FUNC || !twin || !(twin->attrs & SA_SCOPE3) || twin->globalnum != r) return false;
  typedesc t = storedtype(sym->type);
  genericstake(twin, SC_FUNC, &t, false);
  return true;
}

static bool defclass(int c)
{
  return c == SC_COM || c == SC_FUNC || c == SC_SUB || c == SC_PROG || c == SC_MODULE || c == SC_INTERFACE ||
         c == SC_BLKD;
}

// The module record a USE-associated procedure comes from, 0 for any other.
static uint32_t homemodule(const locsym *sym)
{
  const locsym *m = sym->origin;
  return (sym->attrs & SA_USEASSOC) && m && m->sclass == SC_MODULE ? m->globalnum : 0;
}

// The definition of a procedure imported by USE among those its module holds (its module
// procedures and interface bodies), read into buf: another visible module's procedure of the
// same name is another procedure.
static uint32_t homedefinition(const locsym *sym, uint32_t home, symbuf &buf)
{
  uint32_t cursor = 0;
  while (uint32_t r = lookup(storename(sym), buf, &cursor, LU_BIGSYM | mergelookupflags())) {
    const glosym *g = gsym(buf);
    int body = bodymatch(r, g, sym);
    if (body < 0 || (g->owner != home && !body) || !(g->usage & QB_SET) || !defclass(g->sclass)) continue;
    if ((g->attrs & SA_SCOPE1) && (!(sym->attrs & SA_SCOPE1) || !g->nentries)) continue;
    if (g->qual == SQ_INTRINSIC || g->qual == SQ_STATFUN || g->qual == SQ_DUMRTN) continue;
    return r;
  }
  return 0;
}

static bool ownerhere(uint32_t owner);

// A reference in a module of a name no USE gave, which a procedure defined further on in the
// module may answer: another module's procedure of the name (private there, or left out by an
// ONLY list or a rename) is never that one.
static bool othermoduleproc(const locsym *sym, const glosym *g)
{
  const locsym *top = loc_level1_unit();
  if (!top || top->sclass != SC_MODULE || (sym->attrs & SA_USEASSOC) || scopecode(sym->attrs)) return false;
  return (g->qual == SQ_CONTAINED || (g->attrs & SA_SCOPE3)) && g->owner && !ownerhere(g->owner);
}

// The record a symbol merges into (0: a new one); interface bodies met are noted.

static uint32_t candidate(locsym *sym, bool defining, intfnote **notes)
{
  const locsym *host = hostof(sym);
  uint32_t hostnum = host ? host->globalnum : 0;
  bool contained = sym->qual == SQ_CONTAINED;
  int sc = scopecode(sym->attrs);
  bool external = sym->qual == SQ_EXTERNAL || sym->qual == SQ_UNK;
  uint32_t genhome = sym->link && sym->link->sclass == SC_MODULE ? sym->link->globalnum : 0;
  if (!defining && !libmode)
    if (uint32_t home = homemodule(sym))
      if (uint32_t r = homedefinition(sym, home, globuf)) return r;
  uint32_t cursor = 0;
  while (uint32_t r = lookup(storename(sym), globuf, &cursor, mergelookupflags())) {
    glosym *g = gsym(globuf);
    // A derived type's record keeps its layout: a generic or a procedure named like the type
    // stands beside it.
    if (structclass(g->sclass)) continue;
    // So does another module's procedure that a generic is named like (and may list).
    if (sc == 1 && !(g->attrs & SA_SCOPE1) && (g->qual == SQ_CONTAINED || (g->attrs & SA_SCOPE3)) && g->owner != genhome)
      continue;
    if (!defining && othermoduleproc(sym, g)) continue;
    // Another module's interface body of the name is another interface.
    if (bodymatch(r, g, sym) < 0) continue;
    bool gdef = g->usage & QB_SET;
    if (!defining || !gdef || libmode) return r;
    // The record its MODULE PROCEDURE name got at the module's CONTAINS: the definition fills it.
    if (contained && (g->attrs & SA_SCOPE3) && sym->partner && sym->partner->globalnum == r) {
      modprocgenerics(sym, r);
      return r;
    }
    if (!contained && !sc) {
      if (external && !host && (g->attrs & SA_SCOPE2) && bindlabelof(r) == sym->bindlabel) {
        intfnote *nt = (intfnote *)qcalloc(localpool, sizeof(intfnote));
        nt->number = r;
        nt->ring = !g->ring;
        nt->next = *notes;
        *notes = nt;
      }
      continue;
    }
    if (host) {
      if (g->owner != hostnum) continue;
    }
    if (sc == 2 && !(g->attrs & SA_SCOPE2)) continue;
    if ((g->attrs & SA_SCOPE2) && sc != 2 && sym == loc_current_unit()) continue;
    if ((g->attrs & SA_SCOPE2) && (sym->attrs & SA_USEASSOC) && !mergeusevisible(g->owner)) continue;
    if ((g->attrs & SA_SCOPE3) && modprocgenerics(sym, r)) return r;
    if (contained && g->qual == SQ_CONTAINED) continue;
    return r;
  }
  return 0;
}

void merarg(locsym *sym)
{
  if (!sym || sym->qual == SQ_STRUCTFLD) return;
  if (sym->sclass == SC_UNK) sym->sclass = sym->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
  if (structclass(sym->sclass) && !sym->globalnum) mergestruct(sym);
  if (!procclass(sym->sclass) || sym->qual == SQ_INTRINSIC || sym->qual == SQ_STATFUN || !sym->name) return;
  // A procedure pointer names no procedure of the program; its association defines none.
  if (isprocptr(sym)) return;
  bool defining = sym->usage & QB_SET;
  int c = sym->sclass;
  bool withargs = defining && (c == SC_FUNC || c == SC_SUB || c == SC_MODULE || c == SC_INTERFACE) &&
                  !(sym->usage & QB_BADUSE);
  if (libmode && !withargs) return;
  mergetypes(sym);
  intfnote *notes = nullptr;
  uint32_t n = candidate(sym, defining, &notes);
  bool fresh = n == 0;
  if (fresh) {
    symbufinit(globuf, GLOENTOFF + SYMTREC);
    strcpyn(gsym(globuf)->namebuf, storename(sym), sizeof gsym(globuf)->namebuf);
    linksym(globuf);
    n = (uint32_t)glocount + 1;
  } else if (mergelookupflags()) {
    strcpyn(gsym(globuf)->namebuf, storename(sym), sizeof gsym(globuf)->namebuf);
  }
  if (fresh || defining) refill(sym, withargs);
  glosym *g = gsym(globuf);
  if (defining) {
    g->line = sym->firstline;
    g->endline = sym->lastline;
    g->file = curfile;
    setbindlabel(n, sym->bindlabel);
    setbodymodule(n, sym);
  }
  g->usage |= sym->usage;
  sym->globalnum = n;
  if (!(g->usage & QB_SET) || defining || fresh) g->attrs |= sym->attrs;
  writesymh(n, globuf);
  if (defining && c == SC_FUNC) setresultrank(n, symrank(sym));
  if (!defining || (c != SC_FUNC && c != SC_SUB)) return;
  // A definition without host hands its argument usage to the interface bodies met and names
  // itself in their rings; a called interface body makes the definition called, and back.
  if (!hostof(sym))
    for (intfnote *nt = notes; nt; nt = nt->next) {
      if (!readsymb(nt->number, hostbuf)) continue;
      orargs(hostbuf, globuf);
      if (nt->ring) gsym(hostbuf)->ring = n;
      samecalled(nt->number, hostbuf, n, globuf);
    }
  if (sym->qual != SQ_CONTAINED && scopecode(sym->attrs) == 2) takedefinition(sym, n);
}

// ------------------------------------------------------------------ the unit

static uint32_t unkposof(uint32_t number) { return number < unkpos.size() ? unkpos[number] : 0; }

// The first record of a chain that went to the file, from the record of that number on.
static uint32_t firstkept(const dumuse *u)
{
  for (; u; u = u->nextsame)
    if (uint32_t p = unkposof(u->number)) return p;
  return 0;
}

static void putunkarg(const dumuse *u)
{
  uint32_t pos = unkposof(u->number);
  if (!pos) return;
  unkarg rec{};
  rec.callee = u->callee->globalnum;
  rec.argpos = u->argpos;
  rec.next = firstkept(u->nextsame);
  rec.usage = u->usage;
  binwrt(unkargfp, (int64_t)pos - 1, &rec);
}

// The chains of one procedure's dummies: every record rewritten with its links, and the first
// numbers of its argument entries translated to file positions.
static void fixchains(locsym *proc)
{
  if (!proc || !(proc->usage & QB_SET) || !proc->globalnum || !readsymb(proc->globalnum, hostbuf)) return;
  glosym *g = gsym(hostbuf);
  if (g->sclass != SC_FUNC && g->sclass != SC_SUB) return;
  uint32_t i = 0;
  bool changed = false;
  for (argnode *a = dummies(proc); a && i < g->nentries; a = a->next, i++) {
    if (!a->uses || (a->sym && (a->sym->workflags & WF_VALUE))) continue;
    for (const dumuse *u = a->uses; u; u = u->nextsame) putunkarg(u);
    gargs(hostbuf)[i].firstuse = firstkept(a->uses);
    changed = true;
  }
  if (changed) writesymh(proc->globalnum, hostbuf);
}

static void chainsof(locsym *unit, locsym *const *entries, int n)
{
  fixchains(unit);
  for (int i = 0; i < n; i++) fixchains(entries[i]);
}

// The unit's passes of its dummies in calls go to the unkarg file, numbered by their place there;
// a pass whose callee gets no global number (library mode, a statement function) is dropped.
static void mergeunkargs(locsym *unit)
{
  if (!dumusehead) return;
  if (!unkargfp) unkargfp = binopen(nullptr, (int)sizeof(unkarg), IO_UPDATE, nullptr);
  if (unkpos.size() <= (size_t)ndumuse) unkpos.resize((size_t)ndumuse + 1, 0);
  for (dumuse *u = dumusehead; u; u = u->nextunit) {
    locsym *callee = u->callee;
    if (callee && !callee->globalnum && scopelevel > 1 && callee->owner != unit) merarg(callee);
    if (u->number < unkpos.size()) unkpos[u->number] = callee && callee->globalnum ? ++nunkarg : 0;
  }
  for (dumuse *u = dumusehead; u; u = u->nextunit) putunkarg(u);
  int n = nenames < 0 ? 0 : nenames > MAXENAMES ? MAXENAMES : nenames;
  chainsof(unit, ENAMES, n);
  if (scopelevel > 1) {
    const scoping_level &parent = scopes[scopelevel - 1];
    chainsof(parent.unit, parent.entries, parent.entries ? (int)parent.nentries : 0);
  }
}

// Host and module names this contained unit uses that have no record yet.
static void mergehostsyms(locsym *unit)
{
  if (scopelevel < 2 || !unit->globalnum) return;
  for (pxrefnode *head : pxrefhead)
    for (pxrefnode *p = head; p; p = p->next) {
      locsym *s = p->sym;
      if (p->use && s && s->owner != unit && s->link != unit && !s->globalnum) merarg(s);
    }
}

// A defined generic records its specifics as class-9 entries, once.
static void mergegenerics()
{
  for (genintf *gi = scopes[scopelevel].genhead; gi; gi = gi->next) {
    locsym *gs = gi->gensym;
    if (!gs || !gs->globalnum || !(gs->attrs & SA_SCOPE1) || gs->members.args || !(gs->usage & QB_SET))
      continue;
    if (!readsymb(gs->globalnum, hostbuf)) continue;
    glosym *g = gsym(hostbuf);
    if ((g->sclass != SC_FUNC && g->sclass != SC_SUB) || !(g->usage & QB_SET) || !(g->attrs & SA_SCOPE1) ||
        g->nentries)
      continue;
    uint32_t n = 0;
    for (specnode *sp = gi->spechead; sp; sp = sp->next)
      if (sp->globalnum || (sp->sym && sp->sym->globalnum)) n++;
    if (!n) continue;
    g->nentries = n;
    entryroom(hostbuf);
    gloarg *e = gargs(hostbuf);
    for (specnode *sp = gi->spechead; sp; sp = sp->next) {
      uint32_t num = sp->globalnum ? sp->globalnum : sp->sym ? sp->sym->globalnum : 0;
      if (!num) continue;
      e->firstuse = num;
      e->argclass = GA_SPECIFIC;
      if (sp->sym) e->type = storedtype(sp->sym->type);
      e++;
    }
    writesymh(gs->globalnum, hostbuf);
  }
}

void merge1()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  if (qmsanemode) checkmem("merge1");
  for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) merarg(s);
  // The unit's private callee records (the procedures its type-bound references call) take
  // their records too, so that the dummies passed to them keep their usage.
  for (symnode *c = calleehead; c; c = c->next)
    if (c->sym && !c->sym->globalnum && c->sym->name) merarg(c->sym);
  locsym *unit = loc_current_unit();
  if (!unit) return;
  if (unit->sclass == SC_MODULE && unit->copy && unit->globalnum) unit->copy->globalnum = unit->globalnum;
  mergeunkargs(unit);
  mergehostsyms(unit);
  mergegenerics();
}

// ------------------------------------------------------------------ services of the analysis

// The generics listing a module procedure's twin take the procedure's class, and its type when
// one is given; their local symbols too when asked.
static void genericstake(const locsym *twin, int cls, const typedesc *type, bool locals)
{
  for (gennode *gn = twin->ext ? twin->ext->unit.genhead : nullptr; gn; gn = gn->next) {
    locsym *gs = gn->gen ? gn->gen->gensym : nullptr;
    if (!gs || !(gs->attrs & SA_SCOPE1)) continue;
    if (locals) gs->sclass = (uint8_t)cls;
    if (gs->globalnum && readsymb(gs->globalnum, hostbuf)) {
      gsym(hostbuf)->sclass = (uint8_t)cls;
      if (type) gsym(hostbuf)->type = *type;
      writesymh(gs->globalnum, hostbuf);
    }
  }
}

void storedprocclass(locsym *sym)
{
  if (!reportpass || !globalchk || glocount <= 0 || !sym || !sym->name) return;
  uint32_t scope = sym->attrs & (SA_SCOPE1 | SA_SCOPE3);
  if (!scope) return;
  static symbuf buf;
  uint32_t cursor = 0;
  while (lookup(storename(sym), buf, &cursor, mergelookupflags())) {
    const glosym *g = gsym(buf);
    if (!(g->attrs & scope) || !(g->usage & QB_SET)) continue;
    if (g->sclass == SC_SUB) {
      sym->sclass = SC_SUB;
      return;
    }
    // A function whose type cannot be given here stays a subroutine rather than be typed implicitly.
    typedesc t;
    if (g->sclass != SC_FUNC || !glotypelocal(&g->type, &t)) continue;
    sym->sclass = SC_FUNC;
    sym->type = t;
    return;
  }
}

void fixentrytwin(const locsym *entry, locsym *twin)
{
  if (!entry || !twin || twin->sclass == entry->sclass) return;
  if (twin->sclass != SC_UNK && twin->sclass != SC_SUB && twin->sclass != SC_FUNC) return;
  if ((twin->attrs & SA_SCOPE3) && twin->globalnum && readsymb(twin->globalnum, hostbuf)) {
    gsym(hostbuf)->sclass = entry->sclass;
    writesymh(twin->globalnum, hostbuf);
  }
  twin->sclass = entry->sclass;
  genericstake(twin, entry->sclass, nullptr, true);
}

void fixmodproc(locsym *proc)
{
  locsym *twin = proc ? proc->partner : nullptr;
  if (!twin || proc->qual != SQ_CONTAINED || !(twin->attrs & SA_SCOPE3) || !twin->globalnum) return;
  if (twin->sclass == proc->sclass) return;
  if (readsymb(twin->globalnum, hostbuf)) {
    gsym(hostbuf)->sclass = proc->sclass;
    writesymh(twin->globalnum, hostbuf);
  }
  twin->sclass = proc->sclass;
  genericstake(twin, proc->sclass, nullptr, true);
}

int glotypelocal(const typedesc *gt, typedesc *lt)
{
  if (!gt || !lt || gt->code == DT_UNK) return 0;
  typedesc out;
  out.code = gt->code;
  out.kind = gt->kind;
  out.poly = gt->poly;
  if (gt->tag == 'r') {
    unsigned char hdr[SYMTREC];
    const char *name = readsymhdr(gt->glostruct, hdr);
    if (!name) return 0;
    int space = ((glosym *)hdr)->sclass == SC_STRUCT ? SC_STRUCT : SC_STRUCT90;
    locsym *def = loc_find(name, (int)strnlen(name, MAXNAME), LK_HOST, namespaceof(space));
    if (!def) return 0;
    PSetQStructsym(&out, def);
  } else if (gt->tag == 'p') {
    PSetQCharsize(&out, gt->charsize);
  }
  *lt = out;
  return 1;
}

// ------------------------------------------------------------------ types of an input file

typememo *typememos;

static uint32_t memoof(uint32_t in)
{
  for (typememo *m = typememos; m; m = m->next)
    if (m->in == in) return m->global;
  return 0;
}

static void memoise(uint32_t in, uint32_t global, qlist *pool)
{
  typememo *m = (typememo *)qcalloc(pool, sizeof(typememo));
  m->in = in;
  m->global = global;
  m->next = typememos;
  typememos = m;
}

static bool structtype(const typedesc &t) { return (t.code == DT_REC || t.code == DT_REC90) && t.tag == 'r'; }

// A record of the input copied into the store unlinked (file -1, no usage, lines, module or ring),
// its number; structure types are remapped by the caller.
static uint32_t copystored(symbuf &in, uint8_t qual)
{
  static symbuf out;
  glosym *src = gsym(in);
  int64_t len = glodatalen(src);
  symbufinit(out, len + SYMTREC);
  memcpy(out.data(), in.data(), (size_t)len);
  glosym *g = gsym(out);
  g->chainnext = 0;
  g->qual = qual;
  g->attrs = 0;
  g->usage = 0;
  g->line = g->endline = 0;
  g->module = g->ring = g->owner = 0;
  g->nxref = g->xrefoff = 0;
  g->file = -1;
  uint32_t n = (uint32_t)glocount + 1;
  writesymh(n, out);
  return n;
}

// The store's number for structure type t of the input: memoised, or a new record queued.
static uint32_t maptype(uint32_t t, int fp, qlist *pool, std::vector<uint32_t> &todo, symbuf &work)
{
  if (uint32_t m = memoof(t)) return m;
  qdbreadsym(fp, t, work);
  uint32_t n = copystored(work, 0);
  memoise(t, n, pool);
  todo.push_back(t);
  return n;
}

// One imported type: its components become component records of the store.
static void importcomponents(uint32_t t, int fp, qlist *pool, std::vector<uint32_t> &todo)
{
  static symbuf rec, comp, work;
  uint32_t n = memoof(t);
  readsymb(n, rec);
  glosym *g = gsym(rec);
  if (!structclass(g->sclass)) return;
  std::vector<uint32_t> in(gnums(rec), gnums(rec) + g->nentries);
  for (uint32_t i = 0; i < in.size(); i++) {
    qdbreadsym(fp, in[i], comp);
    typedesc ct = gsym(comp)->type;
    if (structtype(ct)) PSetQGlostruct(&gsym(comp)->type, maptype(ct.glostruct, fp, pool, todo, work));
    in[i] = copystored(comp, SQ_STRUCTFLD);
  }
  readsymb(n, rec);
  for (uint32_t i = 0; i < in.size(); i++) gnums(rec)[i] = in[i];
  writesymh(n, rec);
}

uint32_t mergestoredtype(uint32_t n, int fp, int64_t base, qlist *pool)
{
  if (uint32_t m = memoof(n)) return m;
  qdbrecbase = base;
  static symbuf work;
  // The type is memoised before its components, so that a type holding itself is imported once.
  std::vector<uint32_t> todo, made;
  maptype(n, fp, pool, todo, work);
  while (!todo.empty()) {
    uint32_t t = todo.back();
    todo.pop_back();
    made.push_back(t);
    importcomponents(t, fp, pool, todo);
  }
  // Each imported type that the store already holds under its name answers with that record;
  // the others join their hash chains.
  for (uint32_t t : made) {
    typememo *m = typememos;
    while (m && m->in != t) m = m->next;
    uint32_t mine = m->global;
    unsigned char hdr[SYMTREC];
    const char *name = readsymhdr(mine, hdr);
    uint32_t cursor = 0, same = 0;
    while (uint32_t r = lookup(name, work, &cursor, LU_BIGSYM))
      if (!same && structclass(gsym(work)->sclass) && samestruct_GG(r, mine) > 0) same = r;
    if (same) m->global = same;
    else linkstored(mine);
  }
  return memoof(n);
}

// ------------------------------------------------------------------ external references

// The reporting pass merges a host (a program, a subroutine or function, a module procedure) only
// at its CONTAINS, so while its own statements are analysed it has no record number yet: the owner
// record collected for it in the first pass is known by its name, class, file and first line.
static bool unmergedhost(uint32_t owner, const locsym *unit)
{
  unsigned char hdr[SYMTREC];
  if (!unit || unit->globalnum || !unit->name || !owner || !readsymhdr(owner, hdr)) return false;
  const glosym *h = (const glosym *)hdr;
  // While its body is read a function's name is its result variable.
  int cls = unit->sclass == SC_VAR ? int(SC_FUNC) : int(unit->sclass);
  return h->sclass == cls && h->file == curfile && h->line == unit->firstline &&
         strcmp(h->namebuf, unit->name) == 0;
}

// The owner is this unit, its host or the outermost unit.
static bool ownerhere(uint32_t owner)
{
  locsym *unit = loc_current_unit();
  const locsym *host = unit ? hostof(unit) : nullptr;
  locsym *top = loc_level1_unit();
  if ((unit && owner == unit->globalnum) || (host && owner == host->globalnum) || (top && owner == top->globalnum))
    return true;
  return unmergedhost(owner, unit);
}

// A contained or module procedure counts where it is visible: its owner is this unit, its host,
// the outermost unit, or a module used here that gave the name (a name of the unit's own that no
// module table gave is not a module's private procedure, nor one that ONLY left out).
static bool ownervisible(uint32_t owner, const locsym *sym)
{
  return ownerhere(owner) || (mergeusevisible(owner) && (sym->attrs & SA_USEASSOC));
}

// The store's definition of a referenced name, read into buf; its number or 0.
static uint32_t definition(locsym *sym, symbuf &buf)
{
  if (uint32_t home = homemodule(sym))
    if (uint32_t r = homedefinition(sym, home, buf)) return r;
  uint32_t cursor = 0, other = 0, proc = 0, genrec = 0;
  bool intfbody = sym->attrs & SA_SCOPE2, generic = sym->attrs & SA_SCOPE1;
  // A body declared here stands for its own record: bodies of that name in other units (of the
  // dummy procedures of other routines, say) declare other procedures.
  bool ownbody = intfbody && !(sym->attrs & SA_USEASSOC) && sym->firstline;
  while (uint32_t r = lookup(storename(sym), buf, &cursor, LU_BIGSYM | mergelookupflags())) {
    glosym *g = gsym(buf);
    if (!(g->usage & QB_SET) || !defclass(g->sclass)) continue;
    if (g->qual == SQ_INTRINSIC || g->qual == SQ_STATFUN || g->qual == SQ_DUMRTN) continue;
    if (intfbody && !(g->attrs & SA_SCOPE2)) continue;
    // A generic interface is seen only where it is declared or used: another unit's generic of
    // the name (an intrinsic's, say) is none of this one's, and one without specifics (an empty
    // block) describes nothing.
    if ((g->attrs & SA_SCOPE1) && (!(sym->attrs & SA_SCOPE1) || !g->nentries)) continue;
    if (ownbody && (g->file != curfile || g->line != sym->firstline)) continue;
    // A generic's record stands before another module's procedure of its name (one it may list),
    // which the store may hold first; a procedure of this unit or its host hides both.
    if ((g->attrs & SA_SCOPE1) && generic && ownervisible(g->owner, sym)) {
      if (!genrec) genrec = r;
      continue;
    }
    bool inner = g->qual == SQ_CONTAINED || (g->attrs & SA_SCOPE3);
    if (inner && !ownervisible(g->owner, sym)) continue;
    // A contained or module procedure seen here hides an external one of the same name.
    if ((inner || intfbody) && (!generic || ownerhere(g->owner))) return r;
    if (inner || intfbody) proc = proc ? proc : r;
    else if (!other) other = r;
  }
  if (genrec || proc) other = genrec ? genrec : proc;
  if (other && !readsymb(other, buf)) return 0;
  return other;
}

bool visibleptrresult(locsym *sym)
{
  static symbuf buf;
  if (!reportpass || !globalchk || !sym->name || !definition(sym, buf)) return false;
  const glosym *g = gsym(buf);
  bool inner = g->qual == SQ_CONTAINED || (g->attrs & SA_SCOPE3);
  return inner && g->sclass == SC_FUNC && (g->attrs & SA_PTRRESULT);
}

int visibleproc(locsym *sym, typedesc *type)
{
  static symbuf buf;
  if (!reportpass || !globalchk || !sym->name) return 0;
  if (!definition(sym, buf)) return 0;
  const glosym *g = gsym(buf);
  if (g->qual != SQ_CONTAINED && !(g->attrs & SA_SCOPE3)) return 0;
  if (g->sclass != SC_SUB && g->sclass != SC_FUNC) return 0;
  *type = typedesc{};
  if (g->sclass == SC_FUNC) glotypelocal(&g->type, type);
  return g->sclass;
}

uint32_t useprocrecord(const locsym *sym)
{
  static symbuf buf;
  uint32_t home = homemodule(sym);
  uint32_t r = home ? homedefinition(sym, home, buf) : 0;
  return r && (gsym(buf)->sclass == SC_FUNC || gsym(buf)->sclass == SC_SUB) ? r : 0;
}

int homeproc(const locsym *sym, typedesc *type)
{
  static symbuf buf;
  uint32_t home = homemodule(sym);
  if (!home || !homedefinition(sym, home, buf)) return 0;
  const glosym *g = gsym(buf);
  if (g->sclass != SC_SUB && g->sclass != SC_FUNC) return 0;
  *type = typedesc{};
  if (g->sclass == SC_FUNC) glotypelocal(&g->type, type);
  return g->sclass;
}

static bool fromvmslib(int file)
{
  return file >= 1 && file <= nfilnam && strcmp(getfname(file), "vmslib.lbt") == 0;
}

// The messages of a reference that the definition does not fit.
static void refmessages(locsym *sym, symbuf &buf)
{
  glosym *g = gsym(buf);
  int def = g->sclass;
  if (sym->sclass == SC_SUB) {
    static const struct { int cls; int msg; } subrefs[] = {
      {SC_COM,  90},
      {SC_PROG, 92},
      {SC_BLKD, 93},
    };
    for (const auto &row : subrefs)
      if (def == row.cls) errmsg(row.msg, "");
    if (def == SC_FUNC) {
      if ((dialect & DIA_DEC) && (g->type.code == DT_CHAR || g->size > 8)) errmsg(91, "");
      else if (!fromvmslib(g->file)) errmsg(140, "");
    }
    return;
  }
  if (sym->sclass != SC_FUNC) return;
  static const struct { int cls; int msg; } funrefs[] = {
    {SC_COM,    94},
    {SC_SUB,    95},
    {SC_PROG,   96},
    {SC_BLKD,   97},
    {SC_MODULE, 662},
  };
  for (const auto &row : funrefs)
    if (def == row.cls) errmsg(row.msg, "");
  if (def != SC_FUNC || (g->attrs & SA_SCOPE1)) return;
  const locsym *res = sym == loc_current_unit() && sym->ext && sym->ext->unit.resultvar ? sym->ext->unit.resultvar : sym;
  if (res->type.code == DT_UNK) return;
  if (g->type.code != res->type.code) {
    msgargs[0].setint(g->type.code);
    msgargs[1].setint(res->type.code);
    errmsg(85, "tt");
  } else if (g->type.code == DT_CHAR && g->type.tag == 'p' && res->type.tag == 'p' &&
             g->type.charsize != res->type.charsize) {
    static typedesc deft, reft;
    deft = g->type;
    reft = res->type;
    msgargs[0].settype(&deft);
    msgargs[1].settype(&reft);
    errmsg(85, "gq");
  }
}

// An intrinsic row available under the run's settings; for a CALL only a subroutine's.
static const intrname *availrow(const char *name, bool call)
{
  for (const intrname *row = intrsearch(name); row; row = intrsearch(name, row))
    if (const intrdesc *form = intrfirst(row))
      if (!call || intrissub(form->cls)) return row;
  return nullptr;
}

int intrkinds(const char *name)
{
  int kinds = 0;
  for (const intrname *row = intrsearch(name); row; row = intrsearch(name, row))
    if (const intrdesc *form = intrfirst(row)) kinds |= intrissub(form->cls) ? INTR_SUB : INTR_FUNC;
  return kinds;
}

// Functions of the intrinsic modules that are intrinsic functions under the module's name: their
// references are checked and folded as that function's, so that a kind they give is a constant.
struct modintrinsic {
  const char *module;
  const char *name;
  const char *intrinsic;
};
static const modintrinsic modintrinsics[] = {
  {"IEEE_ARITHMETIC", "IEEE_SELECTED_REAL_KIND", "SELECTED_REAL_KIND"},
};

static const char *modintrinsicof(const locsym *sym)
{
  const locsym *m = sym->origin;
  if (!m || !m->name || !sym->name || (sym->sclass != SC_FUNC && sym->sclass != SC_EXT)) return nullptr;
  for (const modintrinsic &r : modintrinsics)
    if (!strcmp(m->name, r.module) && !strcmp(sym->name, r.name)) return r.intrinsic;
  return nullptr;
}

const char *intrnameof(const locsym *sym)
{
  const char *alias = sym && sym->qual == SQ_INTRINSIC ? modintrinsicof(sym) : nullptr;
  return alias ? alias : symname(sym);
}

// A reference of a statement function uses what its body uses besides its own dummies: the
// marks and pass-ons the body queued are applied now, at the reference.
static void replaybody(const locsym *sym)
{
  const sfdef *def = sym->members.stmtfn;
  for (const defermark *m = def ? def->body : nullptr; m; m = m->next) {
    if (m->sfdummy) continue;
    if (m->kind == DM_USAGE) markuse(m->sym, m->bits, tokpos);
    else loc_dumarg_use(m->callee, m->sym, m->argpos);
  }
}

// Function references to names that no procedure known yet defines: an internal procedure of the
// referencing unit or of one of its hosts (a module's procedures included) may, and those come
// after the statements that reference them, so the names are typed once the outermost unit ends.
struct laterref {
  locsym *sym;
  const locsym *unit; // the unit whose statements referenced it
  typedesc rule;      // the implicit rule for its name in that unit
  bool shadow;        // a CALL that took the name from a host entity that cannot be called
  bool target;        // the target of a procedure pointer: no procedure of the name is message 40
};
static std::vector<laterref> laterrefs;
static const locsym *laterhost;

static int ruleof(const char *name) { return name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' : 26; }

// A unit whose CONTAINS part, or whose hosts' CONTAINS parts, may still define a procedure.
static bool mayhost(const locsym *top)
{
  if (!top) return false;
  if (top->sclass == SC_MODULE) return scopelevel >= 2;
  return top->sclass == SC_PROG || top->sclass == SC_SUB || top->sclass == SC_FUNC;
}

static bool maybelater(const locsym *sym)
{
  if (!reportpass || globalchk || libmode || scopelevel < 1 || scopelevel > MAXSCOPE) return false;
  if (!mayhost(scopes[1].unit) || sym->owner != loc_current_unit() || sym == sym->owner) return false;
  if (sym->sclass != SC_FUNC && !(sym->sclass == SC_VAR && sym->qual == SQ_UNK)) return false;
  if (sym->attrs & (SA_EXTERNAL | SA_USEASSOC | SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) return false;
  if ((sym->usage & QB_DUM) || sym->qual == SQ_INTRINSIC || sym->qual == SQ_STATFUN) return false;
  // Only under IMPLICIT NONE, where a name no procedure of the program unit defines is a fault anyway.
  int index = ruleof(sym->name);
  implicitrule(index);
  return implicit_rules[index].code == DT_UNK;
}

static void deferlater(locsym *sym, bool shadow)
{
  if (sym->workflags & WF_LATERPROC) return;
  if (laterhost != scopes[1].unit) laterrefs.clear();
  laterhost = scopes[1].unit;
  sym->workflags |= WF_LATERPROC;
  int index = ruleof(sym->name);
  implicitrule(index);
  laterrefs.push_back({sym, loc_current_unit(), implicit_rules[index], shadow, false});
}

bool shadowwaits()
{
  return reportpass && !globalchk && !libmode && scopelevel >= 2 && scopelevel <= MAXSCOPE && mayhost(scopes[1].unit);
}

void defershadow(locsym *sym) { deferlater(sym, true); }

bool ownprocnamed(const char *name)
{
  static symbuf buf;
  const locsym *unit = loc_current_unit();
  if (!reportpass || !globalchk || !unit) return false;
  uint32_t cursor = 0;
  while (lookup(name, buf, &cursor, LU_BIGSYM | mergelookupflags())) {
    const glosym *g = gsym(buf);
    if (g->qual != SQ_CONTAINED || !(g->usage & QB_SET) || (g->sclass != SC_SUB && g->sclass != SC_FUNC)) continue;
    if ((unit->globalnum && g->owner == unit->globalnum) || unmergedhost(g->owner, unit)) return true;
  }
  return false;
}

bool deferproc(locsym *sym)
{
  if (!maybelater(sym)) return false;
  deferlater(sym, false);
  return true;
}

void latertarget(const locsym *sym)
{
  for (auto r = laterrefs.rbegin(); r != laterrefs.rend(); ++r)
    if (r->sym == sym) {
      r->target = true;
      return;
    }
}

static const locsym *containedproc(const locsym *host, const char *name)
{
  for (const symnode *n = host && host->ext ? host->ext->unit.conthead : nullptr; n; n = n->next)
    if (n->sym && n->sym->name && !strcmp(n->sym->name, name)) return n->sym;
  return nullptr;
}

// The procedure a name referenced in a unit stands for: the unit's own internal procedure, else
// one of its host's, outwards.
static const locsym *laterproc(const locsym *unit, const char *name)
{
  for (int depth = 0; unit && depth <= MAXSCOPE; unit = hostof(unit), depth++)
    if (const locsym *p = containedproc(unit, name)) return p;
  return nullptr;
}

// The first use of a name, where its report points.
static int useat(const locsym *s)
{
  const locxref *e = s->usehead;
  if (!e) return LOC_NONE;
  msgline = msgxline = (int)e->line;
  msgxcol = e->col > 0 ? e->col - 1 : -1;
  msgfile = e->incpath ? e->incpath : curfile > 0 ? getfnameWithDir(curfile) : "";
  return LOC_CARET;
}

void laterprocs()
{
  const locsym *host = scopelevel == 1 ? scopes[1].unit : nullptr;
  if (!host) return;
  if (host != laterhost) {
    laterrefs.clear();
    return;
  }
  for (const laterref &r : laterrefs) {
    locsym *s = r.sym;
    s->workflags &= ~WF_LATERPROC;
    const locsym *proc = laterproc(r.unit, s->name);
    // A name passed as an argument is the procedure; a function reference takes its type.
    if (proc && proc->sclass == SC_SUB && s->sclass == SC_VAR) {
      s->sclass = SC_SUB;
      continue;
    }
    if (proc && proc->sclass == SC_FUNC && (proc->type.code != DT_UNK || (proc->attrs & SA_PTRRESULT))) {
      s->sclass = SC_FUNC;
      s->type = proc->type;
      s->attrs |= proc->attrs & SA_PTRRESULT;
      continue;
    }
    if (r.shadow) {
      // No internal procedure of the name: the CALL named the host's entity after all.
      if (!proc) {
        msgloc(useat(s));
        errmsg(22, "");
      }
      continue;
    }
    // Typed, and reported, under the rules of the unit that referenced it.
    int index = ruleof(s->name);
    typedesc saved = implicit_rules[index];
    implicit_rules[index] = r.rule;
    implicittype(s, useat(s));
    implicit_rules[index] = saved;
    if (r.target && !proc) {
      msgloc(useat(s));
      errmsg(40, "");
    }
    // The record the reference got at its unit's merge takes the type too.
    if (s->globalnum && readsymb(s->globalnum, hostbuf) && gsym(hostbuf)->type.code == DT_UNK) {
      gsym(hostbuf)->type = storedtype(s->type);
      writesymh(s->globalnum, hostbuf);
    }
  }
  laterrefs.clear();
  laterhost = nullptr;
}

void laterforget()
{
  laterrefs.clear();
  laterhost = nullptr;
}

// A reference to an external function keeps the type its own unit gives it, so that a definition
// of another type is reported; only where IMPLICIT NONE leaves it none (and it is reported) does it
// take the definition's.
static void externaltype(locsym *sym, const glosym *g)
{
  if (g->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) return;
  implicittype(sym, 0);
  if (!(sym->flags & CP_TYPIMP)) glotypelocal(&g->type, &sym->type);
}

int merdts(locsym *sym, symbuf &buf, uint32_t *out)
{
  *out = 0;
  if (!sym || !sym->name) return 0;
  if (sym->qual == SQ_STATFUN) replaybody(sym);
  // Such a function is the intrinsic, not the interface body its module declares it by.
  if (const char *alias = modintrinsicof(sym)) {
    if (sym->qual == SQ_INTRINSIC || availrow(alias, false)) {
      sym->qual = SQ_INTRINSIC;
      return 0;
    }
  }
  const intrname *row = nullptr;
  typedesc remembered;
  bool hasremembered = false;
  if (sym->qual == SQ_UNK) {
    if (sym->usage & QB_DUM) {
      sym->qual = SQ_DUMRTN;
    } else if (sym->sclass == SC_MODULE) {
      sym->qual = SQ_EXTERNAL;
    } else if (!sym->origin) {
      // A procedure imported from a module is never the intrinsic of its name.
      // A CALL never references an intrinsic function: the name is the program's.
      row = availrow(sym->name, sym->sclass == SC_SUB);
      if (row) remembered = sym->type, hasremembered = true;
      sym->qual = SQ_EXTERNAL;
    } else {
      sym->qual = SQ_EXTERNAL;
    }
  }
  bool found = false;
  // A procedure pointer, or a dummy procedure declared with an interface, is checked against
  // that interface; a procedure pointer without one against nothing, and so is one whose
  // interface body uses IMPORT, whose dummies do not have the host's types.
  locsym *iface = procintf(sym);
  bool imported = iface && iface->name && implisthas(iface->name);
  if (reportpass && globalchk && !imported && (iface || (sym->qual != SQ_DUMRTN && !isprocptr(sym)))) {
    uint32_t n = definition(iface ? iface : sym, buf);
    if (!n && !iface && (n = findlbt(sym)) != 0 && !readsymb(n, buf)) n = 0;
    if (n) {
      found = true;
      *out = n;
      glosym *g = gsym(buf);
      if (g->sclass == SC_FUNC && g->qual == SQ_CONTAINED) glotypelocal(&g->type, &sym->type);
      else if (g->sclass == SC_FUNC && sym->sclass == SC_FUNC && sym->type.code == DT_UNK) externaltype(sym, g);
      refmessages(sym, buf);
    }
  }
  if (!found && row) {
    if (!hasremembered) interr("merdts");
    sym->qual = SQ_INTRINSIC;
    sym->type = remembered;
  }
  if (sym->type.code == DT_UNK && (sym->sclass == SC_FUNC || sym->sclass == SC_VAR || sym->sclass == SC_EXT)) {
    if (!modprocwaits(sym) && (found || !deferproc(sym))) implicittype(sym, 0);
  }
  return found ? 1 : 0;
}

// ------------------------------------------------------------------ default kinds and intrinsics

// Before a unit has built its default types the generic codes keep their family's usual sizes.
static int usualcode(int kw)
{
  switch (kw) {
  case TK_LOGICAL: return DT_L4;
  case TK_INTEGER: return DT_I4;
  case TK_REAL: return DT_R4;
  case TK_COMPLEX: return DT_C8;
  default: return DT_R8;
  }
}

int dfltcode(int code)
{
  int kw;
  switch (code & 0xFF) {
  case DT_LOG: kw = TK_LOGICAL; break;
  case DT_INT: kw = TK_INTEGER; break;
  case DT_REAL: kw = TK_REAL; break;
  case DT_DBLE: kw = TK_DOUBLE; break;
  case DT_CPX: kw = TK_COMPLEX; break;
  default: return code & 0xFF;
  }
  return default_types[kw] ? default_types[kw] : usualcode(kw);
}

// Each name's first row by hash: every function reference and call asks for its name's rows, and
// bisecting the table cost nine string comparisons a time. The rows of one name stand together.
constexpr int INTRSLOTS = 2048; // open addressing, at least twice the table's names
static_assert(INTRSLOTS >= 2 * NINTRNAMES && (INTRSLOTS & (INTRSLOTS - 1)) == 0);
static int16_t intrslots[INTRSLOTS]; // a name's first row + 1; 0 free
static bool intrindexed;

static uint32_t intrhash(const char *name)
{
  uint32_t h = 2166136261u; // FNV-1a
  for (; *name; name++) h = (h ^ (unsigned char)*name) * 16777619u;
  return h & (INTRSLOTS - 1);
}

static void indexintr()
{
  for (const intrname *r = intrtable; r < intrtable_end; r++) {
    if (r > intrtable && strcmp(r[-1].name, r->name) == 0) continue;
    uint32_t s = intrhash(r->name);
    while (intrslots[s]) s = (s + 1) & (INTRSLOTS - 1);
    intrslots[s] = (int16_t)(r - intrtable + 1);
  }
  intrindexed = true;
}

const intrname *intrsearch(const char *name, const intrname *row)
{
  if (row) return row + 1 < intrtable_end && strcmp(row[1].name, name) == 0 ? row + 1 : nullptr;
  if (!intrindexed) indexintr();
  for (uint32_t s = intrhash(name); intrslots[s]; s = (s + 1) & (INTRSLOTS - 1)) {
    const intrname *r = intrtable + intrslots[s] - 1;
    if (strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}
