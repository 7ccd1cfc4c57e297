// Constant arithmetic of the intrinsic operators: the operands are balanced to a common type and
// combined in 64-bit integers, doubles or pairs of doubles. Overflow is never reported; a zero
// divisor leaves the result not known, and in a constant quotient it is message 179.
#include "expr.h"

static int vclassof(const typedesc *t) { return t->code > 0 && t->code < NDTINFO ? dtinfo[t->code].vclass : 0; }
static int rankof(const typedesc *t) { return t->code > 0 && t->code < NDTINFO ? dtinfo[t->code].rank : 0; }

int cbalance(opvalue *a, opvalue *b, int pos)
{
  (void)pos;
  if (rankof(&a->type) != rankof(&b->type)) {
    opvalue *lo = rankof(&a->type) < rankof(&b->type) ? a : b;
    const opvalue *hi = lo == a ? b : a;
    if (lo->known) lo->known = (uint32_t)cvtconst(&lo->value, &lo->type, &hi->type);
    lo->type = hi->type;
  }
  return a->known && b->known;
}

// The result of a binary operation: the balanced type, the constant flag and, when known, the value.
static void setresult(opvalue *res, const typedesc &type, uint32_t isconst, bool known, const cvalue &v)
{
  res->type = type;
  res->isconst = isconst;
  res->known = known;
  if (known) res->value = v;
}

static void zerodivisor(int pos)
{
  msgloc(pos);
  errmsg(179, "");
}

// x * y in the value class; false for a class without arithmetic.
static bool mulvalue(int vclass, const cvalue &x, const cvalue &y, cvalue *out)
{
  cvalue r{};
  switch (vclass) {
  case 1: llmul(&r.i, &x.i, &y.i); break;
  case 2: dblmul(&r.r[0], &x.r[0], &y.r[0]); break;
  case 3:
    r.r[0] = x.r[0] * y.r[0] - x.r[1] * y.r[1];
    r.r[1] = x.r[0] * y.r[1] + x.r[1] * y.r[0];
    break;
  default: return false;
  }
  *out = r;
  return true;
}

void cadd(opvalue *a, opvalue *b, opvalue *result, int pos)
{
  uint32_t isconst = a->isconst && b->isconst;
  bool known = cbalance(a, b, pos);
  cvalue r{};
  switch (known ? vclassof(&b->type) : 0) {
  case 1: lladd(&r.i, &b->value.i, &a->value.i); break;
  case 2: dbladd(&r.r[0], &b->value.r[0], &a->value.r[0]); break;
  case 3:
    r.r[0] = b->value.r[0] + a->value.r[0];
    r.r[1] = b->value.r[1] + a->value.r[1];
    break;
  default: known = false;
  }
  setresult(result, b->type, isconst, known, r);
}

void cneg(opvalue *a)
{
  if (!a->known) return;
  switch (vclassof(&a->type)) {
  case 1: llneg(&a->value.i, &a->value.i); break;
  case 2: dblneg(&a->value.r[0], &a->value.r[0]); break;
  case 3:
    a->value.r[0] = -a->value.r[0];
    a->value.r[1] = -a->value.r[1];
    break;
  default: break;
  }
}

void cmul(opvalue *a, opvalue *b, opvalue *result, int pos)
{
  uint32_t isconst = a->isconst && b->isconst;
  bool known = cbalance(a, b, pos);
  cvalue r{};
  if (known) known = mulvalue(vclassof(&b->type), b->value, a->value, &r);
  setresult(result, b->type, isconst, known, r);
}

// x / y in the value class; false for a zero divisor (zero set) or a class without division.
static bool divvalue(int vclass, const cvalue &x, const cvalue &y, cvalue *out, bool *zero)
{
  cvalue r{};
  *zero = false;
  switch (vclass) {
  case 1:
    if (y.i == 0) return !(*zero = true);
    lldiv(&r.i, &x.i, &y.i);
    break;
  case 2:
    if (y.r[0] == 0.0) return !(*zero = true);
    dbldiv(&r.r[0], &x.r[0], &y.r[0]);
    break;
  case 3: {
    double d = y.r[0] * y.r[0] + y.r[1] * y.r[1];
    if (d == 0.0) return !(*zero = true);
    r.r[0] = (x.r[0] * y.r[0] + x.r[1] * y.r[1]) / d;
    r.r[1] = (x.r[1] * y.r[0] - x.r[0] * y.r[1]) / d;
    break;
  }
  default: return false;
  }
  *out = r;
  return true;
}

void cdiv(opvalue *a, opvalue *b, opvalue *result, int pos)
{
  uint32_t isconst = a->isconst && b->isconst;
  bool both = cbalance(a, b, pos);
  bool dividend = a->known;
  typedesc type = b->type;
  cvalue r{};
  bool known = false, zero = false;
  if (b->known) {
    cvalue x = dividend ? a->value : b->value; // an unknown dividend still has its divisor checked
    known = divvalue(vclassof(&type), x, b->value, &r, &zero) && both;
  }
  // A zero divisor is a fault of a constant expression only; a variable divided by a zero named
  // constant may sit in code that a test of that constant never runs.
  if (zero && isconst) zerodivisor(pos);
  setresult(result, type, isconst, known, r);
}

// x ** n for n >= 1 by squaring.
static void powvalue(int vclass, const cvalue &x, uint64_t n, cvalue *out)
{
  cvalue acc = x, sq = x;
  for (n--; n; n >>= 1) {
    if (n & 1) mulvalue(vclass, acc, sq, &acc);
    mulvalue(vclass, sq, sq, &sq);
  }
  *out = acc;
}

static bool iszerovalue(int vclass, const cvalue &x)
{
  switch (vclass) {
  case 1: return x.i == 0;
  case 2: return x.r[0] == 0.0;
  case 3: return x.r[0] == 0.0 && x.r[1] == 0.0;
  default: return false;
  }
}

// x ** n of a known base and exponent; false when not known (zero set for a zero base).
static bool intpower(int vclass, const cvalue &x, int64_t n, cvalue *out, bool *zero)
{
  *zero = false;
  if (vclass < 1 || vclass > 3) return false;
  if (n >= 1) {
    powvalue(vclass, x, (uint64_t)n, out);
    return true;
  }
  if (iszerovalue(vclass, x)) return !(*zero = true);
  cvalue one{};
  if (vclass == 1) one.i = 1;
  else one.r[0] = 1.0;
  if (n == 0) {
    *out = one;
    return true;
  }
  uint64_t m = 0 - (uint64_t)n;
  if (vclass == 1) {
    *out = cvalue{};
    if (x.i == 1) out->i = 1;
    else if (x.i == -1) out->i = (m & 1) ? -1 : 1;
    return true;
  }
  cvalue p;
  bool pzero;
  powvalue(vclass, x, m, &p);
  return divvalue(vclass, one, p, out, &pzero);
}

void cpow(opvalue *a, opvalue *b, opvalue *result, int pos)
{
  if (vclassof(&b->type) != 1) {
    cbalance(a, b, pos);
    setresult(result, a->type, 0, false, cvalue{});
    return;
  }
  uint32_t isconst = a->isconst && b->isconst;
  typedesc type = a->type;
  cvalue r{};
  bool known = false, zero = false;
  if (a->known && b->known) known = intpower(vclassof(&type), a->value, b->value.i, &r, &zero);
  if (zero) zerodivisor(pos);
  setresult(result, type, isconst, known, r);
}

void ccompare(int op, const opvalue *a, const opvalue *b, opvalue *result, int pos)
{
  opvalue x = *a, y = *b;
  uint32_t isconst = a->isconst && b->isconst;
  bool known = cbalance(&x, &y, pos);
  int c = 0;
  switch (known ? vclassof(&y.type) : 0) {
  case 1: c = llcmp(&x.value.i, &y.value.i); break;
  case 2: c = dblcmp(&x.value.r[0], &y.value.r[0]); break;
  case 4: {
    int la = x.value.text ? PGetQCharsize(&x.type) : 0, lb = y.value.text ? PGetQCharsize(&y.type) : 0;
    c = blankcmp(x.value.text, y.value.text, la, lb);
    break;
  }
  default: known = false;
  }
  bool truth = false;
  switch (op) {
  case OP_GT: truth = c > 0; break;
  case OP_GE: truth = c >= 0; break;
  case OP_EQ: truth = c == 0; break;
  case OP_NE: truth = c != 0; break;
  case OP_LT: truth = c < 0; break;
  case OP_LE: truth = c <= 0; break;
  default: known = false;
  }
  typedesc logical;
  logical.code = DT_LOG;
  cvalue v{};
  v.i = truth ? -1 : 0;
  setresult(result, logical, isconst, known, v);
}
