// Intrinsic constant folding, the inquiry folds: KIND and the SELECTED_*_KIND functions against
// the target's kind tables, the numeric models (DIGITS, EPSILON, HUGE, TINY and the rest), sizes,
// and the references that are never constant.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../statements/statements.h"

#include <cctype>
#include <cmath>

static bool usable(const actarg *a, const typedesc *res, const cvalue *out) { return a && a->cls && res && out; }
static int resclass(const typedesc *res) { return valclass(res->code); }
static int argcode(const actarg *a) { return dfltcode(a->op.type.code); }

// An argument the reference wrote, as opposed to one the argument-list analysis supplied.
static bool written(const actarg *a) { return a && a->cls && a->pos != ARGSUPPLIED; }
static bool knownint(const actarg *a) { return a->op.known && valclass(a->op.type.code) == 1; }

double pow10(int64_t n)
{
  if (n <= 0) return n == 0 ? 1.0 : 0.0;
  double v = 1.0;
  for (int64_t i = 0; i < n && !std::isinf(v); i++) v *= 10.0;
  return v;
}

int kindsize(int code)
{
  switch (code) {
  case DT_B: case DT_L1: case DT_CHAR: case DT_I1: return 1;
  case DT_L2: case DT_I2: case 27: return 2;
  case DT_L4: case DT_I4: case DT_R4: case DT_LOG: case DT_INT: case DT_REAL: case DT_CPX: case DT_C8: return 4;
  case DT_R8: case DT_I8: case DT_L8: case DT_DBLE: case DT_C16: return 8;
  case DT_R16: case DT_C32: return 16;
  default: return 0;
  }
}

// The default code of a family stands for its default kind; a sized code for its size.
static bool defaultcode(int code)
{
  if (code == DT_DBLE) return true;
  int g = typgeneric(code);
  if (g != DT_LOG && g != DT_INT && g != DT_REAL && g != DT_CPX) return false;
  return code == g || code == dfltcode(g);
}

// By type and kind, never by value.
int typekind(const typedesc *t)
{
  return t->kind >= 1 ? t->kind : t->code == DT_CHAR ? 1 : defaultcode(t->code) ? dfltkind(t->code) : kindsize(t->code);
}

int foldkind(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1) return 0;
  int kind = typekind(&a->op.type);
  if (kind <= 0) return 0;
  out->i = kind;
  return 1;
}

// The whole text without surrounding blanks equal to the name, case ignored.
static bool textis(const char *text, int len, const char *name)
{
  while (len > 0 && *text == ' ') text++, len--;
  while (len > 0 && text[len - 1] == ' ') len--;
  int i = 0;
  for (; i < len && name[i]; i++)
    if (toupper((unsigned char)text[i]) != name[i]) return false;
  return i == len && !name[i];
}

int foldselck(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || a->op.type.code != DT_CHAR || resclass(res) != 1) return 0;
  const char *text = a->op.value.text;
  int len = text ? PGetQCharsize(&a->op.type) : 0;
  if (textis(text, len, "DEFAULT") || textis(text, len, "ASCII")) out->i = 1;
  else if (textis(text, len, "ISO_10646")) out->i = 2;
  else out->i = -1;
  return 1;
}

int foldselik(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !knownint(a) || resclass(res) != 1) return 0;
  double limit = pow10(a->op.value.i);
  out->i = -1;
  for (const kindrow *row = kindtable(TK_INTEGER); row && row->kind; row++) {
    if (row->range >= limit) {
      out->i = row->kind;
      break;
    }
  }
  kindfamily = TK_INTEGER;
  return 1;
}

static int answer(cvalue *out, int64_t v)
{
  out->i = v;
  return 1;
}

// As the standard has it: -1 no kind has the precision, -2 none the range, -3 neither, -4 not
// together, -5 a radix other than 2. On Cray the range is not looked at.
int foldselrk(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1) return 0;
  const actarg *r = a->next, *radix = r ? r->next : nullptr;
  bool hasp = written(a), hasr = written(r) && !(vendorset & 4);
  if ((hasp && !knownint(a)) || (written(r) && !knownint(r)) || (written(radix) && !knownint(radix))) return 0;
  kindfamily = TK_REAL;
  if (written(radix) && radix->op.value.i != 2) return answer(out, -5);
  double pp = hasp ? pow10(a->op.value.i) : 0.0;
  int64_t rexp = hasr ? r->op.value.i : 0;
  double rr = hasr ? pow10(rexp < INT64_MAX ? rexp + 1 : rexp) : 0.0;
  bool anyp = false, anyr = false;
  for (const kindrow *row = kindtable(TK_REAL); row && row->kind; row++) {
    bool p = !hasp || pp <= row->precision;
    bool q = !hasr || (row->range != 1.0L && rr <= row->range);
    if (p && q) return answer(out, row->kind);
    anyp |= p, anyr |= q;
  }
  return answer(out, !anyp && !anyr ? -3 : !anyp ? -1 : !anyr ? -2 : -4);
}

// Never constant: the allocation state, the clock and the processor counts are run-time values.
int foldallocated(actarg *, const typedesc *, cvalue *) { return 0; }
int foldsecnds(actarg *, const typedesc *, cvalue *) { return 0; }
int foldnproc(actarg *, const typedesc *, cvalue *) { return 0; }
int foldnworkers(actarg *, const typedesc *, cvalue *) { return 0; }
int foldpshape(actarg *, const typedesc *, cvalue *) { return 0; }

int foldbitsize(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || valclass(a->op.type.code) != 1 || resclass(res) != 1) return 0;
  int32_t n = elembytes(&a->op.type);
  if (n <= 0) return 0;
  out->i = 8 * (int64_t)n;
  return 1;
}

int folddigits(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1) return 0;
  int code = argcode(a);
  int32_t n = elembytes(&a->op.type);
  if (valclass(code) == 1 && n > 0) out->i = 8 * (int64_t)n - 1;
  else if (code == DT_R4) out->i = 24;
  else if (code == DT_R8 || code == DT_R16) out->i = 53;
  else return 0;
  return 1;
}

// A value by the real code of the argument: REAL*4, REAL*8, REAL*16; false for other codes.
static bool byreal(const actarg *a, double r4, double r8, double r16, double *v)
{
  switch (argcode(a)) {
  case DT_R4: *v = r4; return true;
  case DT_R8: *v = r8; return true;
  case DT_R16: *v = r16; return true;
  default: return false;
  }
}

int foldepsilon(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || valclass(a->op.type.code) != 2 || resclass(res) != 2) return 0;
  *out = cvalue{};
  return byreal(a, std::ldexp(1.0, -23), std::ldexp(1.0, -52), std::ldexp(1.0, -52), &out->r[0]);
}

int foldtiny(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || valclass(a->op.type.code) != 2 || resclass(res) != 2) return 0;
  *out = cvalue{};
  return byreal(a, std::ldexp(1.0, -126), std::ldexp(1.0, -1022), std::ldexp(1.0, -1024), &out->r[0]);
}

static int foldexp(actarg *a, const typedesc *res, cvalue *out, int r4, int r8, int r16)
{
  double v;
  if (!usable(a, res, out) || resclass(res) != 1 || !byreal(a, r4, r8, r16, &v)) return 0;
  out->i = (int64_t)v;
  return 1;
}

int foldmaxexp(actarg *a, const typedesc *res, cvalue *out) { return foldexp(a, res, out, 128, 1024, 1023); }
int foldminexp(actarg *a, const typedesc *res, cvalue *out) { return foldexp(a, res, out, -125, -1021, -1023); }

int foldhuge(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out)) return 0;
  int cls = resclass(res), code = argcode(a);
  if (cls != 1 && cls != 2) return 0;
  for (const kindrow *row = kindtable(cls == 1 ? TK_INTEGER : TK_REAL); row && row->kind; row++) {
    if (row->code != code) continue;
    *out = cvalue{};
    if (cls == 2) {
      out->r[0] = (double)row->range;
    } else {
      if (row->range > 9223372036854775807.0L) interr("Range exceeds LLONG");
      out->i = (int64_t)row->range;
    }
    return 1;
  }
  return 0;
}

int foldradix(actarg *a, const typedesc *res, cvalue *out)
{
  int cls = a ? valclass(a->op.type.code) : 0;
  if (!usable(a, res, out) || (cls != 1 && cls != 2) || resclass(res) != 1) return 0;
  out->i = 2;
  return 1;
}

static bool constdim(const dimnode *d) { return (d->flags & ~0x20) == 0; }
static int64_t extent(const dimnode *d) { return boundsextent(d->lower, d->upper); }

// A section counts its elements (known from its size); a whole array the product of its
// constant extents, an extent below 0 counting 0; with DIM the extent of that dimension.
int foldsize(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1 || !a->op.sym || !a->op.sym->dims) return 0;
  const actarg *dim = argbyidx(a, 1); // KIND may stand in its place
  if (a->cls == EX_SECTION || a->cls == EX_STRUCTSECT) {
    int32_t n = elembytes(&a->op.type);
    if (dim || n <= 0 || a->count == 0 || a->count % (uint32_t)n) return 0;
    out->i = a->count / (uint32_t)n;
    return 1;
  }
  if (dim) {
    if (!dim->cls || !knownint(dim)) return 0;
    int64_t k = dim->op.value.i;
    const dimnode *d = a->op.sym->dims;
    for (int64_t i = 1; d && i < k; i++) d = d->next;
    if (k < 1 || !d || !constdim(d)) return 0;
    out->i = extent(d);
    return 1;
  }
  int64_t count = 1;
  for (const dimnode *d = a->op.sym->dims; d; d = d->next) {
    if (!constdim(d)) return 0;
    int64_t e = extent(d);
    if (e && count > INT64_MAX / e) return 0;
    count *= e;
  }
  out->i = count;
  return 1;
}

int foldsizeof(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1) return 0;
  out->i = a->count >= 1 ? a->count : 0;
  return 1;
}

// Bits of one element.
int foldstsize(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || resclass(res) != 1) return 0;
  int32_t n = elembytes(&a->op.type);
  if (n <= 0) return 0;
  out->i = 8 * (int64_t)n;
  return 1;
}
