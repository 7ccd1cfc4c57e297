// Reporting-pass merge: the COMMON blocks of a unit with their member lists, compared between the
// units that declare them (layout differences reported with global checking), the members as
// data records of their block, and the routines of the unit again with their usage.
#include "global.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

#include <cstring>

static symbuf membuf;      // a member's record read beside globuf
static uint32_t unitnum;   // the unit being merged; 1 until its own symbol is met

static bool routineclass(int c)
{
  return c == SC_EXT || c == SC_FUNC || c == SC_SUB || c == SC_PROG || c == SC_BLKD || c == SC_MODULE || c == SC_INTERFACE;
}

static bool recvar(int c) { return c == SC_VAR || c == SC_REC || c == SC_REC90; }

static int lookupflags() { return dialect & DIA_OS32 ? LU_NAME8 : 0; }

static int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

static bool incommon(const locsym *s) { return s->link && s->link->sclass == SC_COM; }

static int dimcount(const locsym *s)
{
  int n = 0;
  for (const dimnode *d = s->dims; d; d = d->next) n++;
  return n;
}

static glomember *members(symbuf &b) { return (glomember *)(b.data() + GLOENTOFF); }

// Room for the record's entries, zero-filled.
static void entryroom(symbuf &b)
{
  int64_t len = glodatalen(gsym(b)) + SYMTREC;
  if ((int64_t)b.size() < len) b.resize((size_t)len);
  memset(b.data() + GLOENTOFF, 0, (size_t)(len - GLOENTOFF));
}

// A fresh record for sym in globuf, linked at the last lookup's insertion point: its number.
static uint32_t newrecord(const locsym *sym)
{
  symbufinit(globuf, GLOENTOFF + SYMTREC);
  glosym *g = gsym(globuf);
  strcpyn(g->namebuf, sym->name, sizeof g->namebuf);
  g->sclass = sym->sclass;
  g->type = sym->type;
  if (sym->type.tag == 'q') PSetQGlostruct(&g->type, sym->type.structsym ? sym->type.structsym->globalnum : 0);
  g->size = clamp32(sym->size);
  g->line = sym->firstline;
  g->endline = sym->lastline;
  g->file = -1;
  g->attrs = sym->attrs;
  g->hpfbits = sym->hpfbits;
  linksym(globuf);
  return (uint32_t)glocount + 1;
}

// ------------------------------------------------------------------ COMMON blocks

// Sub-pass 1: the block's record (a new one waits for its member list) takes the members' usage.
static void mergeblock(locsym *blk)
{
  uint32_t cursor = 0, n = 0;
  while (uint32_t r = lookup(blk->name, globuf, &cursor, lookupflags()))
    if (gsym(globuf)->sclass == SC_COM) {
      n = r;
      break;
    }
  if (!n) {
    n = newrecord(blk);
    gsym(globuf)->qual = SQ_NEWCOMMON;
  }
  for (comnode *c = blk->members.common; c; c = c->next)
    if (c->sym) gsym(globuf)->usage |= c->sym->usage;
  blk->globalnum = n;
  writesymh(n, globuf);
}

// Sub-pass 2: a member is the same record as one of its name in the same block at the same offset,
// of the same size, type and rank.
static void mergemember(locsym *sym)
{
  uint32_t blk = sym->link->globalnum, cursor = 0, n = 0;
  int32_t off = clamp32(sym->offset), size = clamp32(sym->size);
  while (uint32_t r = lookup(sym->name, globuf, &cursor, 0)) {
    glosym *g = gsym(globuf);
    if (g->sclass == sym->sclass && g->owner == blk && g->offset == off && g->size == size &&
        g->type.code == sym->type.code && (int)g->nentries == dimcount(sym)) {
      n = r;
      break;
    }
  }
  if (!n) {
    n = newrecord(sym);
    glosym *g = gsym(globuf);
    g->owner = blk;
    g->offset = off;
    g->nentries = (uint32_t)dimcount(sym);
    entryroom(globuf);
    glodim *d = (glodim *)(globuf.data() + GLOENTOFF);
    for (const dimnode *dn = sym->dims; dn; dn = dn->next, d++) {
      d->lower = clamp32(dn->lower);
      d->upper = clamp32(dn->upper);
      d->flags = dn->flags;
      d->hpfmap = dn->flags2;
    }
  }
  gsym(globuf)->usage |= sym->usage;
  sym->globalnum = n;
  writesymh(n, globuf);
}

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

// Whether a member of another unit's list has the layout of the local member.
static bool samemember(uint32_t n, const locsym *sym)
{
  if (!readsymb(n, membuf)) return false;
  const glosym *g = gsym(membuf);
  if (!recvar(g->sclass) || !recvar(sym->sclass)) return false;
  if (g->sclass != sym->sclass || g->type.code != sym->type.code) return false;
  if (sym->type.code == DT_CHAR && PGetQCharsize(&g->type) != PGetQCharsize(&sym->type)) return false;
  if ((g->attrs & SA_POINTER) != (sym->attrs & SA_POINTER)) return false;
  if ((int)g->nentries != dimcount(sym)) return false;
  if (sym->attrs & SA_POINTER) return true;
  const glodim *d = (const glodim *)(membuf.data() + GLOENTOFF);
  for (const dimnode *dn = sym->dims; dn; dn = dn->next, d++)
    if (d->lower != clamp32(dn->lower) || d->upper != clamp32(dn->upper)) return false;
  return true;
}

// The local member list of blk against the list its record holds (in globuf).
static void mergek(locsym *blk)
{
  glosym *g = gsym(globuf);
  glomember *m = members(globuf);
  uint32_t n = g->nentries, i = 0;
  bool differ = false;
  const locsym *bad = nullptr;
  comnode *c = blk->members.common;
  for (;;) {
    while (c && (!c->sym || (c->sym->usage & QB_ALI))) c = c->next;
    while (i < n && (m[i].usage & QB_ALI)) i++;
    if (!c || i >= n) break;
    if (m[i].number != c->sym->globalnum) {
      differ = true;
      if (!bad && !samemember(m[i].number, c->sym)) bad = c->sym;
    }
    m[i].usage |= c->sym->usage & GLOMEMBERBITS;
    c = c->next, i++;
  }
  if (!differ) return;
  blk->usage = bad ? 0x80 : 0x8000000;
  if (bad) gsym(globuf)->usage |= 0x80;
  if (!globalchk) return;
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
    if (globalchk && g->size != clamp32(blk->size)) {
      msgargs[0].setstr(blk->name);
      msgargs[1].setstr(recname(g->owner));
      atline(blk->firstline);
      errmsg(185, "ss");
    }
    mergek(blk);
  }
  writesymh(blk->globalnum, globuf);
}

// ------------------------------------------------------------------ routines

// The record the collection pass made for a routine symbol: a definition by its file and line,
// a reference the first routine of its name.
static uint32_t routinerecord(const locsym *sym, bool defining)
{
  uint32_t cursor = 0, open = 0;
  while (uint32_t r = lookup(sym->name, globuf, &cursor, lookupflags())) {
    const glosym *g = gsym(globuf);
    if (!routineclass(g->sclass) || (g->usage & QB_DUM) != (sym->usage & QB_DUM)) continue;
    if (!defining) return r;
    if (g->line == sym->firstline && g->file == curfile) return r;
    if (!(g->usage & QB_SET) && !open) open = r;
  }
  if (open) readsymb(open, globuf);
  return open;
}

static void mergeroutine(locsym *sym, locsym *unit)
{
  if (sym->qual == SQ_INTRINSIC || sym->qual == SQ_STATFUN || !sym->name) return;
  bool defining = sym->usage & QB_SET;
  uint32_t n = routinerecord(sym, defining);
  if (!n) {
    // Without a collection pass the routine is first met here.
    if (globalchk || libmode) return;
    merarg(sym);
    if (sym == unit && sym->globalnum) unitnum = sym->globalnum;
    return;
  }
  glosym *g = gsym(globuf);
  if (defining && !(g->usage & QB_SET)) {
    g->line = sym->firstline;
    g->endline = sym->lastline;
    g->file = curfile;
  }
  if (!(g->usage & QB_SET) || defining) g->attrs |= sym->attrs;
  g->usage |= sym->usage;
  sym->globalnum = n;
  if (sym == unit) unitnum = n;
  writesymh(n, globuf);
}

void mergepass2()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  locsym *unit = loc_current_unit();
  unitnum = 1;
  if (unit && !unit->globalnum && routineclass(unit->sclass)) mergeroutine(unit, unit);
  locsym *head = scopes[scopelevel].symhead;
  for (locsym *s = head; s; s = s->levelnext)
    if (s->sclass == SC_COM && s->name) mergeblock(s);
  for (locsym *s = head; s; s = s->levelnext) {
    if (s->qual == SQ_STRUCTFLD || s->globalnum || !s->name) continue;
    if (s->sclass == SC_UNK) s->sclass = s->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
    if (routineclass(s->sclass)) mergeroutine(s, unit);
    else if (recvar(s->sclass) && incommon(s) && s->link->globalnum) mergemember(s);
  }
  for (locsym *s = head; s; s = s->levelnext)
    if (s->sclass == SC_COM && s->name) recordblock(s);
}
