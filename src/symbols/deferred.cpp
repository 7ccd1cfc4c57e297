// Deferred DATA and EQUIVALENCE checks: at the unit's first executable statement, with every
// declaration known, the records written by their handlers are read back. EQUIVALENCE objects are
// checked against their bounds and lengths and laid out: groups become rings of relative offsets
// or are joined to the COMMON block one of their members belongs to. DATA objects are matched
// with their values by element counts, repeat counts and types.
#include "symbols.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

static uint32_t eqvline;     // line of the EQUIVALENCE statement of the object being joined
static locsym *eqvcur;       // the object being joined and the group's first usable object
static locsym *eqvprev;
static int64_t ringbound;    // most steps a ring walk can take: the symbols of the level

static void atline()
{
  msgline = (int)eqvline;
  msgloc(LOC_SHOWN);
}

static void symmsg(int number, const locsym *sym)
{
  msgargs[0].setsym(sym);
  atline();
  errmsg(number, "y");
}

static int symrank(const locsym *sym)
{
  int rank = 0;
  for (const dimnode *d = sym->dims; d; d = d->next) rank++;
  return rank;
}

// The successor of a member in its ring; a symbol in no ring is a ring of its own.
static locsym *ringnext(const locsym *m, const locsym *start, bool inring)
{
  return inring && m->link ? m->link : const_cast<locsym *>(start);
}

// Storage now shared with an initialised member is marked indirectly initialised.
static void remarkinit(locsym *start, bool common)
{
  if (common) {
    for (comnode *n = start->members.common; n; n = n->next)
      if (n->sym && (n->sym->usage & QB_INIT)) markuse(n->sym, QB_INIT, 2);
    return;
  }
  locsym *m = start;
  for (int64_t k = 0; k < ringbound; k++) {
    if (m->usage & QB_INIT) markuse(m, QB_INIT, 2);
    m = ringnext(m, start, true);
    if (m == start) break;
  }
}

void eqvcomcom(locsym *a, int64_t oa, locsym *b, int64_t ob)
{
  if (a->link != b->link || b->offset + oa != a->offset + ob) {
    msgargs[0].setsym(a);
    msgargs[1].setsym(b);
    atline();
    errmsg(171, "yy");
  }
  if (!a->partner) a->partner = b;
  if (!b->partner) b->partner = a;
}

static void appendmember(locsym *blk, locsym *m)
{
  comnode *node = (comnode *)qcalloc(localpool, sizeof(comnode));
  node->sym = m;
  node->bits = eqvline;
  comnode **tail = &blk->members.common;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

// A member moved into the block at its new offset; the block grows to the member's end.
static void placemember(locsym *blk, locsym *m, int64_t off)
{
  if (off < 0) {
    msgargs[0].setsym(eqvcur);
    msgargs[1].setsym(eqvprev);
    msgargs[2].setsym(blk);
    msgargs[3].setint((int32_t)-off);
    atline();
    errmsg(172, "yyyd");
    off = 0;
  }
  m->offset = off;
  if (blk->size == SIZE_UNKNOWN) return;
  int64_t end;
  if (m->size == SIZE_UNKNOWN || __builtin_add_overflow(off, m->size, &end)) blk->size = SIZE_UNKNOWN;
  else if (end > blk->size) blk->size = end;
}

void eqvintocom(locsym *c, int64_t oc, locsym *r, int64_t orr)
{
  locsym *blk = c->link;
  int64_t shift = orr - r->offset + (c->offset - oc);
  if (!r->partner || r->partner->size == c->size) r->partner = c;
  if (!c->partner) c->partner = r;
  bool inring = r->flags & CP_EQVGRP;
  locsym *m = r;
  for (int64_t k = 0; k < ringbound && blk; k++) {
    locsym *next = ringnext(m, r, inring);
    m->flags = (uint8_t)((m->flags & ~CP_EQVGRP) | CP_COMBLK);
    m->link = blk;
    markuse(m, QB_ALI, 2);
    appendmember(blk, m);
    placemember(blk, m, m->offset + shift);
    if (next == r) break;
    m = next;
  }
  if (blk) remarkinit(blk, true);
}

void eqvrings(locsym *a, int64_t oa, locsym *b, int64_t ob)
{
  locsym *succ = a->flags & CP_EQVGRP ? a->link : a;
  if (!succ) succ = a;
  a->flags |= CP_EQVGRP;
  a->link = b;
  a->partner = b;
  int64_t shift = ob - b->offset + (a->offset - oa);
  bool inring = b->flags & CP_EQVGRP;
  b->flags |= CP_EQVGRP;
  locsym *m = b, *last = b;
  for (int64_t k = 0; k < ringbound; k++) {
    if (m == a) {
      if (shift != 0) {
        msgargs[0].setsym(a);
        msgargs[1].setsym(b);
        atline();
        errmsg(173, "yy");
      }
    } else {
      m->offset += shift;
    }
    last = m;
    locsym *next = inring || m == a ? ringnext(m, b, true) : b;
    if (next == b) break;
    m = next;
  }
  last->link = succ;
  last->partner = succ;
  remarkinit(a, false);
}

// The element offset of the object, column-major; false when the object ends here.
static bool elemoffset(const eqvrec *r, locsym *s, int rank, bool linear, int64_t *eoff)
{
  int64_t off = 0, mult = 1;
  int i = 0;
  for (const dimnode *d = s->dims; d; d = d->next, i++) {
    if (d->flags & DIM_NONCONST) return false;
    int64_t lower = d->lower, upper = d->upper;
    if (!linear) {
      int64_t sub = i < (int)r->nsubs && i < EQVSUBS ? r->subs[i] : lower;
      if (sub < lower || sub > upper) {
        msgargs[0].setsym(s);
        msgargs[1].setint(i + 1);
        atline();
        errmsg(176, "yd");
        return false;
      }
      int64_t step;
      if (__builtin_sub_overflow(sub, lower, &step) || __builtin_mul_overflow(step, mult, &step) ||
          __builtin_add_overflow(off, step, &off))
        return false;
    }
    if (__builtin_mul_overflow(mult, boundsextent(lower, upper), &mult)) return false;
  }
  if (linear && __builtin_sub_overflow((int64_t)r->subs[0], s->dims->lower, &off)) return false;
  if (off < 0 || off >= mult) {
    msgargs[0].setsym(s);
    msgargs[1].setint(rank + 1);
    atline();
    errmsg(176, "yd");
  }
  *eoff = off;
  return true;
}

// Checks one object; answers its offset through *off, false when it takes no part in the group.
static bool eqvcheck(const eqvrec *r, locsym *s, int64_t *off)
{
  bool ok = s->sclass == SC_VAR || (langlevel >= 2 && s->sclass == SC_REC90);
  if (!ok) {
    symmsg(229, s);
    return false;
  }
  if (s->flags & CP_PTRBASED) {
    symmsg(241, s);
    return false;
  }
  int rank = symrank(s);
  int n = (int)r->nsubs;
  if (rank == 0 && n > 0) {
    msgargs[0].setsym(s);
    msgargs[1].setint(n);
    atline();
    errmsg(174, "yd");
    return false;
  }
  bool linear = false;
  if (n != 0 && n != rank) {
    if (n == 1 && (dialect & 0x10A)) {
      msgargs[0].setint(rank);
      msgargs[1].setsym(s);
      atline();
      condmsg(9021, "dy");
      linear = true;
    } else {
      msgargs[0].setint(rank);
      msgargs[1].setsym(s);
      msgargs[2].setint(n);
      atline();
      errmsg(175, "dyd");
      return false;
    }
  }
  int64_t eoff = 0;
  if (!elemoffset(r, s, rank, linear, &eoff)) return false;
  int64_t coff = 0;
  if (r->first >= 1 || r->last >= 1) {
    coff = r->first >= 1 ? r->first - 1 : 0;
    if (s->type.code != DT_CHAR) {
      symmsg(177, s);
    } else {
      int32_t len = PGetQCharsize(&s->type);
      if (len > 0 && (len < r->first || len < r->last)) symmsg(169, s);
    }
  }
  int64_t size = elemsize(&s->type);
  if (size <= 0) return false;
  // A subscript far outside the array (reported above) gives an offset past the 64-bit range:
  // the object then takes no part in the group.
  int64_t bytes;
  if (__builtin_mul_overflow(eoff, size, &bytes) || __builtin_add_overflow(coff, bytes, &bytes) || bytes == INT64_MIN)
    return false;
  *off = -bytes;
  return true;
}

// Joins the object with the group's first usable object by their COMMON and ring state.
static void eqvjoin(locsym *p, int64_t po, locsym *s, int64_t so)
{
  bool pc = p->flags & CP_COMBLK, sc = s->flags & CP_COMBLK;
  eqvprev = p;
  eqvcur = s;
  if (pc && sc) eqvcomcom(p, po, s, so);
  else if (pc) eqvintocom(p, po, s, so);
  else if (sc) eqvintocom(s, so, p, po);
  else if (p->flags & CP_EQVGRP) eqvrings(p, po, s, so);
  else eqvrings(s, so, p, po);
}

void chkequiv()
{
  if (neqvrecs == 0 || !eqvfpno) {
    neqvrecs = 0;
    return;
  }
  ringbound = 1;
  if (scopelevel >= 1 && scopelevel <= MAXSCOPE)
    for (const locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) ringbound++;
  iseek(eqvfpno, 0);
  locsym *prev = nullptr;
  int64_t prevoff = 0;
  for (int k = 0; k < neqvrecs; k++) {
    eqvrec r;
    if (iread(eqvfpno, &r, (int)sizeof r) != (int)sizeof r) break;
    eqvline = r.line;
    int64_t off = 0;
    if (r.sym && eqvcheck(&r, r.sym, &off)) {
      if (!prev) prev = r.sym, prevoff = off;
      else eqvjoin(prev, prevoff, r.sym, off);
    }
    if (!r.more) prev = nullptr;
  }
  neqvrecs = 0;
}

// ======================================================================================
// DATA
// ======================================================================================

static dataobjent dobjs[NDATAOBJS];
static datavalent dvals[NDATAVALS];
static int64_t dcounts[NDATAOBJS];

// The element count each object takes values for; 0 when a bound is not constant.
static void datacounts(int n)
{
  for (int i = 0; i < n; i++) {
    locsym *s = dobjs[i].sym;
    int nsubs = dobjs[i].nsubs;
    if (nsubs < 0) {
      nsubs = -nsubs;
      if (s->type.code != DT_CHAR) symmsg(177, s);
    }
    int rank = symrank(s);
    dcounts[i] = 1;
    if (s->attrs & SA_POINTER) continue; // the pointer itself takes one value, NULL()
    if (dobjs[i].selected) {
      dcounts[i] = dobjs[i].selected > 0 ? dobjs[i].selected : 0;
      continue;
    }
    if (nsubs == rank) continue;
    if (nsubs == 0) {
      dcounts[i] = elemcount(s);
      continue;
    }
    msgargs[0].setint(rank);
    msgargs[1].setsym(s);
    msgargs[2].setint(nsubs);
    atline();
    errmsg(175, "dyd");
  }
}

static int32_t countsum(int64_t first, const int64_t *rest, int nrest)
{
  int64_t sum = first;
  for (int k = 0; k < nrest && sum < INT32_MAX; k++) sum += rest[k];
  return sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
}

static void countmsg(int number, int32_t count, const locsym *s)
{
  msgargs[0].setint(count);
  msgargs[1].setsym(s);
  atline();
  errmsg(number, "dy");
}

// A value whose type does not fit the variable's; one message for a run of the same pair.
static void datatypes(const locsym *s, int code, int *lastvar, int *lastval)
{
  int vm = dtinfo[(uint8_t)s->type.code % NDTINFO].mask & ~512;
  int wm = dtinfo[(uint8_t)code % NDTINFO].mask & ~512;
  if (!vm || !wm || (vm & wm)) return;
  if (*lastvar == s->type.code && *lastval == code) return;
  *lastvar = s->type.code;
  *lastval = code;
  msgargs[0].setint(code);
  msgargs[1].setint(s->type.code);
  msgargs[2].setsym(s);
  atline();
  errmsg((vm & 0x47E) && (wm & 0x47E) ? 261 : 222, "tty");
}

// Objects and values in step: the element count of each object against the repeat counts.
static void datamatch(int n, int m)
{
  int i = 0, j = 0, lastvar = -1, lastval = -1;
  int64_t elems = n ? dcounts[0] : 0, reps = m ? dvals[0].repeat : 0;
  for (;;) {
    if (i >= n) {
      if (j < m) {
        int64_t rest[1] = {0};
        for (int k = j + 1; k < m; k++) rest[0] += dvals[k].repeat;
        countmsg(259, countsum(reps, rest, 1), dobjs[n - 1].sym);
      }
      return;
    }
    if (j >= m) {
      countmsg(260, countsum(elems, dcounts + i + 1, n - i - 1), dobjs[i].sym);
      return;
    }
    const locsym *s = dobjs[i].sym;
    int code = dvals[j].code;
    if (elems <= 0) return;
    if ((dialect & 0x40) && (code == DT_THOL || code == DT_BHOL || (code == DT_CHAR && s->type.code != DT_CHAR))) return;
    // A pointer takes NULL() or a target and nothing else, they nothing but a pointer.
    bool pointer = (s->attrs & SA_POINTER) != 0;
    if (pointer != (code == DATANULL || code == DATATARGET)) {
      atline();
      errmsg(pointer ? 734 : 69, "");
      return;
    }
    if (!pointer) datatypes(s, code, &lastvar, &lastval);
    if (elems == reps) {
      i++, j++;
      if (i < n) elems = dcounts[i];
      if (j < m) reps = dvals[j].repeat;
    } else if (elems > reps) {
      elems -= reps;
      if (++j < m) reps = dvals[j].repeat;
    } else {
      reps -= elems;
      if (++i < n) elems = dcounts[i];
    }
  }
}

void chkdata()
{
  if (ndatarecs == 0 || !datafpno) {
    ndatarecs = 0;
    return;
  }
  iseek(datafpno, 0);
  for (int k = 0; k < ndatarecs; k++) {
    uint32_t head[2], line;
    if (iread(datafpno, head, (int)sizeof head) != (int)sizeof head) break;
    if (head[0] >= (uint32_t)NDATAOBJS || head[1] >= (uint32_t)NDATAVALS) break;
    int n = (int)head[0], m = (int)head[1];
    if (n && iread(datafpno, dobjs, n * DATAOBJSIZE) != n * DATAOBJSIZE) break;
    if (m && iread(datafpno, dvals, m * DATAVALSIZE) != m * DATAVALSIZE) break;
    if (iread(datafpno, &line, (int)sizeof line) != (int)sizeof line) break;
    eqvline = line;
    datacounts(n);
    datamatch(n, m);
  }
  ndatarecs = 0;
}
