// The integer values of named-constant arrays and structures, kept in the symbol's extension in
// the pool of the symbol, so that a constant subscript or component of one is a known value
// wherever the constant is seen (its unit, a contained unit, a unit that uses its module).
#include "symbols.h"

#include <cstring>

static bool valuedclass(const locsym *s) { return s->sclass == SC_PARARR || s->sclass == SC_PAR90REC; }

const constvals *constvalsof(const locsym *sym)
{
  return sym && valuedclass(sym) && sym->ext ? sym->ext->data.values : nullptr;
}

static constvals *newvals(const int64_t *vals, const uint8_t *known, int32_t nelems, int32_t ncomps, qlist *pool)
{
  size_t n = (size_t)nelems * (size_t)ncomps;
  constvals *v = (constvals *)qcalloc(pool, sizeof(constvals));
  v->nelems = nelems;
  v->ncomps = ncomps;
  v->vals = (int64_t *)qmalloc(pool, n * sizeof(int64_t));
  v->known = (uint8_t *)qmalloc(pool, n);
  memcpy(v->vals, vals, n * sizeof(int64_t));
  memcpy(v->known, known, n);
  return v;
}

void setconstvals(locsym *sym, const int64_t *vals, const uint8_t *known, int32_t nelems, int32_t ncomps)
{
  if (!sym || !valuedclass(sym) || nelems < 1 || ncomps < 1 || (int64_t)nelems * ncomps > CONSTVALSMAX) return;
  symext *x = getsymext(sym);
  if (x) x->data.values = newvals(vals, known, nelems, ncomps, localpool);
}

constvals *copyconstvals(const constvals *v, qlist *pool)
{
  return v ? newvals(v->vals, v->known, v->nelems, v->ncomps, pool) : nullptr;
}

bool constslot(const locsym *sym, int64_t slot, int64_t *v)
{
  const constvals *c = constvalsof(sym);
  if (!c || slot < 0 || slot >= (int64_t)c->nelems * c->ncomps || !c->known[slot]) return false;
  *v = c->vals[slot];
  return true;
}
