// The implied DOs of a DATA object list and the constant positions of the objects inside them: a
// subscript or substring position there is an expression of constants and the loops' variables,
// worked out here at each end of every loop, so that one outside the object's bounds or length is
// reported on its DATA statement (176, 169) as a constant one outside any loop is.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

constexpr int DATALOOPS = 6;    // loops whose ends are combined: 2^6 evaluations of a position
constexpr int POSDEPTH = 32;    // parentheses nested in a position; deeper ones are not worked out
constexpr uint8_t LOWERVAR = 1 | 2;                // bound flags: the lower bound is not constant
constexpr uint8_t UPPERVAR = 4 | 8 | 16 | 32 | 64; // the upper one is not, or is assumed or 1 of a dummy

struct dataloop {
  locsym *var;
  int64_t first, last; // the values of the first and the last pass
  bool known;          // both are known
  bool empty;          // the loop makes no pass
};
static dataloop loops[DATALOOPS];
static int nloops;      // loops pushed, deeper ones counted but not kept
static int64_t at[DATALOOPS]; // the value each kept loop's variable has in the evaluation

void dataloopreset() { nloops = 0; }

void dataloopopen(locsym *var, bool known, int64_t first, int64_t last, int64_t step)
{
  int n = nloops++;
  if (n < 0 || n >= DATALOOPS) return;
  dataloop &l = loops[n];
  l = dataloop{};
  l.var = var;
  l.known = known && step != 0;
  if (!l.known) return;
  l.first = first;
  l.empty = step > 0 ? last < first : last > first;
  // The last pass is first + k * step for the largest k in range; the span fits unsigned.
  uint64_t span = step > 0 ? (uint64_t)last - (uint64_t)first : (uint64_t)first - (uint64_t)last;
  uint64_t by = step > 0 ? (uint64_t)step : 0 - (uint64_t)step;
  l.last = l.empty ? first : (int64_t)((uint64_t)first + (span / by) * (uint64_t)step);
}

void dataloopclose()
{
  if (nloops > 0) nloops--;
}

// ------------------------------------------------------------------ evaluation

struct posscan {
  int p, end;  // next character, end of the position's text
  int depth;
  bool ok;     // every primary is a constant or a kept loop's variable
};

static int64_t sum(posscan &s);

// The next token inside the text without reading it: its type, start and length.
static int ahead(const posscan &s, int *start, int *len)
{
  int q = s.p, type;
  peektok(&q, start, len, &type);
  return *start < s.end ? type : 0;
}

static bool aheadis(const posscan &s, uint8_t c)
{
  int start, len;
  return ahead(s, &start, &len) == TT_OTHER && len == 1 && stmtbuf[start] == c;
}

static void skip(posscan &s)
{
  int start, len, type;
  peektok(&s.p, &start, &len, &type);
}

static int64_t fail(posscan &s)
{
  s.ok = false;
  return 0;
}

// A name: a kept loop's variable, or a named integer constant of known value.
static int64_t named(posscan &s, int start, int len)
{
  const locsym *sym = loc_lookup((const char *)stmtbuf + start, len, 0, 0);
  if (!sym) return fail(s);
  for (int i = 0; i < nloops && i < DATALOOPS; i++)
    if (loops[i].var == sym) return loops[i].known ? at[i] : fail(s);
  int64_t v;
  if (sym->sclass != SC_PAR || !sym->members.value || !intvalr(&sym->type, (const cvalue *)sym->members.value, &v))
    return fail(s);
  return v;
}

static int64_t primary(posscan &s)
{
  int start, len, type = ahead(s, &start, &len);
  if (type == TT_INT) {
    skip(s);
    int64_t v = 0;
    for (int i = 0; i < len; i++) {
      uint8_t c = stmtbuf[start + i];
      if (c < '0' || c > '9' || __builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c - '0', &v)) return fail(s);
    }
    return v;
  }
  if (type == TT_NAME) {
    skip(s);
    return named(s, start, len);
  }
  if (type == TT_OTHER && len == 1 && stmtbuf[start] == '(' && s.depth < POSDEPTH) {
    skip(s);
    s.depth++;
    int64_t v = sum(s);
    s.depth--;
    if (!aheadis(s, ')')) return fail(s);
    skip(s);
    return v;
  }
  return fail(s);
}

static int64_t product(posscan &s)
{
  int64_t v = primary(s);
  while (s.ok && (aheadis(s, '*') || aheadis(s, '/'))) {
    bool times = aheadis(s, '*');
    skip(s);
    if (aheadis(s, '*')) return fail(s); // a power is not worked out
    int64_t w = primary(s);
    if (!s.ok) return 0;
    if (times ? __builtin_mul_overflow(v, w, &v) : (w == 0 || (v == INT64_MIN && w == -1))) return fail(s);
    if (!times) v /= w;
  }
  return v;
}

static int64_t sum(posscan &s)
{
  bool minus = aheadis(s, '-');
  if (minus || aheadis(s, '+')) skip(s);
  int64_t v = product(s);
  if (minus && (v == INT64_MIN || !s.ok)) return fail(s);
  if (minus) v = -v;
  while (s.ok && (aheadis(s, '+') || aheadis(s, '-'))) {
    bool plus = aheadis(s, '+');
    skip(s);
    int64_t w = product(s);
    if (!s.ok || (plus ? __builtin_add_overflow(v, w, &v) : __builtin_sub_overflow(v, w, &v))) return fail(s);
  }
  return v;
}

// The value of the text from..to with the loops' variables at their values in at; false when it
// is not worked out.
static bool posvalue(int from, int to, int64_t *v)
{
  posscan s{from, to, 0, true};
  *v = sum(s);
  int start, len;
  return s.ok && ahead(s, &start, &len) == 0;
}

// Calls check with each combination of the loops' ends, the loop variables in at; false when a
// loop makes no pass, so that no object inside it is referenced.
template <typename F>
static bool eachcorner(F check)
{
  int n = nloops < DATALOOPS ? nloops : DATALOOPS;
  for (int i = 0; i < n; i++)
    if (loops[i].known && loops[i].empty) return false;
  for (int mask = 0; mask < (1 << n); mask++) {
    bool repeat = false;
    for (int i = 0; i < n; i++) {
      bool high = (mask >> i) & 1;
      // An unknown loop, or one of a single pass, has one corner only.
      if (high && (!loops[i].known || loops[i].first == loops[i].last)) repeat = true;
      at[i] = high ? loops[i].last : loops[i].first;
    }
    if (!repeat && !check()) return true;
  }
  return true;
}

// ------------------------------------------------------------------ checks

void datasubcheck(locsym *obj, int dim, int from, int to)
{
  const dimnode *d = obj->dims;
  for (int i = 0; d && i < dim; i++) d = d->next;
  if (!d || (obj->attrs & SA_POINTER)) return;
  bool lowok = !(d->flags & LOWERVAR), upok = !(d->flags & UPPERVAR);
  eachcorner([&] {
    int64_t v;
    if (!posvalue(from, to, &v)) return false;
    if (!((lowok && v < d->lower) || (upok && v > d->upper))) return true;
    msgloc(from);
    msgargs[0].setsym(obj);
    msgargs[1].setint(dim + 1);
    errmsg(176, "yd");
    return false;
  });
}

void datasubstrcheck(locsym *obj, int lofrom, int loto, int hifrom, int hito)
{
  int32_t len = obj->type.code == DT_CHAR ? PGetQCharsize(&obj->type) : 0;
  eachcorner([&] {
    int64_t lo = 1, hi = len;
    bool lok = lofrom >= loto || posvalue(lofrom, loto, &lo);
    bool hok = hifrom < hito ? posvalue(hifrom, hito, &hi) : len > 0;
    // The positions of an empty substring need not lie in the string from Fortran 90 on.
    if (lok && hok && hi < lo && langlevel != 1) return true;
    int pos = -1;
    if (lok && lofrom < loto && (lo < 1 || (len > 0 && lo > len))) pos = lofrom;
    else if (hok && hifrom < hito && (hi < 1 || (len > 0 && hi > len))) pos = hifrom;
    if (pos < 0) return true;
    msgloc(pos);
    msgargs[0].setsym(obj);
    errmsg(169, "y");
    return false;
  });
}
