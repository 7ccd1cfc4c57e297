// Storage sizes of the unit's variables, records, structures and COMMON blocks, computed at the
// first executable statement after the remaining names got their implicit types. A size of -2
// cannot be determined and propagates; 0 means not yet computed.
#include "symbols.h"

constexpr int SIZEDEPTH = 1000; // structures nested inside each other while sizing; deeper counts -2

static int sizedepth; // structures being sized, outermost first

static int64_t mulsize(int64_t a, int64_t b)
{
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? SIZE_UNKNOWN : r;
}

int64_t elemcount(const locsym *sym)
{
  int64_t n = 1;
  for (const dimnode *d = sym->dims; d; d = d->next) {
    if (d->flags & DIM_NONCONST) return 0;
    if (__builtin_mul_overflow(n, boundsextent(d->lower, d->upper), &n)) return 0;
  }
  return n;
}

int64_t elemsize(const typedesc *t)
{
  if (t->code == DT_CHAR) return PGetQCharsize(t);
  if (t->code <= DT_UNK || t->code >= NDTINFO - 1) return 0;
  return dtinfo[t->code].size;
}

void varsize(locsym *sym)
{
  if (sym->type.code == DT_UNK) implicittype(sym, 0);
  int64_t count = elemcount(sym), each = elemsize(&sym->type);
  if (count == 0 || each <= 0) sym->size = SIZE_UNKNOWN;
  else sym->size = sym->attrs & SA_POINTER ? 4 : mulsize(count, each);
}

void recsize(locsym *sym)
{
  int64_t count = elemcount(sym);
  if (count == 0) {
    sym->size = SIZE_UNKNOWN;
    return;
  }
  if (sym->attrs & SA_POINTER) {
    sym->size = mulsize(4, count);
    return;
  }
  locsym *def = IsQStructsym(&sym->type) ? PGetQStructsym(&sym->type) : nullptr;
  if (!def) {
    sym->size = SIZE_UNKNOWN;
    return;
  }
  if (def->size == 0) structsize(def);
  sym->size = def->size == SIZE_UNKNOWN ? SIZE_UNKNOWN : mulsize(count, def->size);
}

static bool isrecord(const locsym *sym)
{
  return sym->sclass == SC_REC || sym->sclass == SC_REC90 || sym->type.code == DT_REC || sym->type.code == DT_REC90;
}

void structsize(locsym *def)
{
  if (sizedepth >= SIZEDEPTH) {
    def->size = SIZE_UNKNOWN;
    return;
  }
  // While its components are sized the structure counts as undeterminable, so that a type that
  // contains itself, directly or through others, ends with -2.
  def->size = SIZE_UNKNOWN;
  sizedepth++;
  int64_t total = 0;
  for (symnode *n = def->members.list; n; n = n->next) {
    locsym *comp = n->sym;
    // A type parameter is the type's, no storage of its objects.
    if (!comp || (comp->attrs & SA_TYPEPARAM)) continue;
    if (comp->size == 0) {
      if (isrecord(comp)) recsize(comp);
      else varsize(comp);
    }
    if (comp->size == SIZE_UNKNOWN || __builtin_add_overflow(total, comp->size, &total)) {
      total = SIZE_UNKNOWN;
      break;
    }
  }
  sizedepth--;
  def->size = total;
}

void comsize(locsym *blk)
{
  int64_t total = 0;
  for (comnode *n = blk->members.common; n; n = n->next) {
    locsym *m = n->sym;
    if (!m || (m->usage & QB_ALI)) continue;
    m->offset = total;
    if (m->size == 0) {
      if (m->sclass == SC_VAR) varsize(m);
      else if (m->sclass == SC_REC || m->sclass == SC_REC90) recsize(m);
      else m->size = SIZE_UNKNOWN;
    }
    if (total != SIZE_UNKNOWN && (m->size == SIZE_UNKNOWN || __builtin_add_overflow(total, m->size, &total)))
      total = SIZE_UNKNOWN;
  }
  blk->size = total;
}

void unitsizes()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) {
    int c = s->sclass;
    if ((c == SC_UNK || c == SC_VAR || c == SC_FUNC) && s->type.code == DT_UNK && !modprocwaits(s)) implicittype(s, 0);
    c = s->sclass;
    if (c == SC_VAR && s->size == 0) varsize(s);
    else if ((c == SC_REC || c == SC_REC90) && s->size == 0) recsize(s);
    else if ((c == SC_STRUCT || c == SC_STRUCT90) && s->size == 0) structsize(s);
    else if (c == SC_COM) comsize(s);
  }
}
