// The integer values of a named-constant array or structure, collected while its initial value
// is analysed: the items of its array constructor (implied DOs of known bounds repeated with
// their control's values), the components of its structure constructors, a scalar for every
// element, or another such constant whole. Kept with the constant when every element is counted.
#include "statements.h"

#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// A slot's state: its value known, not known, or the control of the open implied DO at level
// state - VS_CONTROL, whose passes give it its values.
constexpr uint8_t VS_UNKNOWN = 0, VS_KNOWN = 1, VS_CONTROL = 2;
constexpr int VSLEVELS = 250; // implied-DO levels a slot can name; a deeper control is not known

static struct {
  bool on;      // collecting
  bool lost;    // a value of unknown element count, or more than CONSTVALSMAX slots: nothing is kept
  bool done;    // the constructor whose items are the values has closed
  bool structs; // the elements are structures: their constructors give the slots
  int depth;    // the constructor depth (acdepth) of the items
  int ncomps;   // slots an element
  int64_t want; // elements of the constant
  int64_t n;    // slots collected
  int64_t vals[CONSTVALSMAX];
  uint8_t state[CONSTVALSMAX];
} vc;

static bool collecting() { return vc.on && !vc.lost && !vc.done; }

// The number of a structure's components that its constructor gives, 0 when it is none.
static int compcount(const locsym *def)
{
  static conscomps cc; // kept between calls: its lists keep their room
  if (!def || def->sclass != SC_STRUCT90) return 0;
  conscompsof(def, &cc);
  return (int)cc.slots.size();
}

static const locsym *typedef90(const locsym *sym)
{
  return sym->type.code == DT_REC90 && sym->type.tag == 'q' ? sym->type.structsym : nullptr;
}

bool valuedconst(const locsym *sym)
{
  if (sym->sclass == SC_PARARR) return typgeneric(sym->type.code) == DT_INT && elemcount(sym) > 0;
  return sym->sclass == SC_PAR90REC && compcount(typedef90(sym)) > 0 && (!sym->dims || elemcount(sym) > 0);
}

void valuesbegin(const locsym *sym, int depth)
{
  vc.on = true;
  vc.lost = vc.done = false;
  vc.structs = sym->sclass == SC_PAR90REC;
  vc.ncomps = vc.structs ? compcount(typedef90(sym)) : 1;
  vc.depth = depth;
  vc.want = sym->dims ? elemcount(sym) : 1;
  vc.n = 0;
}

static void add(uint8_t state, int64_t v)
{
  if (vc.n >= CONSTVALSMAX) {
    vc.lost = true;
    return;
  }
  vc.state[vc.n] = state;
  vc.vals[vc.n++] = v;
}

// The state of the scalar value just analysed, which began at start: a known integer, the bare
// control of an open implied DO, or not known.
static uint8_t valuestate(int start, int64_t *v)
{
  *v = 0;
  if (expres.known && typgeneric(expres.type.code) == DT_INT && intvalr(&expres.type, &expres.value, v)) return VS_KNOWN;
  int p = start, from, len, type;
  peektok(&p, &from, &len, &type);
  if (type != TT_NAME || p != stmtpos) return VS_UNKNOWN;
  int level = impdolevel((const char *)stmtbuf + from, len);
  return level >= 0 && level < VSLEVELS ? (uint8_t)(VS_CONTROL + level) : VS_UNKNOWN;
}

// The named constant array whose whole value the text from start names alone, with its values.
static const constvals *wholeconst(int start)
{
  const locsym *s = expres.sym;
  int p = start, from, len, type;
  peektok(&p, &from, &len, &type);
  if (!s || type != TT_NAME || p != stmtpos || s->sclass != SC_PARARR) return nullptr;
  return constvalsof(s);
}

void valuesitem(uint32_t cls, int64_t elems, int start, int64_t before)
{
  if (!collecting() || acdepth != vc.depth) return;
  if (vc.structs) {
    // Only structure constructors give slots; any other item leaves its elements uncounted.
    int64_t slots;
    if (elems < 0 || __builtin_mul_overflow(elems, (int64_t)vc.ncomps, &slots) || vc.n - before != slots) vc.lost = true;
    return;
  }
  if (!isarrclass(cls)) {
    int64_t v;
    uint8_t st = valuestate(start, &v);
    add(st, v);
    return;
  }
  if (const constvals *w = wholeconst(start)) {
    if (w->ncomps != 1 || w->nelems != elems) {
      vc.lost = true;
      return;
    }
    for (int32_t i = 0; i < w->nelems && !vc.lost; i++) add(w->known[i] ? VS_KNOWN : VS_UNKNOWN, w->vals[i]);
    return;
  }
  if (elems < 0) {
    vc.lost = true;
    return;
  }
  for (int64_t i = 0; i < elems && !vc.lost; i++) add(VS_UNKNOWN, 0);
}

int64_t valuesmark() { return vc.n; }

void valuesimpdo(int64_t from, int level, bool valued, const int64_t bound[3])
{
  if (!collecting() || acdepth != vc.depth) return;
  if (!valued || bound[2] == 0 || from > vc.n) {
    vc.lost = true;
    return;
  }
  int64_t len = vc.n - from, step = bound[2], passes = 0, span;
  if (__builtin_sub_overflow(bound[1], bound[0], &span) || span == INT64_MIN) {
    vc.lost = true;
    return;
  }
  if ((step > 0 && span >= 0) || (step < 0 && span <= 0)) passes = span / step + 1;
  if (len == 0) return; // no items, or items of no elements: nothing to repeat
  if (passes > CONSTVALSMAX || from + len * passes > CONSTVALSMAX) {
    vc.lost = true;
    return;
  }
  uint8_t control = level >= 0 && level < VSLEVELS ? (uint8_t)(VS_CONTROL + level) : VS_UNKNOWN;
  // The later passes are copies of the first, written before the first takes its own values.
  for (int64_t p = passes - 1; p >= 0; p--) {
    int64_t value = bound[0] + p * step;
    for (int64_t i = 0; i < len; i++) {
      int64_t to = from + p * len + i, at = from + i;
      uint8_t st = vc.state[at];
      vc.vals[to] = st == control ? value : vc.vals[at];
      vc.state[to] = st == control ? VS_KNOWN : st;
    }
  }
  vc.n = from + len * (passes > 0 ? passes : 0);
}

int valuesstruct(const locsym *def, int nslots)
{
  if (!collecting() || !vc.structs || acdepth != vc.depth) return -1;
  if (compcount(def) != vc.ncomps || nslots != vc.ncomps) {
    vc.lost = true;
    return -1;
  }
  int64_t base = vc.n;
  for (int i = 0; i < vc.ncomps && !vc.lost; i++) add(VS_UNKNOWN, 0);
  return vc.lost ? -1 : (int)base;
}

void valuescomp(int base, int slot, int start)
{
  if (base < 0 || !collecting() || slot < 0 || slot >= vc.ncomps || base + slot >= vc.n) return;
  int64_t v;
  uint8_t st = valuestate(start, &v);
  vc.state[base + slot] = st;
  vc.vals[base + slot] = v;
}

void valuesclosed()
{
  if (vc.on && acdepth + 1 == vc.depth) vc.done = true;
}

void valuesplain(int start, bool known, int64_t v)
{
  if (!collecting() || vc.structs) return;
  if (known) {
    for (int64_t i = 0; i < vc.want && !vc.lost; i++) add(VS_KNOWN, v);
  } else if (const constvals *w = wholeconst(start)) {
    for (int64_t i = 0; i < (int64_t)w->nelems * w->ncomps && !vc.lost; i++)
      add(w->known[i] ? VS_KNOWN : VS_UNKNOWN, w->vals[i]);
  }
}

void valuesend(locsym *sym, bool ok)
{
  bool on = vc.on;
  vc.on = false;
  if (!on || !ok || vc.lost) return;
  int64_t elems = vc.want;
  int64_t slots;
  if (elems < 1 || __builtin_mul_overflow(elems, (int64_t)vc.ncomps, &slots) || vc.n != slots) return;
  static uint8_t known[CONSTVALSMAX];
  for (int64_t i = 0; i < vc.n; i++) known[i] = vc.state[i] == VS_KNOWN;
  setconstvals(sym, vc.vals, known, (int32_t)elems, vc.ncomps);
}
