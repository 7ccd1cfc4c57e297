// Intrinsic constant folding, the value folds: bit operations, conversions, MIN and MAX, the
// lexical and bitwise relations, ABS, DIM, AINT, ANINT, MOD and MODULO on the argument chain.
// A callback answers 1 with the value, 0 when the reference is not folded.
#include "expr.h"

#include "../global/global.h"

#include <cmath>

// Evaluates intrinsic references on constant arguments while compiling. A callback receives the
// head of the argument chain, the result type and a slot for the value. It first checks that the
// arguments are usable, then selects the computation by value class: class 1 lives in i, class 2
// in r[0], class 3 in r[0] and r[1], class 4 in text, and a code outside the type table has class
// 0. Two-operand folds mostly balance copies of the operands to a common type, compute there and
// convert to the result type last. Some folds instead rewrite the argument records in place, so
// those records may be changed even when the answer is 0.
int valclass(int code) { return code > 0 && code < NDTINFO ? dtinfo[code].vclass : 0; }

int32_t elembytes(const typedesc *t)
{
  // A character's size depends on its declared length, which the type carries, so the size table
  // is not consulted for it.
  if (t->code == DT_CHAR) return PGetQCharsize(t);
  int code = dfltcode(t->code);
  int32_t n = code > 0 && code < NDTINFO ? dtinfo[code].size : 0;
  // Unknown codes and nonpositive table sizes both come out as 0, so callers need only test for a
  // usable size.
  return n > 0 ? n : 0;
}

static bool present(const actarg *a) { return a && a->cls != 0; }
static bool usable(const actarg *a, const typedesc *res, const cvalue *out) { return present(a) && res && out; }
static int vclass(const actarg *a) { return valclass(a->op.type.code); }

// The two arguments balanced to a common type, both known; false when not so.
static bool balanced(const actarg *a, opvalue *x, opvalue *y)
{
  // Balancing works on the caller's copies x and y. The types in the argument records stay as they
  // were, which foldishft needs to find the width of its first argument.
  if (!present(a) || !present(a->next)) return false;
  *x = a->op;
  *y = a->next->op;
  return cbalance(x, y, (int)a->next->pos);
}

// v of type from, as the result type.
static int converted(cvalue *out, cvalue v, const typedesc *from, const typedesc *res)
{
  // The conversion runs on the by-value copy v, so *out keeps its old content when cvtconst
  // refuses.
  if (!cvtconst(&v, from, res)) return 0;
  *out = v;
  return 1;
}

// Message 179 at the divisor; the reference is not folded.
static int divisorzero(const actarg *a)
{
  // The caller has already balanced the pair, so a->next exists here. The location is moved only
  // when the divisor has a nonzero position.
  if (a->next->pos) msgloc((int)a->next->pos);
  errmsg(179, "");
  return 0;
}

enum bitop { BIT_AND, BIT_OR, BIT_XOR };

// Works on the balanced operands and accepts integers only. With 12 and 10, AND gives 8, OR gives
// 14 and XOR gives 6.
static int foldbits(actarg *a, const typedesc *res, cvalue *out, bitop op)
{
  opvalue x, y;
  if (!usable(a, res, out) || !balanced(a, &x, &y) || valclass(x.type.code) != 1) return 0;
  cvalue v{};
  uint64_t p = (uint64_t)x.value.i, q = (uint64_t)y.value.i;
  v.i = (int64_t)(op == BIT_AND ? p & q : op == BIT_OR ? p | q : p ^ q);
  return converted(out, v, &x.type, res);
}

int foldiand(actarg *a, const typedesc *res, cvalue *out) { return foldbits(a, res, out, BIT_AND); }
int foldior(actarg *a, const typedesc *res, cvalue *out) { return foldbits(a, res, out, BIT_OR); }
int foldieor(actarg *a, const typedesc *res, cvalue *out) { return foldbits(a, res, out, BIT_XOR); }

// A logical shift within the bit size of the first argument's type, the result sign-extended
// from that width; a count beyond the width is not folded, one equal to it gives 0.
int foldishft(actarg *a, const typedesc *res, cvalue *out)
{
  opvalue x, y;
  if (!usable(a, res, out) || !balanced(a, &x, &y) || valclass(x.type.code) != 1) return 0;
  // The width comes from the argument's own type, not from the balanced x, which may have become
  // wider.
  int width = 8 * elembytes(&a->op.type);
  if (width < 1 || width > 64) return 0;
  int64_t n = y.value.i;
  if (n > width || n < -width) return 0;
  // A 64-bit width needs its own case because shifting 1ULL by 64 is undefined.
  uint64_t mask = width == 64 ? ~0ULL : (1ULL << width) - 1;
  // Dropping the sign-extension bits above the width makes a right shift bring in zeros: for one
  // byte, -1 becomes 0xFF, and a shift by -1 gives 0x7F, or 127.
  uint64_t u = (uint64_t)x.value.i & mask;
  // Handled apart from the shifts below, since at width 64 a shift by the full width would be
  // undefined.
  if (n == width || n == -width) u = 0;
  else if (n > 0) u = (u << n) & mask;
  else if (n < 0) u >>= -n;
  // Restores the sign-extended form: in one byte, 1 shifted by 7 is 0x80, whose top bit is set, so
  // the result is -128.
  if (width < 64 && (u >> (width - 1)) & 1) u |= ~mask;
  cvalue v{};
  v.i = (int64_t)u;
  return converted(out, v, &a->op.type, res);
}

int foldnot(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || vclass(a) != 1 || valclass(res->code) != 1) return 0;
  // Complementing all 64 bits keeps a sign-extended value sign-extended, so no masking to the
  // width is needed: 5 gives -6.
  out->i = (int64_t)~(uint64_t)a->op.value.i;
  return 1;
}

int foldlen(actarg *a, const typedesc *res, cvalue *out)
{
  // The argument's value need not be known, because the length comes from its type alone. A length
  // of 0 leaves the reference unfolded.
  if (!usable(a, res, out) || a->op.type.code != DT_CHAR || valclass(res->code) != 1) return 0;
  int32_t len = PGetQCharsize(&a->op.type);
  if (len == 0) return 0;
  out->i = len;
  return 1;
}

int foldichar(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || a->op.type.code != DT_CHAR || valclass(res->code) != 1) return 0;
  if (PGetQCharsize(&a->op.type) == 0 || !a->op.value.text) return 0;
  // Read as unsigned so that characters above 127 give positive codes: byte 0xE9 gives 233, not
  // -23.
  out->i = (unsigned char)a->op.value.text[0];
  return 1;
}

// Characters are not read as the bytes of a number (INUM('12') is no 12594).
int foldconv(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known) return 0;
  if (vclass(a) == 4 && valclass(res->code) != 4) return 0;
  return converted(out, a->op.value, &a->op.type, res);
}

int foldcmplx(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || valclass(res->code) != 3 || !a->op.known) return 0;
  cvalue v = a->op.value;
  if (!cvtconst(&v, &a->op.type, res)) return 0;
  if (actarg *b = a->next; present(b)) {
    // The second argument is converted to the complex result type too, so its value arrives in
    // r[0] and is then moved to the imaginary part. A first argument that is already complex
    // admits no second one.
    if (!b->op.known || vclass(a) == 3 || !cvtconst(&b->op.value, &b->op.type, res)) return 0;
    // The value was converted in place, so the type must follow it or the record would describe
    // the wrong representation.
    b->op.type = *res;
    v.r[1] = b->op.value.r[0];
  }
  *out = v;
  return 1;
}

int foldaimag(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || vclass(a) != 3 || valclass(res->code) != 2) return 0;
  *out = cvalue{};
  out->r[0] = a->op.value.r[1];
  return 1;
}

// x against y in the value class of the result: <0, 0, >0.
static int cmpvalue(int cls, const opvalue &x, const opvalue &y)
{
  if (cls == 1) return llcmp(&x.value.i, &y.value.i);
  // An unordered pair, such as one with a NaN, compares as 0, so foldextreme keeps the value it
  // already holds.
  if (cls == 2) return x.value.r[0] < y.value.r[0] ? -1 : x.value.r[0] > y.value.r[0] ? 1 : 0;
  // A missing text counts as length 0, so its type is not asked for a size.
  int lx = x.value.text ? PGetQCharsize(&x.type) : 0, ly = y.value.text ? PGetQCharsize(&y.type) : 0;
  return blankcmp(x.value.text, y.value.text, lx, ly);
}

// Every value is converted to the result type in place; the first of equal values wins.
static int foldextreme(actarg *a, const typedesc *res, cvalue *out, int sign)
{
  // Only ordered classes pass, which is what cmpvalue relies on: anything other than 1 or 2 is
  // treated there as character.
  int cls = res ? valclass(res->code) : 0;
  if (!usable(a, res, out) || (cls != 1 && cls != 2 && cls != 4)) return 0;
  const opvalue *best = nullptr;
  for (actarg *p = a; p; p = p->next) {
    if (!present(p) || !p->op.known) return 0;
    if (p->op.type.code != res->code) {
      if (!cvtconst(&p->op.value, &p->op.type, res)) return 0;
      p->op.type = *res;
    }
    // The sign turns one test into both searches. For MAX(3, 7) the sign is -1 and 7 against 3
    // compares positive, so the product is negative and 7 replaces 3. The strict test keeps the
    // earlier of equals.
    if (!best || sign * cmpvalue(cls, p->op, *best) < 0) best = &p->op;
  }
  *out = best->value;
  return 1;
}

int foldmin(actarg *a, const typedesc *res, cvalue *out) { return foldextreme(a, res, out, 1); }
int foldmax(actarg *a, const typedesc *res, cvalue *out) { return foldextreme(a, res, out, -1); }

// The relation of the two values, kept in the first record.
static int foldrel(actarg *a, const typedesc *res, cvalue *out, int op)
{
  if (!usable(a, res, out) || !present(a->next)) return 0;
  // The result replaces the first operand, so a->op no longer holds the original argument
  // afterwards, even if the class test below then refuses the fold.
  ccompare(op, &a->op, &a->next->op, &a->op, (int)a->pos);
  if (!a->op.known || valclass(res->code) != 1) return 0;
  out->i = a->op.value.i;
  return 1;
}

int foldlge(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_GE); }
int foldlgt(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_GT); }
int foldlle(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_LE); }
int foldllt(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_LT); }
int foldbge(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_GE); }
int foldbgt(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_GT); }
int foldble(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_LE); }
int foldblt(actarg *a, const typedesc *res, cvalue *out) { return foldrel(a, res, out, OP_LT); }

int foldabs(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known) return 0;
  const cvalue &v = a->op.value;
  cvalue r{};
  switch (vclass(a)) {
  // Negated as unsigned because negating the most negative integer would overflow; that value
  // comes back unchanged.
  case 1: r.i = v.i < 0 ? (int64_t)(0 - (uint64_t)v.i) : v.i; break;
  case 2: r.r[0] = std::fabs(v.r[0]); break;
  // The magnitude of a complex value is real, so it goes in r[0] alone.
  case 3: r.r[0] = std::sqrt(v.r[0] * v.r[0] + v.r[1] * v.r[1]); break;
  default: return 0;
  }
  *out = r;
  return 1;
}

int folddim(actarg *a, const typedesc *res, cvalue *out)
{
  opvalue x, y;
  if (!usable(a, res, out) || !balanced(a, &x, &y)) return 0;
  cvalue v{};
  switch (valclass(x.type.code)) {
  case 1:
    // When x does not exceed y, v keeps its initial zero, so DIM(3, 5) is 0 and DIM(5, 3) is 2.
    // The unsigned subtraction wraps instead of overflowing.
    if (x.value.i > y.value.i) v.i = (int64_t)((uint64_t)x.value.i - (uint64_t)y.value.i);
    break;
  case 2:
    if (x.value.r[0] > y.value.r[0]) v.r[0] = x.value.r[0] - y.value.r[0];
    break;
  default: return 0;
  }
  return converted(out, v, &x.type, res);
}

// Cuts toward zero, so -2.7 gives -2. Callers must have checked that the argument is known and
// real.
static int truncreal(actarg *a, const typedesc *res, cvalue *out)
{
  cvalue v{};
  double whole;
  std::modf(a->op.value.r[0], &whole);
  v.r[0] = whole;
  return converted(out, v, &a->op.type, res);
}

int foldaint(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || vclass(a) != 2) return 0;
  return truncreal(a, res, out);
}

int foldanint(actarg *a, const typedesc *res, cvalue *out)
{
  if (!usable(a, res, out) || !a->op.known || vclass(a) != 2) return 0;
  // Moves the value half a unit away from zero before the cut: 2.5 becomes 3.0 and gives 3, -2.5
  // becomes -3.0 and gives -3. The argument record itself is changed.
  a->op.value.r[0] += a->op.value.r[0] < 0 ? -0.5 : 0.5;
  return truncreal(a, res, out);
}

// The remainder of a truncating division; x / -1 leaves none, also for the most negative x.
static int64_t llrem(int64_t x, int64_t y) { return y == -1 ? 0 : x % y; }

int foldmod(actarg *a, const typedesc *res, cvalue *out)
{
  opvalue x, y;
  if (!usable(a, res, out) || !balanced(a, &x, &y)) return 0;
  cvalue v{};
  switch (valclass(x.type.code)) {
  case 1:
    // Tested before llrem, where an integer remainder by zero would be undefined.
    if (y.value.i == 0) return divisorzero(a);
    v.i = llrem(x.value.i, y.value.i);
    break;
  case 2:
    if (y.value.r[0] == 0.0) return divisorzero(a);
    // Like the integer case, the result takes the sign of the dividend: MOD(-7, 3) is -1.
    v.r[0] = std::fmod(x.value.r[0], y.value.r[0]);
    break;
  default: return 0;
  }
  return converted(out, v, &x.type, res);
}

int foldmodulo(actarg *a, const typedesc *res, cvalue *out)
{
  opvalue x, y;
  if (!usable(a, res, out) || !balanced(a, &x, &y)) return 0;
  cvalue v{};
  switch (valclass(x.type.code)) {
  case 1: {
    if (y.value.i == 0) return divisorzero(a);
    int64_t r = llrem(x.value.i, y.value.i);
    // A nonzero remainder whose sign differs from the divisor's is moved by one divisor, so the
    // result takes the divisor's sign: for -7 and 3, -1 becomes 2; for 7 and -3, 1 becomes -2.
    if (r != 0 && (r < 0) != (y.value.i < 0)) r = (int64_t)((uint64_t)r + (uint64_t)y.value.i);
    v.i = r;
    break;
  }
  case 2:
    if (y.value.r[0] == 0.0) return divisorzero(a);
    // Flooring the quotient gives the same sign rule: -7.0 / 3.0 floors to -3, and -7.0 + 9.0 is
    // 2.0.
    v.r[0] = x.value.r[0] - std::floor(x.value.r[0] / y.value.r[0]) * y.value.r[0];
    break;
  default: return 0;
  }
  return converted(out, v, &x.type, res);
}
