// The argument list of a generic reference: the candidates made at the start, each argument
// scored and bound to the dummy of the best candidate (or handed over to an intrinsic of the same
// name), and after the list the final choice, its missing arguments, and the chosen specific's
// record marked called.
#include "expr.h"

#include "../global/global.h"

#include <cstdio>

constexpr uint64_t DUM_OMITTABLE = 0x400; // a dummy's usage bit: it may be left out

void genericsetup(callstate *cs)
{
  cs->cands = gencands(cs->sym, cs->glorec, cs->pool);
  if (!cs->cands) {
    cs->known = cs->checking = 0;
  } else {
    cs->known = 1;
    cs->genrec = cs->glorec;
    cs->ndummies = genmaxargs(cs->cands, cs->glorec);
  }
  const glosym *g = (const glosym *)cs->glorec;
  if (g && g->sclass == SC_FUNC && g->type.code != DT_UNK) setfntype(cs->sym, cs->glorec);
  cs->row = intrsearch(symname(cs->sym));
}

// The candidate's record stands for the callee from now on.
static void choose(callstate *cs, gencand *c)
{
  cs->chosen = c;
  if (!c || !c->globalnum || !readsymb(c->globalnum, cs->chosenbuf)) return;
  cs->glorec = cs->chosenbuf.data();
  cs->ndummies = c->ndummies > 0 ? uint32_t(c->ndummies) : 0;
  setfntype(cs->sym, cs->glorec);
}

// An intrinsic form of the generic's name took the argument: the rest is an intrinsic reference
// of a private copy of the callee.
static int tointrinsic(callstate *cs, actarg *a, const intrdesc *const *entry, uint32_t index, const expresult &r)
{
  locsym *copy = loc_callee_copy(cs->sym);
  if (!copy) return 0;
  copy->qual = SQ_INTRINSIC;
  cs->sym = copy;
  cs->entry = entry;
  cs->form = *entry;
  cs->cands = cs->chosen = nullptr;
  cs->known = 0;
  cs->glorec = nullptr;
  cs->genrec = nullptr;
  cs->nflags = INTRFLAGS;
  cs->flags = (uint8_t *)qcalloc(cs->pool, INTRFLAGS);
  cs->checking = 1;
  selreported = 0;
  movealloc_from = nullptr;
  a->index = index;
  if (index < uint32_t(INTRFLAGS)) {
    cs->flags[index] = 1;
    cs->ranks[index] = a->op.rank;
    cs->sizes[index] = r.nelems;
  }
  if (index == 0) firstargtype = a->op.type.code;
  if (index != cs->nread) cs->reorder = 1;
  if (!a->op.isconst) cs->allconst = 0;
  if (!isvalclass(a->cls) && a->op.sym) intrusage(int(index), int(a->pos), cs->form, r);
  return 1;
}

int genericargument(callstate *cs, actarg *a, const char *keyword, int kwbefore, const expresult &r)
{
  uint32_t nbefore = cs->nread;
  gencand *best = genscore(cs->cands, nbefore, keyword, a);
  if (gennomatch(cs->cands, cs->sym, cs->genrec) < 0) {
    best = nullptr;
    cs->chosen = nullptr;
  }
  if (cs->row && (nbefore == 0 || !kwbefore)) {
    uint32_t index = 0;
    const intrdesc *const *entry = genintrin(best, keyword, cs->head, a, nbefore, &cs->row, &index);
    if (entry) return tointrinsic(cs, a, entry, index, r);
  }
  // No specific takes the argument's type, nor an intrinsic form: the reference matches none.
  if (!best && genuntaken(cs->cands) && gennomatch(cs->cands, cs->sym, cs->genrec) < 0) {
    cs->chosen = nullptr;
    return -1;
  }
  if (!best) {
    if (!cs->chosen) return -1;
    cs->checking = 0;
    return 0;
  }
  a->index = best->lastidx;
  if (best != cs->chosen) choose(cs, best);
  return 0;
}

// The record's usage gets the called bit, and so does the definition of an interface body.
static void markcalled(uint32_t num, symbuf &buf)
{
  glosym *g = gsym(buf);
  g->usage |= QB_CALLED;
  uint32_t ring = (g->attrs & SA_SCOPE2) ? g->ring : 0;
  writesymh(num, buf);
  symbuf def;
  if (ring && readsymb(ring, def)) {
    gsym(def)->usage |= QB_CALLED;
    writesymh(ring, def);
  }
}

// The dummies after the last argument: optional ones may be left out; a generic whose choice
// needs more arguments reports them as insufficient.
static void genericmissing(callstate *cs)
{
  if (cs->kwseen) {
    if (candmissing(cs->chosen) < 0) cs->checking = 0;
    return;
  }
  uint32_t i = cs->nread;
  const gloarg *d;
  while ((d = gloargat(cs->glorec, i)) && (d->attrs & SA_OPTIONAL)) i++;
  if (!d) {
    if (cs->chosen && cs->nread <= cs->ndummies) genambig(cs->cands, cs->chosen, cs->sym);
    return;
  }
  if (d->usage & DUM_OMITTABLE) return;
  if (constructorgeneric(cs->sym)) {
    cs->chosen = nullptr;
    return;
  }
  static char text[MAXNAME + 48];
  const glosym *g = (const glosym *)cs->glorec;
  snprintf(text, sizeof text, "routines (insufficient arguments for %s)", g->name ? g->name : "");
  msgargs[0].setstr(symname(cs->sym));
  msgargs[1].setstr(text);
  errmsg(834, "ss");
  cs->chosen = nullptr;
}

// An intrinsic of the name that may be referenced without arguments (all of them optional).
static bool intrinsicnoargs(const char *name)
{
  const intrname *row = intrsearch(name);
  for (const intrdesc *const *e = row ? row->forms : nullptr; e && *e; e++) {
    if (!intravail(*e)) continue;
    const intrkw *k = (*e)->keywords;
    if ((*e)->nargs == 0 || (k && k->keyword && (k->flags & KW_OPTIONAL))) return true;
  }
  return false;
}

void genericfinish(callstate *cs)
{
  gencand *before = cs->chosen;
  if (cs->chosen) cs->chosen = genbest(cs->cands, cs->chosen, cs->nread);
  else if (cs->nread == 0) {
    // A specific without dummies is the reference, before any intrinsic of the generic's name;
    // without one, an intrinsic that takes no arguments is.
    cs->chosen = gennoargs(cs->cands);
    if (!cs->chosen && intrinsicnoargs(symname(cs->sym))) return;
  }
  if (cs->chosen != before) choose(cs, cs->chosen);
  genericmissing(cs);
  if (!cs->chosen || !cs->chosen->globalnum || cs->glorec != cs->chosenbuf.data()) return;
  setfntype(cs->sym, cs->glorec);
  markcalled(cs->chosen->globalnum, cs->chosenbuf);
}
