// Literal constants: getmeta recognises one literal of any form the dialects allow at the current
// token (character, logical, integer in a base, real, complex, Hollerith, the typeless and
// hexadecimal forms, named constants and structure constructors) and gives its category, type and,
// when asked, its value. What is no literal leaves the scan where it was.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <charconv>
#include <cmath>
#include <cstring>

static int litdepth; // getmeta calls open, the outermost included

// One scan: the caller's flags and where the answer goes.
struct litscan {
  uint32_t flags;
  typedesc *type;
  cvalue *value;
  uint32_t *known;
  bool report() const { return flags & GM_REPORT; }
  bool compute() const { return flags & GM_VALUE; }
};

// The token globals and the scan position, kept to put the scan back.
struct tokstate {
  int pos, tpos, tlen, tclen;
  uint8_t kind, ch;
  const uint8_t *ctext;
};

static tokstate savestate() { return {stmtpos, tokpos, toklen, tokclen, tokkind, tokchar, tokctext}; }

static void restorestate(const tokstate &s)
{
  stmtpos = s.pos, tokpos = s.tpos, toklen = s.tlen, tokclen = s.tclen;
  tokkind = s.kind, tokchar = s.ch, tokctext = s.ctext;
  msgloc(tokpos);
}

static bool isupperc(uint8_t c) { return c >= 'A' && c <= 'Z'; }
static bool ishexc(uint8_t c) { return isdigitc(c) || (c >= 'A' && c <= 'F'); }
static bool isconststart(int p) { return stmtbuf[p] == 'a' || stmtbuf[p] == 'q'; }
static int constlength(int p) { return stmtbuf[p + 1] << 8 | stmtbuf[p + 2]; }
static bool hashbases() { return langlevel >= 2 && (dialect & DIA_DEC); }

// The type of a literal; the length slot holds the byte size, for TYPELESS and texts the length.
static void settype(const litscan &ls, int code, int32_t len)
{
  *ls.type = typedesc{};
  ls.type->code = (int8_t)code;
  PSetQCharsize(ls.type, len);
}

static void setsized(const litscan &ls, int code)
{
  typedesc t;
  t.code = (int8_t)code;
  settype(ls, code, elembytes(&t));
}

static void setint(const litscan &ls, int64_t v)
{
  ls.value->i = v;
  *ls.known = 1;
}

// A copy of a constant's text in the pool "local", ending with a NUL byte.
static void settext(const litscan &ls, const uint8_t *text, int len)
{
  if (!localpool) return;
  char *copy = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(copy, text, (size_t)len);
  copy[len] = 0;
  ls.value->text = copy;
  *ls.known = 1;
}

static void hexvalue(const litscan &ls, const uint8_t *text, int len)
{
  int64_t v;
  if (hextoint((const char *)text, len, &v) == 0 && ls.compute()) setint(ls, v);
}

// The end of a run of digits and upper-case letters from p; in free form a blank ends it.
static int runend(int p)
{
  int q = p;
  while (q < stmtlen && (isdigitc(stmtbuf[q]) || isupperc(stmtbuf[q])) && !(q > p && freeform && stmtflg[q])) q++;
  return q;
}

// The integer type of a value by the dialect of the source.
static int inttype(int64_t v, int ndigits)
{
  bool small = v >= -32768 && v <= 32767;
  if (dialect & DIA_AOS) return small && ndigits <= 5 ? DT_INT : DT_I4;
  if (dialect & DIA_CRAY) return DT_INT;
  if (dialect & DIA_OS32) return DT_I4;
  if (dialect & 0x170B) return small ? DT_INT : DT_I4;
  if (dialect & DIA_LAHEY) return v >= -32767 && v <= 32767 ? DT_INT : DT_I4;
  return small ? DT_I2 : DT_I4;
}

// A kind suffix "_" read against the literal's own type: a kind never changes its family.
static void kindsuffix(const litscan &ls, int kw)
{
  if (stmtbuf[stmtpos] != '_') return;
  stmtpos++;
  int code = kw;
  int kind = litkind(&code, (ls.flags & GM_KINDERR) != 0);
  if (kind < 1) return;
  int dt = kindtype(kw, kind);
  if (dt) setsized(ls, dt);
  ls.type->kind = (uint8_t)kind;
}

// An integer from its digits (ok when converted), with its I, J or kind suffix.
static int intfinish(const litscan &ls, int sign, int64_t v, bool ok, int ndigits, int at)
{
  if (!ok) {
    if (ls.report()) msgloc(at), errmsg(69, "");
    setsized(ls, DT_INT);
  } else {
    if (sign < 0) llneg(&v, &v);
    setsized(ls, inttype(v, ndigits));
    setint(ls, v);
  }
  if (stmtbuf[stmtpos] == 'I' || stmtbuf[stmtpos] == 'J') {
    setsized(ls, stmtbuf[stmtpos] == 'I' ? DT_I2 : DT_I4);
    stmtpos++;
  }
  kindsuffix(ls, TK_INTEGER);
  return LIT_INT;
}

// The digits of a base after "#": digits and letters alike.
static int basedigits(const litscan &ls, int sign, int base, int at)
{
  int p = stmtpos, e = runend(p);
  stmtpos = e;
  int64_t v = 0;
  bool ok = e > p && basetoll((const char *)stmtbuf + p, e - p, base, &v) == 0;
  return intfinish(ls, sign, v, ok, e - p, at);
}

// A real from its text, correctly rounded whatever the exponent; p is at its first digit or ".".
static int scanreal(const litscan &ls, int sign, int p)
{
  static char text[STMTBUFSIZE + 8];
  int n = 0, q = p;
  while (isdigitc(stmtbuf[q])) text[n++] = (char)stmtbuf[q++];
  if (stmtbuf[q] == '.') {
    text[n++] = '.';
    for (q++; isdigitc(stmtbuf[q]);) text[n++] = (char)stmtbuf[q++];
  }
  int code = DT_REAL;
  bool expneg = false;
  uint8_t letter = stmtbuf[q];
  if (letter == 'D' || letter == 'E' || letter == 'Q') {
    int at = q++;
    text[n++] = 'e';
    if (stmtbuf[q] == '+' || stmtbuf[q] == '-') expneg = stmtbuf[q++] == '-';
    if (expneg) text[n++] = '-';
    if (!isdigitc(stmtbuf[q])) return LIT_NONE;
    while (isdigitc(stmtbuf[q])) text[n++] = (char)stmtbuf[q++];
    code = letter == 'D' ? DT_DBLE : letter == 'Q' ? DT_R16 : DT_REAL;
    if (letter == 'Q' && ls.report()) msgloc(at), condmsg(9018, "");
  }
  stmtpos = q;
  setsized(ls, code);
  // Computed whether asked or not, as an integer's is: a constant quotient of reals is checked
  // for its zero divisor in every expression.
  double d = 0.0;
  std::from_chars_result r = std::from_chars(text, text + n, d);
  if (r.ec == std::errc::result_out_of_range) d = expneg ? 0.0 : HUGE_VAL;
  ls.value->r[0] = sign < 0 ? -d : d;
  ls.value->r[1] = 0.0;
  *ls.known = 1;
  kindsuffix(ls, TK_REAL);
  return LIT_REAL;
}

// A character constant after a kind prefix: CHARACTER of that kind and the constant's length.
static int kindchar(const litscan &ls, int kind)
{
  typedesc t;
  cvalue v{};
  uint32_t known;
  int cat = getmeta(GM_REPORT | (ls.flags & GM_VALUE), &t, &v, &known);
  if (cat != LIT_CHAR && !(cat == LIT_PARAM && t.code == DT_CHAR)) {
    errmsg(732, "");
    return LIT_NONE;
  }
  settype(ls, DT_CHAR, PGetQCharsize(&t));
  ls.type->kind = (uint8_t)(kind > 0 ? kind : 0);
  if (known && ls.compute()) {
    *ls.value = v;
    *ls.known = 1;
  }
  return LIT_CHAR;
}

// After the first digit string, by the character that follows it.
static int scannumber(const litscan &ls, int sign)
{
  int p = tokpos, e = tokpos + toklen;
  uint8_t c = stmtbuf[e];
  if (c == '#' && hashbases()) {
    int64_t base = 0;
    basetoll((const char *)stmtbuf + p, e - p, 10, &base);
    if (base < 2 || base > 36) {
      if (ls.report()) msgloc(p), errmsg(773, "");
      setsized(ls, DT_INT);
      return LIT_NONE;
    }
    if (ls.report()) msgloc(p), condmsg(9156, "");
    stmtpos = e + 1;
    return basedigits(ls, sign, (int)base, p);
  }
  if (c == '.') {
    uint8_t c1 = stmtbuf[e + 1], c2 = stmtbuf[e + 2];
    if (!(isupperc(c1) && (isupperc(c2) || c2 == '.'))) return scanreal(ls, sign, p);
  } else if (c == 'B') {
    if (ls.report()) msgloc(e), condmsg(9088, "");
    int64_t v;
    if (ls.compute() && octtoint((const char *)stmtbuf + p, e - p, &v)) {
      if (sign < 0) llneg(&v, &v);
      setint(ls, v);
    }
    settype(ls, DT_BHOL, 8);
    stmtpos = e + 1;
    return LIT_OCTB;
  } else if (c == 'D' || c == 'E' || c == 'Q') {
    return scanreal(ls, sign, p);
  } else if (c == '_' && langlevel >= 2 && isconststart(e + 1)) {
    int64_t kind = 0;
    basetoll((const char *)stmtbuf + p, e - p, 10, &kind);
    if (kind < 0) {
      msgloc(p), errmsg(638, "");
      return LIT_NONE;
    }
    int k = chkkind(TK_CHARACTER, kind, (ls.flags & GM_KINDERR) != 0);
    stmtpos = e + 1;
    return kindchar(ls, k);
  }
  int64_t v = 0;
  bool ok = basetoll((const char *)stmtbuf + p, e - p, 10, &v) == 0;
  stmtpos = e;
  return intfinish(ls, sign, v, ok, e - p, p);
}

static bool isnamedconst(const locsym *sym)
{
  return sym->sclass == SC_PAR || sym->sclass == SC_PARARR || (sym->attrs & SA_PARAMETER);
}

// name_'text': the kind is an INTEGER named constant.
static int prefixedchar(const litscan &ls)
{
  locsym *sym = loc_lookup((const char *)stmtbuf + tokpos, toklen - 1, LK_NOLENCHK, 0);
  int kind = 0;
  if (sym && isnamedconst(sym)) {
    markuse(sym, QB_REF, tokpos);
    if (typgeneric(sym->type.code) == DT_INT && sym->members.value) {
      kind = chkkind(TK_CHARACTER, ((const cvalue *)sym->members.value)->i, (ls.flags & GM_KINDERR) != 0);
    } else if (ls.flags & GM_KINDERR) {
      errmsg(732, "");
    }
  } else if (ls.flags & GM_KINDERR) {
    errmsg(732, "");
  }
  return kindchar(ls, kind);
}

// B'...', O'...', X'...', Y'...', Z'...'.
static int prefixform(const litscan &ls, uint8_t letter)
{
  int at = tokpos;
  gettok();
  const uint8_t *text = tokctext;
  int len = tokclen;
  bool f77 = langlevel == 1, rep = ls.report();
  int cat = LIT_NONE;
  switch (letter) {
  case 'B':
    cat = LIT_BQ;
    if (rep && f77) msgloc(at), condmsg(9056, "");
    break;
  case 'O':
    cat = LIT_OQ;
    if (rep && f77) msgloc(at), condmsg(9057, "");
    break;
  case 'Z':
    cat = LIT_ZQ;
    if (rep && f77) msgloc(at), condmsg(9060, "");
    break;
  default: cat = letter == 'X' ? LIT_XQ : LIT_YQ;
  }
  settype(ls, DT_BHOL, 4);
  if (cat == LIT_XQ || cat == LIT_YQ) {
    if (cat == LIT_YQ) setsized(ls, DT_I4);
    else if (dialect & DIA_CRAY) settype(ls, DT_BHOL, 8);
    else if (!(dialect & 0x308)) setsized(ls, DT_I2);
    if (cat == LIT_YQ || !(dialect & 0x308)) {
      int64_t v;
      int r = hextoint((const char *)text, len, &v);
      if (r == 1 && rep) msgloc(at), errmsg(69, "");
      if (r == 4 && rep && cat == LIT_XQ) msgloc(at), condmsg(9089, "");
      if (r == 4 && rep && cat == LIT_YQ) msgloc(at), errmsg(419, "");
      if (r == 0 && ls.compute()) setint(ls, v);
    }
    if (rep && cat == LIT_YQ) msgloc(at), condmsg(9059, "");
    if (rep && cat == LIT_XQ) {
      msgloc(at);
      if (f77) condmsg(9058, "");
      else condmsg(9149, "");
    }
  }
  return cat;
}

// A named constant, its value when present; a CHARACTER one may take a substring range.
static int namedconst(const litscan &ls, locsym *sym)
{
  markuse(sym, QB_REF, tokpos);
  *ls.type = sym->type;
  if (sym->kindhint) kindfamily = sym->kindhint;
  int cls = valclass(sym->type.code);
  if (ls.compute() && sym->members.value && !sym->dims && cls >= 1 && cls <= 4) {
    *ls.value = *(const cvalue *)sym->members.value;
    *ls.known = 1;
  }
  if (sym->type.code == DT_CHAR && !sym->dims && stmtbuf[stmtpos] == '(') {
    if (substring(sym) != 0) return LIT_NONE;
    *ls.known = 0; // the range's bounds stay with the designator code
    if (substrlen > 0) PSetQCharsize(ls.type, substrlen);
  }
  return LIT_PARAM;
}

static int scanname(const litscan &ls)
{
  const uint8_t *name = stmtbuf + tokpos;
  int n = toklen;
  bool charnext = isconststart(stmtpos);
  if ((ls.flags & GM_KINDCHAR) && n >= 2 && name[n - 1] == '_' && charnext) return prefixedchar(ls);
  if (n == 1 && strchr("BOXYZ", name[0]) && charnext && constlength(stmtpos) > 0) return prefixform(ls, name[0]);
  locsym *sym = loc_lookup((const char *)name, n, LK_NOLENCHK, 0);
  if (sym && isnamedconst(sym)) return namedconst(ls, sym);
  if ((ls.flags & GM_ZHEX) && n >= 2 && name[0] == 'Z') {
    if (ls.report()) condmsg(9061, "");
    settype(ls, DT_BHOL, n / 2);
    hexvalue(ls, name + 1, n - 1);
    return LIT_ZHEX;
  }
  if (sym && sym->sclass == SC_STRUCT90 && stmtbuf[stmtpos] == '(') {
    int at = tokpos;
    void *list = nullptr;
    if (structcons(sym, 0, &list) != 0) {
      markuse(sym, QB_BADUSE, at);
      return LIT_NONE;
    }
    markuse(sym, QB_REF, at);
    settype(ls, DT_REC90, 0);
    PSetQStructsym(ls.type, sym);
    return LIT_STRUCT;
  }
  return LIT_NONE;
}

// A character constant and the letter that may follow it.
static int scanchar(const litscan &ls)
{
  const uint8_t *text = tokctext;
  int len = tokclen, at = tokpos;
  uint8_t c = stmtbuf[stmtpos];
  bool rep = ls.report(), suffix = true;
  int cat = LIT_CHAR;
  int64_t v;
  switch (c) {
  case 'B':
    cat = LIT_QB;
    if (rep) msgloc(at), langlevel == 1 ? condmsg(9126, "") : condmsg(9150, "");
    settype(ls, DT_BHOL, 4);
    break;
  case 'H': case 'L': case 'R':
    cat = c == 'H' ? LIT_HOLL : c == 'L' ? LIT_QL : LIT_QR;
    if (rep) msgloc(at), condmsg(9105, "");
    break;
  case 'O':
    cat = LIT_QO;
    if (rep) msgloc(at), condmsg(9016, "");
    settype(ls, DT_BHOL, 4);
    if (ls.compute() && octtoint((const char *)text, len, &v)) setint(ls, v);
    break;
  case 'X': case 'Z':
    cat = c == 'X' ? LIT_QX : LIT_QZ;
    if (rep) msgloc(at), c == 'X' ? condmsg(9017, "") : condmsg(9127, "");
    settype(ls, DT_BHOL, 4);
    hexvalue(ls, text, len);
    break;
  default:
    suffix = false;
    settype(ls, DT_CHAR, len);
    if (ls.compute()) settext(ls, text, len);
    if ((dialect & DIA_DEC) && c == 'C' && !isnamechar(stmtbuf[stmtpos + 1])) {
      if (rep) msgloc(at), condmsg(9157, "");
      stmtpos++;
    }
  }
  if (suffix) stmtpos++;
  return cat;
}


// Under the Fortran 2003 rules a part of a complex constant may be a named constant, scalar,
// of integer or real type: the category its value has, else none. The part takes the constant's
// type, so that DOUBLE PRECISION parts make the constant double complex as literal ones do.
static int namedpart(int start, typedesc *type)
{
  if (!f2003rules || stmtpos <= start) return LIT_NONE;
  const locsym *sym = loc_lookup((const char *)stmtbuf + start, stmtpos - start, LK_NOLENCHK, 0);
  if (!sym || !isnamedconst(sym) || sym->dims) return LIT_NONE;
  int cls = valclass(sym->type.code);
  if (cls == 1 || cls == 2) *type = sym->type;
  return cls == 1 ? LIT_INT : cls == 2 ? LIT_REAL : LIT_NONE;
}

// (real part, imaginary part): integer or real parts, signs allowed.
static int scancomplex(const litscan &ls)
{
  uint32_t inner = ls.flags & (GM_VALUE | GM_KINDERR);
  typedesc t[2];
  cvalue v[2];
  uint32_t k[2];
  int at[2];
  for (int i = 0; i < 2; i++) {
    at[i] = stmtpos;
    v[i] = cvalue{};
    int cat = getmeta(inner, &t[i], &v[i], &k[i]);
    if (cat == LIT_PARAM) cat = namedpart(at[i], &t[i]);
    if (cat != LIT_INT && cat != LIT_REAL) return LIT_NONE;
    if (cat == LIT_INT) v[i].r[0] = (double)v[i].i;
    gettok();
    if (!tokis(i == 0 ? ',' : ')')) return LIT_NONE;
  }
  int code = DT_CPX, kind = 0;
  for (int i = 0; i < 2; i++) {
    int mask = t[i].code > 0 && t[i].code < NDTINFO ? dtinfo[t[i].code].mask : 0;
    if ((mask & 8) && code == DT_CPX) {
      if (ls.report()) msgloc(at[i]), condmsg(9069, "");
      code = DT_C16;
    } else if (mask & 16) {
      if (ls.report()) msgloc(at[i]), condmsg(9125, "");
      code = DT_C32;
    }
    // An integer part takes the other part's kind, whatever its own.
    if (valclass(t[i].code) == 2 && t[i].kind > kind) kind = t[i].kind;
  }
  if (int dt = kind ? kindtype(TK_COMPLEX, kind) : 0) code = dt;
  setsized(ls, code);
  ls.type->kind = (uint8_t)kind;
  if (k[0] && k[1]) {
    ls.value->r[0] = v[0].r[0];
    ls.value->r[1] = v[1].r[0];
    *ls.known = 1;
  }
  return LIT_COMPLEX;
}

// .TRUE., .FALSE., .T., .F., with a kind suffix; a real that begins with ".".
static int scandot(const litscan &ls, int sign)
{
  int at = tokpos;
  if (isdigitc(stmtbuf[stmtpos])) return scanreal(ls, sign, at);
  if (sign) return LIT_NONE;
  gettok();
  if (tokkind != TT_NAME || stmtbuf[stmtpos] != '.') return LIT_NONE;
  const char *name = (const char *)stmtbuf + tokpos;
  bool t = toklen == 4 && !memcmp(name, "TRUE", 4), f = toklen == 5 && !memcmp(name, "FALSE", 5);
  bool shortform = toklen == 1 && (name[0] == 'T' || name[0] == 'F');
  if (!t && !f && !shortform) return LIT_NONE;
  if (shortform && ls.report()) msgloc(at), condmsg(9093, "");
  stmtpos++;
  setsized(ls, DT_LOG);
  if (ls.compute()) setint(ls, t || name[0] == 'T' ? -1 : 0);
  kindsuffix(ls, TK_LOGICAL);
  return LIT_LOGICAL;
}

// "777: octal digits after a double quote.
static int scanoctal(const litscan &ls)
{
  int at = tokpos;
  gettok();
  if (tokkind != TT_INT) return LIT_NONE;
  if (ls.report()) msgloc(at), condmsg(9015, "");
  int64_t v;
  if (!octtoint((const char *)stmtbuf + tokpos, toklen, &v)) {
    if (ls.report()) msgloc(tokpos), errmsg(69, "");
    setsized(ls, DT_I2);
    return LIT_OCTAL;
  }
  setsized(ls, v >= 0 && v <= 32767 ? DT_I2 : DT_I4);
  setint(ls, v);
  return LIT_OCTAL;
}

// $ followed by hexadecimal digits.
static int scandollar(const litscan &ls)
{
  int p = stmtpos, e = runend(p);
  if (e == p) return LIT_NONE;
  if (ls.report()) msgloc(tokpos), condmsg(9062, "");
  stmtpos = e;
  setsized(ls, DT_I4);
  hexvalue(ls, stmtbuf + p, e - p);
  return LIT_DOLLAR;
}

static int scanother(const litscan &ls)
{
  int sign = 0;
  if (tokis('+') || tokis('-')) {
    sign = tokchar == '-' ? -1 : 1;
    gettok();
    if (tokkind == TT_INT) return scannumber(ls, sign);
  }
  uint8_t next = stmtbuf[stmtpos];
  if (tokis('.')) return scandot(ls, sign);
  if (tokis('#') && ishexc(next) && hashbases()) {
    if (ls.report()) msgloc(tokpos), condmsg(9156, "");
    return basedigits(ls, sign, 16, tokpos);
  }
  if (sign) return LIT_NONE;
  if (tokis('(')) return scancomplex(ls);
  if (tokis('"')) return scanoctal(ls);
  if (tokis('$')) return scandollar(ls);
  return LIT_NONE;
}

static int scanlit(const litscan &ls)
{
  switch (tokkind) {
  case TT_NAME: return scanname(ls);
  case TT_INT: return scannumber(ls, 0);
  case TT_CHAR: return scanchar(ls);
  case TT_HOLL:
    settype(ls, DT_THOL, tokclen);
    if (ls.compute()) settext(ls, tokctext, tokclen);
    return LIT_HOLL;
  default: return scanother(ls);
  }
}

// One scan between its start and its answer; a named constant given is the token's reading.
static int scan(uint32_t flags, typedesc *type, cvalue *value, uint32_t *known, locsym *named)
{
  *type = typedesc{};
  *value = cvalue{};
  *known = 0;
  kindfamily = 0;
  if (litdepth >= LITDEPTH) return LIT_NONE;
  tokstate entry = savestate();
  if (!(flags & GM_TOKREAD)) gettok();
  litdepth++;
  litscan ls{flags, type, value, known};
  int cat = named ? namedconst(ls, named) : scanlit(ls);
  litdepth--;
  if (cat == LIT_NONE) {
    restorestate(entry);
    *type = typedesc{};
    *known = 0;
  }
  return cat;
}

constexpr int SHORTDIGITS = 9; // digits of a decimal integer that cannot overflow, read in place

// The most frequent literal, a short decimal integer read already and followed by no byte that
// makes it another literal (a base, a real, an octal, a kind or an I or J suffix), is read here
// as the general scan reads it; false leaves it to that scan.
static bool shortint(uint32_t flags, typedesc *type, cvalue *value, uint32_t *known)
{
  int p = tokpos, n = toklen;
  if (tokkind != TT_INT || !(flags & GM_TOKREAD) || n > SHORTDIGITS || litdepth >= LITDEPTH) return false;
  uint8_t c = stmtbuf[p + n];
  if (c == '#' || c == '.' || c == 'B' || c == 'D' || c == 'E' || c == 'Q' || c == '_' || c == 'I' || c == 'J')
    return false;
  int64_t v = 0;
  for (int i = 0; i < n; i++) {
    uint8_t d = stmtbuf[p + i];
    if (!isdigitc(d)) return false;
    v = v * 10 + (d - '0');
  }
  kindfamily = 0;
  *value = cvalue{};
  litscan ls{flags, type, value, known};
  setsized(ls, inttype(v, n));
  setint(ls, v);
  stmtpos = p + n;
  return true;
}

int getmeta(uint32_t flags, typedesc *type, cvalue *value, uint32_t *known)
{
  if (shortint(flags, type, value, known)) return LIT_INT;
  return scan(flags, type, value, known, nullptr);
}

int getnamedconst(locsym *sym, uint32_t flags, typedesc *type, cvalue *value, uint32_t *known)
{
  return scan(flags, type, value, known, sym);
}

bool nocomplexat()
{
  int p = stmtpos;
  if (p >= stmtlen || stmtbuf[p] < 'A' || stmtbuf[p] > 'Z') return false;
  int q = p + 1;
  while (q < stmtlen && (isupperc(stmtbuf[q]) || isdigitc(stmtbuf[q])) && !stmtflg[q]) q++;
  // A name that goes on, or a constant after it, is left to the trial: its reading has notes.
  uint8_t c = stmtbuf[q];
  if (isnamechar(c) || (c >= 'a' && c <= 'z')) return false;
  const locsym *sym = loc_lookup((const char *)stmtbuf + p, q - p, LK_NOLENCHK, 0);
  if (sym && (isnamedconst(sym) || sym->sclass == SC_STRUCT90)) return false;
  kindfamily = 0; // as every scan begins
  return true;
}
