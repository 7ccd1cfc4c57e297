// The module table: at the end of a MODULE its public entities are deep-copied, with their types,
// members, dimensions, storage partners, operators and generic interfaces, into records of the pool
// "module" that outlive the unit; USE imports them back into the current unit's table. Both copies
// run from explicit work lists, so no nesting of types, rings or blocks deepens the C++ stack.
#include "symbols.h"

#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

modentry *modhead;
modentry *modtail;
// The stored modules by name: a USE finds its module at once however many the run has stored.
static std::map<std::string, modentry *, std::less<>> modbyname;

static locsym *tblhead;             // every record in creation order, through levelnext
static locsym *tbltail;
// The name chains, one per name hash and owning module: a module's lookups never walk the
// copies the modules that use it hold of the same names. The array doubles with the table. The
// hash covers the whole name: names alike in their first 8 characters do not share a chain.
constexpr size_t TBLFIRST = NBUCKETS; // chains of an empty table
constexpr size_t TBLLOAD = 2;         // records a chain holds on average before the array doubles
static std::vector<locsym *> tblbuckets(TBLFIRST);
static size_t tblcount;

// Module records whose copy link points into "local", cleared before the unit's pool goes.
struct linknode {
  locsym *rec;
  linknode *next;
};
static linknode *linkhead;
static linknode *linkfree; // spent nodes, taken again before the pool is asked

// Symbols whose record was made but whose references are not copied yet.
static std::vector<locsym *> storework;
struct importitem {
  locsym *m;
  locsym *l;
};
static std::vector<importitem> importwork;

// The dummies of the interface bodies with the MODULE prefix, by the body's stored record: a
// MODULE PROCEDURE body in a submodule takes them from here.
static std::unordered_map<const locsym *, sepsig> sepsigs;

void modtbl_reset()
{
  modhead = modtail = nullptr;
  modbyname.clear();
  tblhead = tbltail = nullptr;
  tblbuckets.assign(TBLFIRST, nullptr);
  tblcount = 0;
  linkhead = linkfree = nullptr;
  storework.clear();
  importwork.clear();
  sepsigs.clear();
}

static bool iscomponent(const locsym *s) { return s->qual == SQ_STRUCTFLD; }

static bool isstructdef(const locsym *s) { return s->sclass == SC_STRUCT || s->sclass == SC_STRUCT90; }

static bool isstructtype(const typedesc *t) { return t->code == DT_REC || t->code == DT_REC90; }

static bool objclass(int c)
{
  return c == SC_VAR || c == SC_REC || c == SC_REC90 || c == SC_PROCESSORS || c == SC_TEMPLATE;
}

static int spaceof(const locsym *s) { return iscomponent(s) ? NS_COMPONENT : namespaceof(s->sclass); }

static locsym *newrecord(const char *name, int len, int space, modentry *entry)
{
  locsym *r = (locsym *)qcalloc(modulepool, sizeof(locsym));
  r->name = (char *)qmalloc(modulepool, (size_t)len + 1);
  memcpy(r->name, name, (size_t)len);
  r->name[len] = 0;
  r->type = typedesc{};
  if (space == NS_COMPONENT) r->qual = SQ_STRUCTFLD;
  r->firstline = stmtline > 0 ? (uint32_t)stmtline : 0;
  r->owner = entry && entry->modsym ? entry->modsym : r;
  return r;
}

static locsym *&chainof(int hash, const locsym *owner)
{
  uint64_t k = (uint64_t)(uintptr_t)owner * 0x9E3779B97F4A7C15u + (uint64_t)hash * 0xC2B2AE3D27D4EB4Fu;
  return tblbuckets[(size_t)(k ^ k >> 29) & (tblbuckets.size() - 1)];
}

// Links r into its chain: in name order, and under one name and owner in name-space order.
static void chainrecord(locsym *r)
{
  int len = (int)strlen(r->name), space = namespaceof(r->sclass);
  locsym **at = &chainof(loc_levelhash(r->name, len), r->owner);
  while (*at) {
    int c = loc_namecmp(r->name, len, (*at)->name);
    if (c < 0 || (c == 0 && (*at)->owner == r->owner && namespaceof((*at)->sclass) > space)) break;
    at = &(*at)->chainnext;
  }
  r->chainnext = *at;
  *at = r;
}

static void growchains()
{
  tblbuckets.assign(tblbuckets.size() * 2, nullptr);
  for (locsym *r = tblhead; r; r = r->levelnext) chainrecord(r);
}

static locsym *appendrecord(const char *name, int len, int space, modentry *entry)
{
  locsym *r = newrecord(name, len, space, entry);
  if (tbltail) tbltail->levelnext = r;
  else tblhead = r;
  tbltail = r;
  tblcount++;
  return r;
}

locsym *l2L100(const char *name, int len, int flags, int space, modentry *entry)
{
  if (!name || len <= 0) return nullptr;
  if (len > MAXNAME) len = MAXNAME;
  if (space == NS_COMPONENT) return newrecord(name, len, space, entry);
  if ((flags & LK_INSERT) && tblcount >= TBLLOAD * tblbuckets.size()) growchains();
  int hash = loc_levelhash(name, len);
  const locsym *mod = entry ? entry->modsym : nullptr;
  if (!mod) { // nothing to find: a fresh record owns itself
    if (!(flags & LK_INSERT)) return nullptr;
    locsym *r = appendrecord(name, len, space, entry);
    chainrecord(r);
    return r;
  }
  bool paren = stmtpos >= 0 && stmtpos < stmtlen && stmtbuf[stmtpos] == '(';
  locsym **prev = &chainof(hash, mod), *pos = nullptr;
  for (locsym *n = *prev; n; prev = &n->chainnext, n = n->chainnext) {
    int c = loc_namecmp(name, len, n->name);
    if (c > 0) continue;
    if (c < 0) {
      pos = n;
      break;
    }
    if (n->owner != mod) continue;
    int s = namespaceof(n->sclass);
    if (s == space) {
      if (!(flags & LK_NOLENCHK) && len >= 7) chknamelen(toklen);
      return n;
    }
    if (space == 0 && s == SC_STRUCT90 && (paren || (flags & L2_ANYTYPE))) return n;
    if (s > space) {
      pos = n;
      break;
    }
  }
  if (!(flags & LK_INSERT)) return nullptr;
  locsym *r = appendrecord(name, len, space, entry);
  r->chainnext = pos;
  *prev = r;
  return r;
}

modentry *modtbl_find_module(const char *name)
{
  if (!name) return nullptr;
  auto it = modbyname.find(std::string_view(name));
  return it == modbyname.end() ? nullptr : it->second;
}

int modtbl_is_modproc(const locsym *mod, const locsym *sym)
{
  return (sym->sclass == SC_FUNC || sym->sclass == SC_SUB) && sym->qual == SQ_CONTAINED &&
         (sym->usage & QB_SET) && sym->link == mod;
}

uint64_t modtbl_usage_mask(const locsym *s)
{
  uint64_t u = s->usage & ~(QB_RBS | QB_BADUSE | QB_NULL | QB_ALLOC | QB_DEALLOC);
  switch (s->sclass) {
  case SC_VAR: case SC_REC: case SC_REC90: case SC_PROCESSORS: case SC_TEMPLATE:
    return u & ~(QB_SET | QB_REF | QB_INDET);
  case SC_FUNC: case SC_SUB: case SC_PROG: case SC_BLKD: case SC_MODULE: case SC_INTERFACE:
    return u & ~(QB_SET | QB_CALLED);
  default:
    return u;
  }
}

// ======================================================================================
// Copying into the table
// ======================================================================================

static dimnode *copydims(const dimnode *d, qlist *pool, dimnode *head)
{
  dimnode **tail = &head;
  while (*tail) tail = &(*tail)->next;
  for (; d; d = d->next) {
    dimnode *n = (dimnode *)qmalloc(pool, sizeof(dimnode));
    *n = *d;
    n->next = nullptr;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

// A named constant's 16-byte value; a character value brings its text.
static void *copyvalue(const locsym *s, qlist *pool)
{
  if (!s->members.value) return nullptr;
  cvalue *v = (cvalue *)qmalloc(pool, sizeof(cvalue));
  memcpy(v, s->members.value, sizeof(cvalue));
  int code = s->type.code;
  if (code >= 0 && code < NDTINFO && dtinfo[code].vclass == 4 && v->text) {
    int32_t n = PGetQCharsize(&s->type);
    char *t = (char *)qmalloc(pool, n > 0 ? (size_t)n : 1);
    if (n > 0) memcpy(t, v->text, (size_t)n);
    v->text = t;
  }
  return v;
}

// The record of s in the entry, made when missing; its references are copied from the work list.
// A named-constant array's or structure's values for the copy d of s: copied into the module
// pool for a module record, shared by an import (the module pool outlives the unit).
static void keepvalues(locsym *d, const locsym *s, qlist *pool, bool copy)
{
  const constvals *v = constvalsof(s);
  if (!v) return;
  if (!d->ext) d->ext = (symext *)qcalloc(pool, sizeof(symext));
  d->ext->data.values = copy ? copyconstvals(v, pool) : (constvals *)v;
}

static void storehead(locsym *s, locsym *r);

static locsym *storeref(locsym *s, modentry *entry)
{
  if (!s) return nullptr;
  if (s->sclass < 1 || s->sclass > 20) return nullptr;
  if (s->copy) return s->copy;
  locsym *r = l2L100(s->name, (int)strlen(s->name), LK_INSERT | LK_NOLENCHK, spaceof(s), entry);
  if (!r) {
    errmsg(24, "");
    return nullptr;
  }
  s->copy = r;
  if (r->sclass) return r;
  storehead(s, r);
  return r;
}

// The record takes the symbol's own fields; its references follow from the work list.
static void storehead(locsym *s, locsym *r)
{
  r->sclass = s->sclass;
  r->qual = s->qual;
  r->kindhint = s->kindhint;
  r->type = s->type;
  if (r->type.tag == 'q') r->type.structsym = nullptr; // set from the work list
  r->flags = s->flags;
  r->offset = s->offset;
  r->size = s->size;
  r->attrs = s->attrs;
  r->usage = modtbl_usage_mask(s);
  r->firstline = s->firstline;
  r->hpfbits = s->hpfbits;
  r->globalnum = s->globalnum;
  r->usename = s->usename;
  // A generic this module imported and passes on keeps the module that declared it: its record is
  // looked for among that module's (a procedure of this module may have the name it had there).
  bool scoped = s->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3);
  bool passedon = (s->attrs & (SA_SCOPE1 | SA_USEASSOC)) == (SA_SCOPE1 | SA_USEASSOC);
  bool useassoc = s->sclass != SC_MODULE && (!scoped || passedon) && s->origin;
  r->origin = useassoc && s->origin->globalnum ? s->origin : r->owner;
  storework.push_back(s);
}

static bool inring(const locsym *s)
{
  bool obj = s->sclass == SC_VAR || s->sclass == SC_REC || s->sclass == SC_REC90;
  if (obj && (s->flags & CP_EQVGRP)) return true;
  return (s->flags & CP_COMBLK) && s->link && s->link->sclass == SC_COM && s->link->size > 0;
}

// The first generic interface a module procedure or interface-body procedure is a specific of.
static locsym *firstgeneric(const locsym *s)
{
  if (!(s->sclass == SC_FUNC || s->sclass == SC_SUB) || !(s->usage & QB_SET)) return nullptr;
  if (!(s->attrs & (SA_SCOPE2 | SA_SCOPE3)) || !s->ext) return nullptr;
  for (gennode *g = s->ext->unit.genhead; g; g = g->next)
    if (g->gen && g->gen->gensym) return g->gen->gensym;
  return nullptr;
}

// A module copy of a specific keeps the copy of its generic in its extension field.
static symext *recordext(locsym *r)
{
  if (!r->ext) r->ext = (symext *)qcalloc(modulepool, sizeof(symext));
  return r->ext;
}

static void setgenericcopy(locsym *r, locsym *gen) { recordext(r)->data.ref = gen; }

// The interface a PROCEDURE declaration gave a procedure or procedure pointer, or a function's
// procedure-pointer result: its record goes with the record of s when it is an entity of the
// module's own level (an interface of a procedure's own scope is no entity a user can see).
static bool isproc(const locsym *s) { return s->sclass == SC_FUNC || s->sclass == SC_SUB || s->sclass == SC_EXT; }

static void storeintf(const locsym *s, locsym *r, modentry *entry)
{
  locsym *i = isproc(s) && s->ext ? s->ext->unit.iface : nullptr;
  // An interface body owns itself: at the module's level it is one of the module's.
  bool modlevel = i && i->owner && (i->owner->sclass == SC_MODULE || (i->owner == i && scopelevel == 1));
  if (!i || (!i->copy && !modlevel)) return;
  if (locsym *ri = storeref(i, entry)) recordext(r)->unit.iface = ri;
}

static locsym *genericcopy(const locsym *r)
{
  return r->ext ? (locsym *)r->ext->data.ref : nullptr;
}

static void storefill(locsym *s, modentry *entry)
{
  locsym *r = s->copy;
  if (s->type.tag == 'q' && isstructtype(&s->type)) {
    locsym *def = storeref(s->type.structsym, entry);
    if (def) PSetQStructsym(&r->type, def);
    else r->type = typedesc{};
  } else if (s->type.tag == 'q') {
    r->type = typedesc{};
  }
  // A type's bindings, and what a procedure-pointer component keeps as one.
  if (s->sclass == SC_STRUCT90 || iscomponent(s)) r->binds = copybindings(s->binds, modulepool);
  kindnotecopy(r, s, true);
  switch (s->sclass) {
  case SC_PAR:
    r->members.value = copyvalue(s, modulepool);
    break;
  case SC_PARARR: case SC_PAR90REC:
    keepvalues(r, s, modulepool, true);
    break;
  case SC_COM: {
    comnode **tail = &r->members.common;
    for (comnode *c = s->members.common; c; c = c->next) {
      locsym *m = storeref(c->sym, entry);
      if (!m) continue;
      comnode *n = (comnode *)qcalloc(modulepool, sizeof(comnode));
      n->sym = m;
      n->bits = c->bits;
      *tail = n;
      tail = &n->next;
    }
    break;
  }
  case SC_NML: case SC_STRUCT: case SC_STRUCT90: {
    if (s->sclass == SC_STRUCT90) r->partner = s->partner; // a type this module imported: its origin
    symnode **tail = &r->members.list;
    for (symnode *c = s->members.list; c; c = c->next) {
      locsym *m = storeref(c->sym, entry);
      if (!m) continue;
      symnode *n = (symnode *)qcalloc(modulepool, sizeof(symnode));
      n->sym = m;
      *tail = n;
      tail = &n->next;
    }
    break;
  }
  default:
    break;
  }
  // A function's dimensions are its result's.
  if (s->sclass == SC_PARARR || s->sclass == SC_PAR90REC || objclass(s->sclass) || s->sclass == SC_FUNC)
    r->dims = copydims(s->dims, modulepool, nullptr);
  if (s->partner && (s->sclass == SC_VAR || s->sclass == SC_REC || s->sclass == SC_REC90))
    r->partner = storeref(s->partner, entry);
  if (locsym *g = firstgeneric(s)) setgenericcopy(r, storeref(g, entry));
  storeintf(s, r, entry);
  if (inring(s)) {
    r->link = s->link == s ? r : storeref(s->link, entry);
    if (!r->link) interr("LOC2-002");
  } else if (s->link && !iscomponent(s) && !(s->flags & (CP_COMBLK | CP_EQVGRP))) {
    r->link = storeref(s->link, entry);
  }
  if (s->aligntgt) r->aligntgt = storeref(s->aligntgt, entry);
}

static void storedrain(modentry *entry)
{
  while (!storework.empty()) {
    locsym *s = storework.back();
    storework.pop_back();
    storefill(s, entry);
  }
}

locsym *modtbl_copy_locsym_to(locsym *sym, modentry *entry)
{
  locsym *r = storeref(sym, entry);
  storedrain(entry);
  return r;
}

locsym *modtbl_copy_struct_to(locsym *def, modentry *entry)
{
  if (!def || !isstructdef(def)) return nullptr;
  return modtbl_copy_locsym_to(def, entry);
}

int modtbl_copy_type(modentry *entry, const typedesc *s, typedesc *d)
{
  if (s->code < 1 || s->code > 27) {
    *d = typedesc{};
    d->code = (int8_t)default_types[TK_INTEGER];
    return 0;
  }
  *d = typedesc{};
  d->code = s->code;
  d->poly = s->poly;
  if (isstructtype(s)) {
    locsym *def = s->tag == 'q' ? modtbl_copy_struct_to(s->structsym, entry) : nullptr;
    if (s->tag == 'r') d->tag = 'r', d->glostruct = s->glostruct;
    else if (def) PSetQStructsym(d, def);
    else d->code = (int8_t)default_types[TK_INTEGER];
    return 0;
  }
  d->kind = s->kind;
  if (s->code == DT_CHAR && s->tag == 'p' && s->charsize > 0) d->charsize = s->charsize;
  return 0;
}

// ======================================================================================
// Operators and generic interfaces into the table
// ======================================================================================

oprec *modtbl_find_op(modentry *entry, int kind, int code, const locsym *name)
{
  if (kind == GI_ASSIGNMENT) return entry->assign;
  if (kind != GI_OPERATOR || code < 2 || code > 29) return nullptr;
  for (oprec *o = entry->ophead; o; o = o->next) {
    if (o->code != code) continue;
    if (code != 29) return o;
    if (name && o->gensym && strcmp(o->gensym->name, name->name) == 0) return o;
  }
  return nullptr;
}

oprec *modtbl_new_op(modentry *entry, oprec *o, int kind)
{
  if ((kind != GI_OPERATOR && kind != GI_ASSIGNMENT) || !o || !o->gensym) return nullptr;
  locsym *gen = l2L100(o->gensym->name, (int)strlen(o->gensym->name), LK_NOLENCHK, 0, entry);
  if (!gen) return nullptr;
  oprec *c = (oprec *)qcalloc(modulepool, sizeof(oprec));
  c->code = o->code;
  c->nopnds = o->nopnds < 0 ? 0 : o->nopnds;
  c->gensym = gen;
  if (kind == GI_ASSIGNMENT) {
    entry->assign = c;
  } else {
    if (entry->optail) entry->optail->next = c;
    else entry->ophead = c;
    entry->optail = c;
  }
  return c;
}

opsig *modtbl_add_sig(modentry *entry, oprec *o, int kind, int count, const opsig *s)
{
  if ((kind != GI_OPERATOR && kind != GI_ASSIGNMENT) || !o || !s || count < 1) return nullptr;
  opsig *c = (opsig *)qcalloc(modulepool, sizeof(opsig));
  c->s1.rank = s->s1.rank;
  modtbl_copy_type(entry, &s->s1.type, &c->s1.type);
  if (count >= 2) {
    c->s2.rank = s->s2.rank;
    modtbl_copy_type(entry, &s->s2.type, &c->s2.type);
  } else {
    c->s2.type = typedesc{};
  }
  c->s3.rank = s->s3.rank;
  modtbl_copy_type(entry, &s->s3.type, &c->s3.type);
  if (o->sigtail) o->sigtail->next = c;
  else o->sighead = c;
  o->sigtail = c;
  return c;
}

static void copysigs(modentry *entry, oprec *from, oprec *to, int kind)
{
  for (opsig *s = from->sighead; s; s = s->next) modtbl_add_sig(entry, to, kind, from->nopnds, s);
}

void modtbl_store_ops(modentry *entry)
{
  if (oprec *a = scopes[1].assign) {
    if (oprec *c = modtbl_new_op(entry, a, GI_ASSIGNMENT)) copysigs(entry, a, c, GI_ASSIGNMENT);
  }
  for (oprec *o = scopes[1].ophead; o; o = o->next) {
    if (o->done || !o->gensym || modtbl_find_op(entry, GI_OPERATOR, o->code, o->gensym)) break;
    oprec *c = modtbl_new_op(entry, o, GI_OPERATOR);
    if (!c) break;
    copysigs(entry, o, c, GI_OPERATOR);
    o->done = 1;
  }
}

oprec *modtbl_generic_op(modentry *entry, const genintf *gen)
{
  if (gen->kind == GI_ASSIGNMENT) return entry->assign;
  if (gen->kind != GI_OPERATOR || !gen->gensym) return nullptr;
  return modtbl_find_op(entry, GI_OPERATOR, gen->code, gen->gensym);
}

void modtbl_store_generics(modentry *entry)
{
  for (genintf *g = scopes[1].genhead; g; g = g->next) {
    genintf *c = (genintf *)qcalloc(modulepool, sizeof(genintf));
    c->kind = g->kind;
    c->code = g->code;
    c->reqclass = g->reqclass;
    c->gensym = g->gensym ? modtbl_copy_locsym_to(g->gensym, entry) : nullptr;
    specnode **tail = &c->spechead;
    for (specnode *sp = g->spechead; sp; sp = sp->next) {
      // A specific known by its record alone (another module's procedure of the generic's name)
      // goes by that record.
      locsym *m = sp->sym ? modtbl_copy_locsym_to(sp->sym, entry) : nullptr;
      if (!m && (sp->sym || !sp->globalnum)) continue;
      specnode *n = (specnode *)qcalloc(modulepool, sizeof(specnode));
      n->sym = m;
      n->globalnum = sp->globalnum;
      *tail = n;
      c->spectail = n;
      tail = &n->next;
    }
    c->op = modtbl_generic_op(entry, c);
    if (entry->gentail) entry->gentail->next = c;
    else entry->genhead = c;
    entry->gentail = c;
  }
}

// ======================================================================================
// Storing a module and its procedures
// ======================================================================================

static bool storecandidate(const locsym *s, const locsym *mod)
{
  if (s->owner == mod || (s->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) || modtbl_is_modproc(mod, s))
    return true;
  return s->sclass == SC_FUNC && s->link == mod && (s->usage & QB_SET) && (s->attrs & SA_SCOPE2);
}

// Exactly one scope bit stays on a stored copy.
static void onescope(locsym *r)
{
  uint32_t keep = (r->attrs & SA_SCOPE1) ? SA_SCOPE1 : (r->attrs & SA_SCOPE3) ? SA_SCOPE3 : SA_SCOPE2;
  r->attrs = (r->attrs & ~(SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) | keep;
  r->qual = SQ_EXTERNAL;
}

static void storesym(locsym *s, modentry *entry)
{
  if ((s->attrs & SA_PRIVATE) || s->qual == SQ_STRUCTFLD || s->qual == SQ_INTRINSIC) return;
  if (s->sclass == SC_UNK) s->sclass = s->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
  if (s->sclass == SC_FUNC && s->qual == SQ_STATFUN) return;
  if (s->usage & QB_SFD) return;
  bool scoped = (s->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) != 0;
  locsym *r = modtbl_copy_locsym_to(s, entry);
  if (r && scoped) onescope(r);
}

// A record chained under no name: a dummy of an interface body is no entity of its module.
static locsym *storeloose(locsym *s, modentry *entry)
{
  if (!s || !s->name || s->sclass > 20) return nullptr;
  if (s->copy) return s->copy;
  locsym *r = newrecord(s->name, (int)strlen(s->name), spaceof(s), entry);
  s->copy = r;
  storehead(s, r);
  storedrain(entry);
  return r;
}

static argnode *dummiesof(const locsym *proc)
{
  return proc->ext && proc->ext->unit.savedargs ? proc->ext->unit.savedargs : proc->members.args;
}

// The dummies and RESULT variable of each separate module procedure's interface body.
static void storesepsigs(modentry *entry)
{
  int n = 0;
  locsym *const *procs = sepinterfaces(&n);
  for (int i = 0; i < n; i++) {
    locsym *p = procs[i];
    if (!p->copy) continue;
    sepsig sig{};
    locsym *res = p->ext ? p->ext->unit.resultvar : nullptr;
    if (res && res != p) sig.result = storeloose(res, entry);
    for (argnode *a = dummiesof(p); a; a = a->next) sig.dummies.push_back(storeloose(a->sym, entry));
    sepsigs[p->copy] = std::move(sig);
  }
}

// The private entities, owned by a mark of the entry's own so that USE passes them over.
static void storehidden(modentry *entry, locsym *mod)
{
  locsym *mark = tbltail;
  for (locsym *s = scopes[1].symhead; s; s = s->levelnext)
    if (s != mod && (s->attrs & SA_PRIVATE) && !s->copy && storecandidate(s, mod)) {
      s->attrs &= ~SA_PRIVATE;
      storesym(s, entry);
      s->attrs |= SA_PRIVATE;
      if (s->copy) s->copy->attrs |= SA_PRIVATE;
    }
  entry->hidemark = (locsym *)qcalloc(modulepool, sizeof(locsym));
  for (locsym *r = mark ? mark->levelnext : tblhead; r; r = r->levelnext) r->owner = entry->hidemark;
}

// Whether a record belongs to the entry: its own or one of its hidden ones.
static bool ofentry(const locsym *r, const modentry *entry)
{
  return r->owner == entry->modsym || (entry->hidemark && r->owner == entry->hidemark);
}

void modtbl_import_hidden(modentry *entry)
{
  if (!entry || !entry->hidemark) return;
  for (locsym *r = entry->modsym; r && ofentry(r, entry); r = r->levelnext)
    if (r->owner == entry->hidemark) use_import_sym(r);
}

const sepsig *modtbl_sepsig(const locsym *rec)
{
  auto it = sepsigs.find(rec);
  return it == sepsigs.end() ? nullptr : &it->second;
}

locsym *modtbl_find_record(modentry *entry, const char *name, int space)
{
  if (!entry || !name) return nullptr;
  int len = (int)strlen(name), hash = loc_levelhash(name, len);
  // A hidden record stands in its module's chain, or in its mark's once the chains have grown.
  for (const locsym *owner : {(const locsym *)entry->modsym, (const locsym *)entry->hidemark}) {
    if (!owner) continue;
    for (locsym *n = chainof(hash, owner); n; n = n->chainnext)
      if (loc_namecmp(name, len, n->name) == 0 && ofentry(n, entry) && namespaceof(n->sclass) == space) return n;
  }
  return nullptr;
}

void modtbl_store_module()
{
  locsym *mod = cur_unit;
  if (!mod || mod->sclass != SC_MODULE || mod->qual != SQ_EXTERNAL || scopelevel != 1) return;
  const char *key = submodkey();
  if (!key) key = mod->name;
  if (modtbl_find_module(key)) return; // the first module of a name wins
  modentry *entry = (modentry *)qcalloc(modulepool, sizeof(modentry));
  entry->modsym = modtbl_copy_locsym_to(mod, entry);
  if (!entry->modsym) return;
  entry->modsym->owner = entry->modsym;
  entry->modsym->origin = entry->modsym;
  if (modtail) modtail->next = entry;
  else modhead = entry;
  modtail = entry;
  if (key) modbyname.emplace(key, entry);
  for (locsym *s = scopes[1].symhead; s; s = s->levelnext)
    if (s != mod && storecandidate(s, mod)) storesym(s, entry);
  modtbl_store_generics(entry);
  modtbl_store_ops(entry);
  if (!sepkeeps()) return;
  storehidden(entry, mod);
  storesepsigs(entry);
}

// The entry stored for the module a contained procedure belongs to, when that module was stored;
// a submodule's is stored under its table name, which its descendants look it up by.
static modentry *hostentry(const locsym *host)
{
  if (!host) return nullptr;
  const char *key = submodkeyof(host);
  modentry *e = modtbl_find_module(key ? key : host->name);
  return e && host->copy == e->modsym ? e : nullptr;
}

// The module level's symbol of an ENTRY point's name (an access statement may have made one).
static locsym *entrytwin(const locsym *en)
{
  if (scopelevel != 2 || !en->name) return nullptr;
  int len = (int)strlen(en->name);
  locsym *pos, *pred;
  return loc_chain_search(en->name, len, LK_HOST, 0, loc_levelhash(en->name, len), 1, &pos, &pred);
}

static bool taketype(locsym *g, const locsym *u);

// The ENTRY points of a module procedure are procedures of the module as well: stored beside it,
// or, for a name the module's specification part stored already, as its class and type.
static void storeentries(const locsym *u, modentry *e)
{
  for (int i = 0; i < nenames && i < MAXENAMES; i++) {
    locsym *en = ENAMES[i];
    if (!en || en->link != u || !(en->flags & CP_ENTRY) || en->copy) continue;
    if (en->sclass != SC_FUNC && en->sclass != SC_SUB) continue;
    const locsym *twin = entrytwin(en);
    if (twin && (twin->attrs & SA_PRIVATE)) continue;
    if (locsym *k = twin ? twin->copy : nullptr) {
      // A generic block names the entry before its ENTRY statement, as a procedure of either class.
      if (k->sclass == SC_VAR || k->sclass == SC_UNK || k->sclass == SC_SUB || k->sclass == SC_FUNC) {
        k->sclass = en->sclass;
        k->qual = SQ_EXTERNAL;
        if (en->sclass == SC_FUNC) taketype(k, en);
      }
      continue;
    }
    if (locsym *r = modtbl_copy_locsym_to(en, e)) r->qual = SQ_EXTERNAL;
  }
}

void modtbl_store_modproc(locsym *u)
{
  if (!u || u->qual != SQ_CONTAINED || !u->link) return;
  modentry *e = hostentry(u->link);
  if (!e) return;
  storeentries(u, e);
  // A private one is kept for the module's submodules alone; one that no statement of the
  // specification part names has the module's default access.
  bool hide = (u->attrs & SA_PRIVATE) || (u->partner && (u->partner->attrs & SA_PRIVATE)) ||
              (!u->partner && modaccess == SA_PRIVATE);
  if ((hide && !e->hidemark) || u->copy || (u->partner && u->partner->copy)) return;
  if (locsym *r = modtbl_copy_locsym_to(u, e)) {
    r->qual = SQ_EXTERNAL;
    if (hide) r->owner = e->hidemark;
  }
}

// A module-table twin of a function takes the function's type; false when the type is lost.
static bool taketype(locsym *g, const locsym *u)
{
  if (u->type.code == DT_UNK) {
    implicittype(g, 0);
    return true;
  }
  if (g->type.code == u->type.code) return true;
  g->type = typedesc{};
  g->type.code = u->type.code;
  if (u->type.code != DT_REC90 || u->type.tag != 'q' || !u->type.structsym) return true;
  modentry *e = top_unit ? modtbl_find_module(top_unit->name) : nullptr;
  const locsym *def = u->type.structsym;
  locsym *t = e ? l2L100(def->name, (int)strlen(def->name), LK_NOLENCHK, SC_STRUCT90, e) : nullptr;
  if (t) {
    PSetQStructsym(&g->type, t);
    return true;
  }
  g->type.code = DT_INT;
  return e != nullptr;
}

void modtbl_update_modproc(locsym *u)
{
  if (!top_unit || top_unit->sclass != SC_MODULE || !u || u->qual != SQ_CONTAINED) return;
  if (u->sclass != SC_FUNC && u->sclass != SC_SUB) return;
  locsym *p = u->partner;
  if (!p) return;
  if (u->sclass == SC_FUNC && (p->attrs & SA_SCOPE3) && p->ext) {
    for (gennode *n = p->ext->unit.genhead; n; n = n->next) {
      locsym *gs = n->gen ? n->gen->gensym : nullptr;
      locsym *g = gs && (gs->attrs & SA_SCOPE1) ? gs->copy : nullptr;
      if (!g || g->sclass == u->sclass) continue;
      g->sclass = u->sclass;
      if (!taketype(g, u)) return;
    }
  }
  locsym *k = p->copy;
  if (!k) return;
  if (u->attrs & SA_PTRRESULT) {
    modentry *e = hostentry(top_unit);
    k->attrs = (k->attrs & ~(SA_PROCPTR | SA_POINTER)) | SA_PTRRESULT;
    if (e) storeintf(u, k, e);
    if (e) storedrain(e);
  }
  if (k->sclass != u->sclass) {
    k->sclass = u->sclass;
    k->qual = SQ_EXTERNAL;
    if (u->sclass == SC_FUNC) taketype(k, u);
  } else if (u->sclass == SC_FUNC && k->type.code == DT_UNK) {
    // A function the collection pass gave its class but not its type (a derived type, say).
    taketype(k, u);
  }
  // A function's dimensions are its result's, which a user's references need to be array values.
  const locsym *res = u->ext && u->ext->unit.resultvar ? u->ext->unit.resultvar : u;
  if (u->sclass == SC_FUNC && !k->dims) k->dims = copydims(res->dims, modulepool, nullptr);
  if (k->attrs & SA_SCOPE3)
    if (locsym *g = genericcopy(k)) g->sclass = u->sclass;
}

const locsym *modtbl_modproc(const char *name)
{
  if (scopelevel < 2 || !top_unit || top_unit->sclass != SC_MODULE) return nullptr;
  const locsym *f = modtbl_find_record(hostentry(top_unit), name, 0);
  return f && (f->sclass == SC_FUNC || f->sclass == SC_SUB) ? f : nullptr;
}

void modtbl_laterintf(const locsym *sym, const char *ifname)
{
  locsym *k = sym ? sym->copy : nullptr;
  modentry *e = hostentry(top_unit);
  if (!k || !e || (k->sclass != SC_EXT && k->sclass != SC_UNK)) return;
  const locsym *f = modtbl_find_record(e, ifname, 0);
  if (!f || (f->sclass != SC_FUNC && f->sclass != SC_SUB)) return;
  k->sclass = f->sclass;
  if (f->sclass == SC_FUNC) k->type = f->type;
}

void modtbl_add_modproc_sig(genintf *gen, opsig *sig)
{
  if (!gen || !sig || !top_unit) return;
  modentry *e = hostentry(top_unit);
  if (!e) return;
  int code = gen->code;
  oprec *local = gen->op;
  // A one-operand signature of OPERATOR(+) or (-) belongs to the unary operator's record.
  if (gen->kind == GI_OPERATOR && sig->s2.type.code == DT_UNK && (code == OP_ADD || code == OP_SUB)) {
    code = code == OP_ADD ? OP_POS : OP_NEG;
    local = getdefopat(1, GI_OPERATOR, code, gen->gensym);
  }
  oprec *o = gen->kind == GI_ASSIGNMENT ? e->assign : modtbl_find_op(e, GI_OPERATOR, code, gen->gensym);
  if (!o && gen->kind == GI_OPERATOR && code != gen->code) o = modtbl_new_op(e, local, GI_OPERATOR);
  if (o) modtbl_add_sig(e, o, (int)gen->kind, o->nopnds > 0 ? o->nopnds : (local ? local->nopnds : 0), sig);
}

// ======================================================================================
// Importing from the table
// ======================================================================================

static void linkrecord(locsym *m)
{
  linknode *n = linkfree;
  if (n) linkfree = n->next;
  else n = (linknode *)qmalloc(modulepool, sizeof(linknode));
  n->rec = m;
  n->next = linkhead;
  linkhead = n;
}

void modtbl_unlink_local()
{
  while (linkhead) {
    linknode *n = linkhead;
    linkhead = n->next;
    n->rec->copy = nullptr;
    n->next = linkfree;
    linkfree = n;
  }
}

static void setimport(locsym *m, locsym *l)
{
  if (!m->copy) linkrecord(m);
  m->copy = l;
}

// The local symbol of module record m, made when missing; its references come from the work list.
static locsym *importref(locsym *m)
{
  if (!m || m->sclass > 20) return nullptr;
  if (m->copy) return m->copy;
  int space = spaceof(m);
  locsym *l = loc_lookup(m->name, (int)strlen(m->name), LK_INSERT | LK_NOLENCHK | LK_NOOUTER, space);
  if (!l) return nullptr;
  if (l->workflags & WF_FWDTYPE) {
    // A derived type named before its definition: the placeholder becomes the imported type.
    l->workflags &= (uint8_t)~WF_FWDTYPE;
    l->sclass = SC_UNK;
  }
  if (l->sclass != SC_UNK) return l;
  setimport(m, l);
  importwork.push_back({m, l});
  return l;
}

static void importfill(locsym *m, locsym *l, qlist *pool)
{
  l->sclass = m->sclass;
  l->qual = m->qual;
  l->kindhint = m->kindhint;
  l->type = m->type;
  if (m->type.tag == 'q') {
    locsym *def = isstructtype(&m->type) ? importref(m->type.structsym) : nullptr;
    if (def) PSetQStructsym(&l->type, def);
    else l->type = typedesc{};
  }
  l->flags = m->flags;
  l->binds = m->binds; // the module pool outlives the unit
  kindnotecopy(l, m, false);
  l->offset = m->offset;
  l->size = m->size;
  l->attrs = (m->attrs | SA_USEASSOC) & ~(SA_USERENAME | SA_USEONLY);
  if (intf_state != INTF_NONE) l->attrs |= SA_INTFBODY;
  l->usage = m->usage;
  l->firstline = stmtline > 0 ? (uint32_t)stmtline : 0;
  locsym *unit = loc_current_unit();
  l->owner = unit ? unit : l;
  l->members.list = nullptr;
  l->dims = nullptr;
  l->ext = nullptr;
  l->usehead = l->usetail = nullptr;
  l->globalnum = 0;
  l->origin = m->origin;
  l->usename = m->usename;
  l->hpfbits = m->hpfbits;
  setimport(m, l);
  bool scoped = (m->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) != 0;
  switch (m->sclass) {
  case SC_PAR:
    l->members.value = copyvalue(m, pool);
    l->usage |= QB_SET | QB_DECL;
    break;
  case SC_PARARR: case SC_PAR90REC:
    l->dims = copydims(m->dims, pool, nullptr);
    keepvalues(l, m, pool, false);
    break;
  case SC_COM: {
    comnode **tail = &l->members.common;
    while (*tail) tail = &(*tail)->next;
    for (comnode *c = m->members.common; c; c = c->next) {
      locsym *x = importref(c->sym);
      if (!x) continue;
      comnode *n = (comnode *)qcalloc(pool, sizeof(comnode));
      n->sym = x;
      n->bits = c->bits;
      *tail = n;
      tail = &n->next;
    }
    l->usage |= QB_DECL;
    break;
  }
  case SC_FUNC: case SC_SUB:
    if (m->sclass == SC_FUNC) l->dims = copydims(m->dims, pool, nullptr); // the result's
    if ((m->usage & QB_SET) && !scoped) {
      l->sclass = SC_EXT;
      l->qual = SQ_EXTERNAL;
      l->usage |= QB_DECL;
    }
    break;
  case SC_NML: case SC_STRUCT: case SC_STRUCT90: {
    if (m->sclass == SC_STRUCT90) l->partner = m->partner ? m->partner : m; // the defining module's record
    symnode **tail = &l->members.list;
    while (*tail) tail = &(*tail)->next;
    for (symnode *c = m->members.list; c; c = c->next) {
      locsym *x = importref(c->sym);
      if (!x) continue;
      symnode *n = (symnode *)qcalloc(pool, sizeof(symnode));
      n->sym = x;
      *tail = n;
      tail = &n->next;
    }
    if (m->sclass != SC_NML) l->usage |= QB_SET;
    break;
  }
  case SC_MODULE:
    l->usage = QB_CALLED;
    break;
  case SC_BLKD:
    l->usage |= QB_REF;
    break;
  case SC_INTERFACE:
    l->usage |= QB_DECL;
    break;
  case SC_PROCESSORS: case SC_TEMPLATE: case SC_VAR: case SC_REC: case SC_REC90:
    l->dims = copydims(m->dims, pool, nullptr);
    l->usage |= QB_DECL;
    if (m->partner && m->sclass != SC_PROCESSORS && m->sclass != SC_TEMPLATE) l->partner = importref(m->partner);
    break;
  default:
    break;
  }
  if (inring(m)) {
    l->link = m->link == m ? l : importref(m->link);
    if (!l->link) interr("LOC2-003");
  } else if (m->link && !iscomponent(m) && !(m->flags & CP_COMBLK) && !l->link) {
    l->link = importref(m->link);
  }
  if (m->aligntgt) l->aligntgt = importref(m->aligntgt);
  if (locsym *i = isproc(m) && m->ext ? m->ext->unit.iface : nullptr)
    if (symext *ext = getsymext(l)) ext->unit.iface = importref(i);
}

static void importdrain()
{
  while (!importwork.empty()) {
    importitem it = importwork.back();
    importwork.pop_back();
    importfill(it.m, it.l, localpool);
  }
}

void use_join_generic(locsym *m, locsym *l)
{
  if ((m->attrs & SA_SCOPE1) && (l->attrs & SA_SCOPE1) && !m->copy) setimport(m, l);
}

locsym *use_import_sym(locsym *m)
{
  locsym *l = importref(m);
  importdrain();
  return l;
}

locsym *use_copy_sym(locsym *m, locsym *l, qlist *pool)
{
  importfill(m, l, pool);
  importdrain();
  return l;
}

// d takes over what s holds (MOVE_ALLOC): its definition and allocation state. d stays itself:
// name, class, attributes, dimensions, owner, links and global number are its own, and s keeps
// its link to its module-table twin.
locsym *use_copy_over(locsym *s, locsym *d, qlist *)
{
  constexpr uint64_t STATEBITS = QB_SET | QB_INDET | QB_INIT | QB_INDINIT | QB_ALLOC;
  if (!s || !d || s == d) return d;
  d->usage |= s->usage & STATEBITS;
  return d;
}

// The signatures of the module's operators and defined assignment join the local records of their
// generics; with only, those of the one generic an ONLY list or a rename imported, as the local
// generic local (a renamed operator's is not the module's name).
static void importops(modentry *entry, const locsym *only, locsym *local)
{
  if (intf_state != INTF_NONE) return;
  oprec *a = entry->assign;
  if (a && a->gensym && (!only || a->gensym == only)) {
    locsym *g = loc_lookup(a->gensym->name, (int)strlen(a->gensym->name), LK_NOLENCHK, 0);
    if (oprec *o = getdefop(GI_ASSIGNMENT, a->code, g))
      for (opsig *s = a->sighead; s; s = s->next) opsigadd(o, &s->s1, a->nopnds != 1 ? &s->s2 : nullptr, &s->s3);
  }
  for (oprec *m = entry->ophead; m; m = m->next) {
    if (!m->gensym || (only && m->gensym != only)) continue;
    locsym *g = only && local ? local : loc_lookup(m->gensym->name, (int)strlen(m->gensym->name), LK_NOLENCHK, 0);
    oprec *o = getdefop(GI_OPERATOR, m->code, g);
    if (!o) continue;
    for (opsig *s = m->sighead; s; s = s->next) opsigadd(o, &s->s1, m->nopnds != 1 ? &s->s2 : nullptr, &s->s3);
  }
}

void use_import_ops(modentry *entry) { importops(entry, nullptr, nullptr); }

void use_import_opsof(modentry *entry, const locsym *generic, locsym *local) { importops(entry, generic, local); }

int use_module_all(modentry *entry)
{
  locsym *mod = entry ? entry->modsym : nullptr;
  if (!mod || mod->sclass != SC_MODULE) return -2;
  for (locsym *r = mod; r && ofentry(r, entry); r = r->levelnext)
    if (r->owner == mod) use_import_sym(r);
  use_import_ops(entry);
  return 0;
}

static bool hasspecific(const genintf *g, const locsym *sym)
{
  for (specnode *n = g->spechead; n; n = n->next)
    if (n->sym == sym) return true;
  return false;
}

// The generic has the specific known by record num alone.
static bool hasrecord(const genintf *g, uint32_t num)
{
  for (specnode *n = g->spechead; n; n = n->next)
    if (!n->sym && n->globalnum == num) return true;
  return false;
}

// Whether an ONLY list imported the generic: by its name, or by the derived type it is named like
// (the name gives both).
static bool onlynamed(modentry *entry, const genintf *g)
{
  const locsym *gs = g->gensym;
  if (!gs || gs->copy) return gs != nullptr;
  const locsym *t = gs->name ? modtbl_find_record(entry, gs->name, SC_STRUCT90) : nullptr;
  return t && t->copy;
}

void use_import_generics(modentry *entry, bool onlylist)
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  scoping_level &lv = scopes[scopelevel];
  for (genintf *g = entry->genhead; g; g = g->next) {
    if (intfempty(g)) continue;
    // A generic an ONLY list does not name is not accessible here: its name may be the unit's own.
    if (onlylist && !onlynamed(entry, g)) continue;
    locsym *gs = use_import_sym(g->gensym);
    genintf *c = findintf(g->kind, g->code, gs);
    if (!c) {
      c = (genintf *)qcalloc(localpool, sizeof(genintf));
      c->kind = g->kind;
      c->code = g->code;
      c->reqclass = g->reqclass;
      c->gensym = gs;
      if (lv.gentail) lv.gentail->next = c;
      else lv.genhead = c;
      lv.gentail = c;
    }
    for (specnode *sp = g->spechead; sp; sp = sp->next) {
      if (!sp->sym && sp->globalnum && !hasrecord(c, sp->globalnum)) {
        specnode *n = (specnode *)qcalloc(localpool, sizeof(specnode));
        n->globalnum = sp->globalnum;
        if (c->spectail) c->spectail->next = n;
        else c->spechead = n;
        c->spectail = n;
      }
      if (!sp->sym) continue;
      locsym *x = use_import_sym(sp->sym);
      if (!x) {
        errmsg(24, "");
        return;
      }
      if (hasspecific(c, x)) continue;
      specnode *n = (specnode *)qcalloc(localpool, sizeof(specnode));
      n->sym = x;
      n->globalnum = sp->globalnum ? sp->globalnum : x->globalnum;
      if (c->spectail) c->spectail->next = n;
      else c->spechead = n;
      c->spectail = n;
    }
    if (g->kind == GI_OPERATOR && gs) c->op = findopdef(g->code, gs->name);
    else if (g->kind == GI_ASSIGNMENT) c->op = findasgdef();
  }
}
