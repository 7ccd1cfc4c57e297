// Equivalence of STRUCTURE and derived-type definitions: two local ones, a global one against a
// local one, and two global ones. Component types nest and may point back at their own type: each
// walk keeps its open comparisons on a stack of its own, so no nesting reaches the C++ stack, and a
// pair of definitions met again counts as equal.
#include "symbols.h"

#include "../global/global.h"

#include <cstring>
#include <unordered_set>
#include <vector>

static_assert(sizeof(typedesc) <= 24, "a global record keeps 24 bytes for the type");

// The pairs of definitions one top-level call has met. Any pair that differs makes the whole
// answer 0 at once, so a pair met again is either still being compared (a cycle) or matched.
struct defpair {
  uintptr_t a, b;
  bool operator==(const defpair &o) const { return a == o.a && b == o.b; }
};

struct defpairhash {
  size_t operator()(const defpair &p) const { return std::hash<uintptr_t>()(p.a * 0x9E3779B97F4A7C15u ^ p.b); }
};

using pairset = std::unordered_set<defpair, defpairhash>;

static bool metbefore(pairset &pairs, uintptr_t a, uintptr_t b) { return !pairs.insert({a, b}).second; }

static bool isdef(const locsym *s) { return s->sclass == SC_STRUCT || s->sclass == SC_STRUCT90; }

static bool structtype(int code) { return code == DT_REC || code == DT_REC90; }

// ---- two local definitions ----

// A derived type imported by USE keeps, in its partner field, the module-table record of the module
// that defined it, so that the same type reached under two local names or along two USE paths is
// one type.
static const locsym *typeorigin(const locsym *def)
{
  return def->sclass == SC_STRUCT90 && def->partner ? def->partner : def;
}

bool sametypedef(const locsym *a, const locsym *b)
{
  return a == b || (a && b && typeorigin(a) == typeorigin(b));
}

struct llstep {
  const symnode *ca, *cb; // the next components of the two definitions
};

// The nested comparison two components of structure type ask for: -1 unequal, 0 nothing more
// to compare, 1 push the two definitions.
static int llnested(const typedesc &x, const typedesc &y, pairset &pairs,
                    const locsym **sa, const locsym **sb)
{
  if (x.tag != 'q' || y.tag != 'q') return x.tag == y.tag && x.glostruct == y.glostruct ? 0 : -1;
  *sa = x.structsym, *sb = y.structsym;
  if (sametypedef(*sa, *sb)) return 0;
  if (!*sa || !*sb || (*sa)->sclass != (*sb)->sclass || !isdef(*sa)) return -1;
  return metbefore(pairs, (uintptr_t)*sa, (uintptr_t)*sb) ? 0 : 1;
}

int samestruct_LL(const locsym *a, const locsym *b)
{
  if (!a || !b) return 0;
  if (sametypedef(a, b)) return 1;
  if (a->sclass != b->sclass || !isdef(a)) return 0;
  static std::vector<llstep> stack;
  static pairset pairs;
  stack.clear();
  pairs.clear();
  metbefore(pairs, (uintptr_t)a, (uintptr_t)b);
  stack.push_back({a->members.list, b->members.list});
  while (!stack.empty()) {
    llstep &s = stack.back();
    if (!s.ca || !s.cb) {
      if (s.ca || s.cb) return 0;
      stack.pop_back();
      continue;
    }
    const locsym *x = s.ca->sym, *y = s.cb->sym;
    s.ca = s.ca->next, s.cb = s.cb->next;
    if (!x || !y || x->type.code != y->type.code || elemcount(x) != elemcount(y)) return 0;
    if (!structtype(x->type.code)) continue;
    const locsym *sa = nullptr, *sb = nullptr;
    int r = llnested(x->type, y->type, pairs, &sa, &sb);
    if (r < 0) return 0;
    if (r > 0) stack.push_back({sa->members.list, sb->members.list});
  }
  return 1;
}

// ---- global records ----

static unsigned char recbuf[BIGSYM]; // one whole record at a time; its entries are copied out

static uint32_t getu32(const unsigned char *p)
{
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

static int32_t geti32(const unsigned char *p)
{
  int32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

static typedesc gettype(const unsigned char *rec)
{
  typedesc t;
  memcpy(&t, rec + GLOTYPEOFF, sizeof t);
  return t;
}

// Appends the component numbers of global structure n to the list; false when there is no such
// record or its entries do not fit its buffer.
static bool readcomponents(uint32_t n, std::vector<uint32_t> &list, size_t *count)
{
  if (!n || !readsymb(n, recbuf)) return false;
  uint32_t k = getu32(recbuf + GLONENTOFF);
  if (k > (uint32_t)(BIGSYM - GLOENTOFF) / 4) return false;
  for (uint32_t i = 0; i < k; i++) list.push_back(getu32(recbuf + GLOENTOFF + 4 * i));
  *count = k;
  return true;
}

// ---- a global definition against a local one ----

struct glstep {
  locsym *def;        // the local definition
  const symnode *cb;  // its next component
  size_t first;       // the global components in the shared list
  size_t count;
  size_t i;           // the next of them
};

// A component pair of the two walks: -1 unequal, 0 matched, 1 push (gn, *ls).
static int glcomponent(glstep &s, uint32_t entry, pairset &pairs, uint32_t *gn,
                       locsym **ls)
{
  unsigned char hdr[SYMTREC];
  const locsym *x = s.cb ? s.cb->sym : nullptr;
  if (!entry || !x || !readsymhdr(entry, hdr)) return -1;
  typedesc gt = gettype(hdr);
  if (x->type.code != gt.code) return -1;
  if (x->size == 0) structsize(s.def);
  if (x->size != geti32(hdr + GLOSIZEOFF)) return -1;
  if (!structtype(gt.code)) return 0;
  if (gt.tag != 'r' || x->type.tag != 'q') return -1;
  *gn = gt.glostruct, *ls = x->type.structsym;
  if (!*gn || !*ls || !isdef(*ls)) return -1;
  return metbefore(pairs, *gn, (uintptr_t)*ls) ? 0 : 1;
}

int samestruct_GL(uint32_t n, locsym *sym)
{
  if (!n || !sym || !isdef(sym)) return 0;
  static std::vector<glstep> stack;
  static pairset pairs;
  static std::vector<uint32_t> comps;
  stack.clear();
  pairs.clear();
  comps.clear();
  size_t count;
  if (!readcomponents(n, comps, &count)) return 0;
  metbefore(pairs, n, (uintptr_t)sym);
  stack.push_back({sym, sym->members.list, 0, count, 0});
  while (!stack.empty()) {
    glstep &s = stack.back();
    if (s.i == s.count) {
      if (s.cb) return 0;
      comps.resize(s.first);
      stack.pop_back();
      continue;
    }
    uint32_t gn = 0;
    locsym *ls = nullptr;
    int r = glcomponent(s, comps[s.first + s.i], pairs, &gn, &ls);
    if (r < 0) return 0;
    s.i++;
    s.cb = s.cb->next;
    if (r == 0) continue;
    size_t first = comps.size();
    if (!readcomponents(gn, comps, &count)) return 0;
    stack.push_back({ls, ls->members.list, first, count, 0});
  }
  return 1;
}

// ---- two global definitions ----

struct ggstep {
  size_t first1, first2; // the components of the two records in the shared list
  size_t count;
  size_t i;
};

static bool samename(const unsigned char *h1, const unsigned char *h2)
{
  const char *a = (const char *)h1 + GLONAMEOFF, *b = (const char *)h2 + GLONAMEOFF;
  size_t la = strnlen(a, MAXNAME + 1), lb = strnlen(b, MAXNAME + 1);
  return la == lb && memcmp(a, b, la) == 0;
}

// Reads both component lists; false when a record is missing or the counts differ.
static bool ggpush(uint32_t n1, uint32_t n2, std::vector<uint32_t> &comps, std::vector<ggstep> &stack)
{
  size_t first1 = comps.size(), c1, c2;
  if (!readcomponents(n1, comps, &c1)) return false;
  size_t first2 = comps.size();
  if (!readcomponents(n2, comps, &c2) || c1 != c2) return false;
  stack.push_back({first1, first2, c1, 0});
  return true;
}

// A component pair: -1 unequal, 0 matched, 1 push (*g1, *g2); *same tells whether the names agree.
static int ggcomponent(uint32_t e1, uint32_t e2, pairset &pairs, bool *same, uint32_t *g1,
                       uint32_t *g2)
{
  unsigned char h1[SYMTREC], h2[SYMTREC];
  if (!e1 || !e2 || !readsymhdr(e1, h1) || !readsymhdr(e2, h2)) return -1;
  *same = samename(h1, h2);
  typedesc t1 = gettype(h1), t2 = gettype(h2);
  if (t1.code != t2.code || geti32(h1 + GLOSIZEOFF) != geti32(h2 + GLOSIZEOFF)) return -1;
  if (!structtype(t1.code)) return 0;
  if (t1.tag == 'q' && t2.tag == 'q') return samestruct_LL(t1.structsym, t2.structsym) ? 0 : -1;
  if (t1.tag != 'r' || t2.tag != 'r' || !t1.glostruct || !t2.glostruct) return -1;
  *g1 = t1.glostruct, *g2 = t2.glostruct;
  if (*g1 == *g2) return 0;
  return metbefore(pairs, *g1, *g2) ? 0 : 1;
}

// Two types without components: the same layout, and the same name when the records agree.
static int emptytypes(uint32_t n1, uint32_t n2)
{
  unsigned char h1[SYMTREC], h2[SYMTREC];
  return readsymhdr(n1, h1) && readsymhdr(n2, h2) && samename(h1, h2) ? 2 : 1;
}

int samestruct_GG(uint32_t n1, uint32_t n2)
{
  if (!n1 || !n2) return 0;
  if (n1 == n2) return 2;
  static std::vector<ggstep> stack;
  static pairset pairs;
  static std::vector<uint32_t> comps;
  stack.clear();
  pairs.clear();
  comps.clear();
  if (!ggpush(n1, n2, comps, stack)) return 0;
  if (stack[0].count == 0) return emptytypes(n1, n2);
  metbefore(pairs, n1, n2);
  bool lastsame = false;
  while (!stack.empty()) {
    ggstep &s = stack.back();
    if (s.i == s.count) {
      comps.resize(s.first1);
      stack.pop_back();
      continue;
    }
    bool same = false, top = stack.size() == 1;
    uint32_t g1 = 0, g2 = 0;
    int r = ggcomponent(comps[s.first1 + s.i], comps[s.first2 + s.i], pairs, &same, &g1, &g2);
    s.i++;
    if (top) lastsame = same;
    if (r < 0) return 0;
    if (r > 0 && !ggpush(g1, g2, comps, stack)) return 0;
  }
  return lastsame ? 2 : 1;
}
