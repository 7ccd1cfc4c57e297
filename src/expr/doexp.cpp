// The operator step of the expression analyser: array conformance, the operand checks of each
// operator, constant folding through the constant arithmetic and the joining of constant texts;
// with the small type and class predicates the statement handlers share.
#include "expr.h"

#include "../reader/reader.h"

#include <cstring>
#include <initializer_list>

static int maskof(const typedesc *t) { return t->code > 0 && t->code < NDTINFO ? dtinfo[t->code].mask : 0; }
static int vclassof(const typedesc *t) { return t->code > 0 && t->code < NDTINFO ? dtinfo[t->code].vclass : 0; }
static bool islogical(const typedesc *t) { return (maskof(t) & 0x47F) == 1; }
static bool ischar(const typedesc *t) { return t->code == DT_CHAR; }
static bool ischarconst(const expentry *e) { return ischar(&e->val.type) && e->val.isconst; }

static void at(const expentry *e, bool oppos) { msgloc((int)(oppos ? e->oppos : e->start)); }

static void setdefault(typedesc *t, int code)
{
  *t = typedesc{};
  t->code = (int8_t)code;
}

// A CHARACTER operand of a numeric or relational operator; hollerith: a constant becomes one.
static void charoperand(expentry *e, bool hollerith)
{
  at(e, false);
  if (ischarconst(e)) {
    condmsg(9029, "");
    errmsg(882, "");
    if (hollerith) e->val.type.code = DT_THOL;
  } else {
    errmsg(181, "");
  }
}

static void logicaloperand(expentry *e)
{
  at(e, false);
  condmsg(9027, "");
  msgargs[0].setint(e->val.type.code);
  errmsg(880, "t");
}

static void mismatch(const expentry *left, const expentry *right)
{
  int lm = maskof(&left->val.type), rm = maskof(&right->val.type);
  if (!lm || !rm || (lm & rm)) return;
  at(left, true);
  msgargs[0].setint(left->val.type.code);
  msgargs[1].setint(right->val.type.code);
  errmsg(76, "tt");
}

// Both operands of one type that is neither CHARACTER nor LOGICAL, the operands of most
// arithmetic and relations: no operand check has a message to give or a type to change.
static bool plainpair(const expentry *left, const expentry *right)
{
  const typedesc *t = &left->val.type;
  return t->code == right->val.type.code && !ischar(t) && !islogical(t);
}

void chkarith(expentry *left, expentry *right)
{
  if (plainpair(left, right)) return;
  for (expentry *e : {left, right}) {
    if (ischar(&e->val.type)) charoperand(e, true);
    else if (islogical(&e->val.type)) logicaloperand(e);
  }
  if (left->op != OP_EXP) mismatch(left, right);
}

void chkunary(expentry *e)
{
  typedesc *t = &e->val.type;
  if (ischar(t)) {
    charoperand(e, false);
    setdefault(t, DT_INT);
  } else if (islogical(t)) {
    logicaloperand(e);
  }
  if (t->code == DT_THOL || t->code == DT_BHOL) setdefault(t, DT_INT);
}

void chkconcat(expentry *e)
{
  typedesc *t = &e->val.type;
  if (t->code == DT_UNK || ischar(t)) return;
  if (t->code == DT_THOL || t->code == DT_BHOL) {
    at(e, false);
    condmsg(9054, "");
    typedesc to{};
    to.code = DT_CHAR;
    PSetQCharsize(&to, PGetQCharsize(t));
    if (e->val.known) e->val.known = (uint32_t)cvtconst(&e->val.value, t, &to);
    *t = to;
    return;
  }
  at(e, false);
  errmsg(34, "");
  setdefault(t, DT_CHAR);
  e->val.known = 0;
}

void chkrelop(expentry *left, expentry *right)
{
  if (plainpair(left, right)) return;
  // CHARACTER compares with CHARACTER, which an operand of no known type (a typed array
  // constructor) may be.
  bool lchar = ischar(&left->val.type) || left->val.type.code == DT_UNK;
  bool rchar = ischar(&right->val.type) || right->val.type.code == DT_UNK;
  if (!(lchar && rchar)) {
    for (expentry *e : {left, right}) {
      if (ischar(&e->val.type)) charoperand(e, false);
      else if (islogical(&e->val.type)) logicaloperand(e);
    }
  }
  mismatch(left, right);
}

// The operand categories of the logical operators and the message each pair gives.
enum logcat { LC_LOGICAL, LC_INTEGER, LC_REAL, LC_SHORTBITS, LC_LONGBITS, LC_SHORTCHAR, LC_LONGCHAR };

static const int logtable[7][7] = {
  {  0, 910, 911, 910, 910, 910, 910},
  {910, 912, 913, 912, 914, 915, 916},
  {911, 913, 913, 913, 917, 913, 918},
  {910, 912, 913, 912, 914, 915, 916},
  {910, 914, 917, 914, 914, 919, 919},
  {910, 915, 913, 915, 919, 915, 916},
  {910, 916, 918, 916, 919, 916, 916}};

constexpr int SHORTBYTES = 8; // longest typeless value or character constant that counts as short

static int logcategory(const expentry *e)
{
  const typedesc *t = &e->val.type;
  int mask = maskof(t);
  if (mask & 1) return LC_LOGICAL;
  if (mask & 2) return LC_INTEGER;
  // The default REAL: a constant's generic code, or the code a REAL declaration gives in this unit.
  if (t->code == DT_REAL || t->code == default_types[TK_REAL]) return LC_REAL;
  int len = PGetQCharsize(t);
  if (mask == 0x200) return len <= SHORTBYTES ? LC_SHORTBITS : LC_LONGBITS;
  if (ischarconst(e)) return len <= SHORTBYTES ? LC_SHORTCHAR : LC_LONGCHAR;
  at(e, false);
  msgargs[0].settype(t);
  errmsg(461, "q");
  return LC_LOGICAL;
}

void chklogop(expentry *left, expentry *right)
{
  bool unary = left->op == OP_NOT || left->op == OP_N;
  if (right->val.type.code == DT_UNK || (!unary && left->val.type.code == DT_UNK)) return;
  int rc = logcategory(right);
  int lc = unary ? rc : logcategory(left);
  int number = logtable[lc][rc];
  if (!number) return;
  at(left, true);
  errmsg(number, "");
  setdefault(&right->val.type, DT_BHOL);
}

// Joins two known texts into the pool "local".
static const char *jointext(const char *a, int la, const char *b, int lb)
{
  char *t = (char *)qmalloc(localpool, (size_t)(la + lb + 1));
  memcpy(t, a, (size_t)la);
  memcpy(t + la, b, (size_t)lb);
  t[la + lb] = 0;
  return t;
}

static void concat(expentry *left, expentry *right)
{
  chkconcat(left);
  chkconcat(right);
  int32_t ll = PGetQCharsize(&left->val.type), rl = PGetQCharsize(&right->val.type);
  int64_t sum = (int64_t)ll + rl;
  int32_t len = ll > 0 && rl > 0 ? (sum > INT32_MAX ? INT32_MAX : (int32_t)sum) : 0;
  opvalue &r = right->val;
  // An array operand (a constructor) counts as known without a text of its own: only two texts
  // are joined, anything else leaves the result unknown.
  bool known = left->val.known && r.known && len > 0 && len <= CHARVALUEMAX && left->val.value.text && r.value.text;
  if (known) r.value.text = jointext(left->val.value.text, ll, r.value.text, rl);
  r.known = known;
  setdefault(&r.type, DT_CHAR);
  PSetQCharsize(&r.type, len);
}

// The bitwise operators fold integer-like known values.
static void bitwise(expentry *left, expentry *right)
{
  int op = left->op;
  opvalue &r = right->val;
  const opvalue &l = left->val;
  bool unary = op == OP_NOT || op == OP_N;
  bool fold = r.known && vclassof(&r.type) == 1 && (unary || (l.known && vclassof(&l.type) == 1));
  if (op == OP_AND || op == OP_A || op == OP_OR || op == OP_O) decisions++;
  if (fold) {
    switch (op) {
    case OP_NOT: case OP_N: r.value.i = ~r.value.i; break;
    case OP_AND: case OP_A: r.value.i &= l.value.i; break;
    case OP_OR: case OP_O: r.value.i |= l.value.i; break;
    case OP_EQV: r.value.i = ~(r.value.i ^ l.value.i); break;
    default: r.value.i ^= l.value.i; break;
    }
  } else {
    r.known = 0;
  }
  chklogop(left, right);
}

// The shape of the result: an array operand's rank and element count, those of the operand whose
// rank and count are known where both are arrays.
static void conform(expentry *left, expentry *right)
{
  bool la = left->cls == EX_ARRAYEXPR, ra = right->cls == EX_ARRAYEXPR;
  if (!la && !ra) return;
  bool lunknown = (left->flags & EF_RANKUNK) != 0, runknown = (right->flags & EF_RANKUNK) != 0;
  if (la && ra && !lunknown && !runknown && left->val.rank != right->val.rank) {
    at(left, true);
    msgargs[0].setint(left->val.rank);
    msgargs[1].setint(right->val.rank);
    errmsg(451, "dd");
  } else if (la && (!ra || (runknown && !lunknown))) {
    right->val.rank = left->val.rank;
    right->flags = uint8_t((right->flags & ~EF_RANKUNK) | (left->flags & EF_RANKUNK));
  }
  if (la && (!ra || right->count < 1)) right->count = left->count;
  right->cls = EX_ARRAYEXPR;
}

// The text at p is a real or integer literal of value zero ("0", "0.", ".0E3", "0.0D0", "0_8"):
// its mantissa digits are all zeros, whatever exponent, kind or operator follows.
static bool zeroliteral(int p)
{
  int digits = 0;
  bool dot = false;
  for (; p < stmtlen; p++) {
    uint8_t c = stmtbuf[p];
    if (c == '0') digits++;
    else if (c != '.' || dot) break;
    else dot = true;
  }
  return digits > 0 && !isdigitc(nextchar(p));
}

// A literal zero divisor is a fault wherever it stands; a constant quotient has its zero divisor
// reported by the arithmetic, and a named constant one may sit in code its test never runs.
static void literaldivisor(const expentry *left, const expentry *right)
{
  if (left->val.isconst && right->val.isconst && right->val.known) return;
  if (!zeroliteral((int)right->start)) return;
  at(left, true);
  errmsg(179, "");
}

void doexp(expentry *left, expentry *right)
{
  conform(left, right);
  opvalue *l = &left->val, *r = &right->val;
  int pos = (int)left->oppos;
  switch (left->op) {
  case OP_ADD: chkarith(left, right); cadd(l, r, r, pos); break;
  case OP_SUB: chkarith(left, right); cneg(r); cadd(l, r, r, pos); break;
  case OP_MULT: chkarith(left, right); cmul(l, r, r, pos); break;
  case OP_DIV: chkarith(left, right); literaldivisor(left, right); cdiv(l, r, r, pos); break;
  case OP_EXP: chkarith(left, right); cpow(l, r, r, pos); break;
  case OP_POS: chkunary(right); break;
  case OP_NEG: cneg(r); chkunary(right); break;
  case OP_CCAT: concat(left, right); break;
  case OP_GT: case OP_GE: case OP_EQ: case OP_NE: case OP_LT: case OP_LE:
    chkrelop(left, right);
    ccompare(left->op, l, r, r, pos);
    break;
  case OP_NOT: case OP_N: case OP_AND: case OP_A: case OP_OR: case OP_O: case OP_XOR:
  case OP_NEQV: case OP_X: case OP_EOR: case OP_EQV:
    bitwise(left, right);
    break;
  case OP_MATCHES: case OP_CONTAINS: // a default LOGICAL of unknown value
    setdefault(&r->type, DT_LOG);
    r->known = 0;
    break;
  default: interr("doexp (bad operator)");
  }
  right->start = left->start;
  if (!l->isconst) r->isconst = 0;
  r->sym = nullptr;
  right->flags &= (uint8_t)~(EF_FUNCVAL | EF_ARRFUNC);
}

void chkintres()
{
  if (expres.type.code == DT_UNK) return; // nothing is known of it
  if (!(maskof(&expres.type) & 2)) errmsg(509, "");
}

int isinttype(int code)
{
  if (code >= 1 && code < NDTINFO && dtinfo[code].mask == 2) return 1;
  errmsg(646, "");
  return 0;
}

int sametype(const typedesc *a, const typedesc *b)
{
  if (a->code < 1 || a->code >= NDTINFO || b->code < 1 || b->code >= NDTINFO) return 0;
  if (dtinfo[a->code].mask == dtinfo[b->code].mask) return 1;
  msgargs[0].settype(b);
  msgargs[1].settype(a);
  errmsg(538, "qq");
  return 0;
}

bool isarrclass(uint32_t cls)
{
  return (cls & (EX_ARRAY | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT | EX_ARRAYEXPR | EX_ARRCONS |
                 EX_DTARRAY)) != 0;
}

bool isvalclass(uint32_t cls)
{
  return (cls & (EX_VALUE | EX_ARRAYEXPR | EX_ARRCONS | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY)) != 0;
}

int symrank(const locsym *sym)
{
  int n = 0;
  if (sym)
    for (const dimnode *d = sym->dims; d; d = d->next) n++;
  return n;
}
