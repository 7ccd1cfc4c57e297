// The result of an intrinsic reference from its form and its argument chain: the result type
// (with the CHARACTER lengths the analysis can know) and the result rank.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../statements/statements.h"

#include <cstring>
#include <initializer_list>

actarg *argbyidx(actarg *chain, uint32_t index)
{
  for (; chain; chain = chain->next)
    if (chain->index == index) return chain;
  return nullptr;
}

static bool hascls(uint32_t cls, std::initializer_list<uint32_t> list)
{
  for (uint32_t c : list)
    if (c == cls) return true;
  return false;
}

// Where a form takes its KIND argument; forms without one take the kind from index 1.
static uint32_t kindindex(const intrdesc *form)
{
  uint32_t i = 0;
  for (const intrkw *k = form->keywords; k->keyword; k++, i++)
    if (!strcmp(k->keyword, "KIND")) return i;
  return 1;
}

// The type of the KIND argument when it is a known integer constant and the result is INTEGER,
// REAL or COMPLEX (CMPLX); a form whose result type comes from its arguments (AINT, ANINT) has
// the first argument's family.
static bool kindresult(actarg *chain, const intrdesc *form, typedesc *out)
{
  actarg *k = argbyidx(chain, kindindex(form)), *first = argbyidx(chain, 0);
  int code = dfltcode(form->restype == DT_UNK && first ? first->op.type.code : form->restype);
  if (!k || !k->op.known || typgeneric(k->op.type.code) != DT_INT) return false;
  if (typgeneric(code) != DT_INT && typgeneric(code) != DT_REAL && typgeneric(code) != DT_CPX) return false;
  int t = kindtype(typkwcode(code), int(k->op.value.i));
  if (!t) return false;
  *out = typedesc{};
  out->code = int8_t(t);
  return true;
}

// MATMUL and DOT_PRODUCT: logical with logical, else the first complex, else the first real.
static void productresult(actarg *a, actarg *b, typedesc *out)
{
  if (!b) {
    if (valclass(a->op.type.code) != 5) *out = a->op.type;
    return;
  }
  if (typgeneric(a->op.type.code) == DT_LOG && typgeneric(b->op.type.code) == DT_LOG) {
    *out = typedesc{};
    out->code = int8_t(dfltcode(DT_LOG));
    return;
  }
  for (int vc : {3, 2})
    for (actarg *x : {a, b})
      if (valclass(x->op.type.code) == vc) {
        *out = x->op.type;
        return;
      }
  *out = a->op.type;
}

static bool istrim(const intrdesc *form)
{
  static const intrname *trim = intrsearch("TRIM");
  return trim && form == trim->forms[0];
}

static void formresult(const intrdesc *form, typedesc *out)
{
  *out = typedesc{};
  out->code = int8_t(dfltcode(form->restype));
  if (form->restype == DT_CHAR) PSetQCharsize(out, 1);
}

void intrtype(actarg *chain, const intrdesc *form, typedesc *out)
{
  if (!form || (form->nargs > 0 && !chain)) return;
  uint32_t cls = form->cls;
  actarg *first = argbyidx(chain, 0);
  if (cls == 4) {
    *out = typedesc{};
    out->code = int8_t((dialect & 0x4010) ? int(DT_I8) : (dialect & 0x20000) ? int(DT_I4) : int(form->restype));
  } else if (hascls(cls, {13, 18, 21, 22, 24, 34, 36, 37, 44, 53, 54, 61, 62, 63, 80, 93})) {
    if (!kindresult(chain, form, out)) {
      if (form->restype != DT_UNK) formresult(form, out);
      else if (first) *out = first->op.type; // AINT, ANINT: of the argument's type, and folded in it
    }
  } else if (hascls(cls, {20, 27, 29, 33, 38, 41, 42, 43, 55, 56})) {
    if (first) *out = first->op.type;
  } else if (cls == 40) {
    if (actarg *mold = argbyidx(chain, 1)) *out = mold->op.type;
  } else if (cls == 23 || cls == 46) {
    if (first) productresult(first, argbyidx(chain, 1), out);
  } else if (cls == 79) {
    return;
  } else if (form->restype == DT_UNK) {
    if (first) *out = first->op.type;
  } else {
    formresult(form, out);
    if (cls == 32 && first) { // REPEAT: the length times a known NCOPIES
      actarg *n = argbyidx(chain, 1);
      int32_t len = PGetQCharsize(&first->op.type);
      int64_t total = 0;
      if (n && n->op.known && len > 0 && n->op.value.i >= 0 && __builtin_mul_overflow((int64_t)len, n->op.value.i, &total))
        total = INT32_MAX;
      PSetQCharsize(out, total > INT32_MAX ? INT32_MAX : (int32_t)total);
    } else if (istrim(form)) {
      PSetQCharsize(out, 0); // the length after trimming is not known
    }
  }
  if (out->code == DT_UNK && form->restype != DT_UNK) formresult(form, out);
}

// Largest rank among the arguments present.
static int32_t maxrank(const uint8_t *present, const int32_t *ranks)
{
  int32_t r = 0;
  for (int i = 0; i < INTRPOSMAX; i++)
    if (present[i] && ranks[i] > r) r = ranks[i];
  return r;
}

// A reduction along DIM: one rank less with DIM (none for a vector), else a scalar.
static int32_t alongdim(const uint8_t *present, const int32_t *ranks, int dim, int32_t nodim)
{
  if (!present[dim]) return nodim;
  return ranks[0] != 1 ? ranks[0] - 1 : 0;
}

int64_t intrelems(const intrdesc *form, const uint8_t *present, const int32_t *ranks, const int64_t *sizes,
                  int32_t rank, uint32_t elemental)
{
  if (elemental) {
    // As many as the argument that gives the result its rank.
    for (int i = 0; i < INTRPOSMAX; i++)
      if (present[i] && ranks[i] == rank) return sizes[i] > 0 ? sizes[i] : 0;
    return 0;
  }
  switch (form->cls) {
  case 20: case 41: case 43: return present[0] && sizes[0] > 0 ? sizes[0] : 0; // the shape of the array
  case 22: case 36: return ranks[0] > 0 ? ranks[0] : 0; // a bound or extent per dimension
  default: return 0;
  }
}

int32_t intrrank(locsym *sym, const intrdesc *form, const uint8_t *present, const int32_t *ranks,
                 uint32_t *elemental)
{
  *elemental = 0;
  if (!sym || sym->qual != SQ_INTRINSIC || !form) return 0;
  int32_t r;
  switch (form->cls) {
  case 20: case 43: r = ranks[0]; break;
  case 22: r = present[1] ? 0 : 1; break;
  case 23: r = ranks[0] == 2 && ranks[1] == 2 ? 2 : 1; break;
  case 24: r = alongdim(present, ranks, form->nargs == 6 ? 2 : 1, 1); break; // FINDLOC has VALUE first
  case 26: case 44: case 96: r = alongdim(present, ranks, 1, 0); break;
  case 29: case 36: r = 1; break;
  case 33: case 42: r = ranks[1]; break;
  case 38: r = ranks[0] + 1; break;
  case 40: r = present[2] || ranks[1] >= 1 ? 1 : 0; break;
  case 41: r = 2; break;
  case 94: r = form->nargs == 3 ? 1 : maxrank(present, ranks); break;
  default:
    if (!form->elemental) return 0;
    r = maxrank(present, ranks);
    *elemental = r > 0;
    break;
  }
  return r < 0 ? 0 : r;
}
