// The expression analyser: operands and operators are read from the current statement, grouped
// by precedence on the expression stack and combined by doexp; the result, its class, type, rank
// and constant value are left in expres. Designator operands are analysed by expdesig.
#include "expr.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

expentry *expstack;
int expsp;
int expstackmax;
expresult expres;
int decisions = 1;

static int expdepth; // analyses open at once

// The dot words of the operators with their lengths.
static constexpr struct dotword {
  const char *word;
  uint8_t len;
  uint8_t op;
} dotwords[] = {
  {"NEQV", 4, OP_NEQV}, {"EQV", 3, OP_EQV}, {"XOR", 3, OP_XOR}, {"OR", 2, OP_OR}, {"AND", 3, OP_AND},
  {"NOT", 3, OP_NOT},   {"LE", 2, OP_LE},   {"LT", 2, OP_LT},   {"NE", 2, OP_NE}, {"EQ", 2, OP_EQ},
  {"GE", 2, OP_GE},     {"GT", 2, OP_GT},   {"N", 1, OP_N},     {"A", 1, OP_A},   {"O", 1, OP_O},
  {"X", 1, OP_X},       {"MATCHES", 7, OP_MATCHES}, {"CONTAINS", 8, OP_CONTAINS}, {"EOR", 3, OP_EOR},
};

constexpr int NDOTWORDS = sizeof dotwords / sizeof dotwords[0];
static_assert(NDOTWORDS == 19);
static_assert([] {
  for (const dotword &d : dotwords) {
    int n = 0;
    while (d.word[n]) n++;
    if (n != d.len) return false;
  }
  return true;
}());

struct precpair {
  uint8_t stack; // of an operator already on the stack
  uint8_t input; // of the operator just read
};

// Precedence by operator code (none, end, + - * / ** unary+ unary- // relations, NOT AND OR XOR
// EQV NEQV N A O X MATCHES CONTAINS EOR, defined); a higher number binds tighter.
static const precpair precs[OP_DEFINED + 1] = {
  {0, 0},   {0, 0},   {12, 11}, {12, 11}, {14, 13}, {14, 13}, {14, 15}, {12, 17},
  {12, 17}, {10, 9},  {8, 7},   {8, 7},   {8, 7},   {8, 7},   {8, 7},   {8, 7},
  {6, 17},  {6, 5},   {4, 3},   {2, 1},   {2, 1},   {2, 1},   {6, 17},  {6, 5},
  {4, 3},   {2, 1},   {2, 1},   {2, 1},   {2, 1},   {8, 7}};

// A defined unary operator binds tighter than every intrinsic one.
static precpair precof(const expentry *e)
{
  if (e->op == OP_DEFINED && (e->flags & EF_UNARY)) return {16, 17};
  return precs[e->op];
}

// Every relation and logical operator of a condition is looked up here: the words are hashed by
// their length and their first and last letters into slots no two of them share, so that a
// lookup compares one word at most.
constexpr int DOTSLOTS = 64; // hash slots, a power of two
constexpr unsigned dothash(int len, uint8_t first, uint8_t last)
{
  return (unsigned)(len * 13 + first * 5 + last) & (DOTSLOTS - 1);
}

struct dotslots {
  int8_t word[DOTSLOTS]; // index into dotwords, -1 for none
};

static constexpr dotslots dotslot = [] {
  dotslots t{};
  for (int8_t &w : t.word) w = -1;
  for (int i = 0; i < NDOTWORDS; i++) {
    const dotword &d = dotwords[i];
    t.word[dothash(d.len, (uint8_t)d.word[0], (uint8_t)d.word[d.len - 1])] = (int8_t)i;
  }
  return t;
}();

static_assert([] {
  int used = 0;
  for (int8_t w : dotslot.word) used += w >= 0;
  return used == NDOTWORDS;
}(), "two dot words share a hash slot");

int finddotword(const uint8_t *name, int len)
{
  if (len < 1) return OP_NONE;
  int i = dotslot.word[dothash(len, name[0], name[len - 1])];
  if (i < 0) return OP_NONE;
  const dotword &d = dotwords[i];
  if (d.len != len) return OP_NONE;
  for (int k = 0; k < len; k++)
    if ((uint8_t)d.word[k] != name[k]) return OP_NONE;
  return d.op;
}

// The symbol of a defined operator "OPERATOR_" + name, none when it is not defined.
static locsym *findopsym(const uint8_t *name, int len)
{
  char buf[MAXNAME + 1];
  constexpr int PFX = 9;
  if (len > MAXNAME - PFX) len = MAXNAME - PFX;
  memcpy(buf, "OPERATOR_", PFX);
  memcpy(buf + PFX, name, (size_t)len);
  locsym *s = loc_lookup(buf, PFX + len, LK_NOLENCHK, 0);
  return s ? s : boundopname(name, len);
}

constexpr uint32_t VALSET90 = 0x380CF1; // the classes of a value at Fortran 90 level
constexpr uint32_t VALSET77 = 0x8A1;    // and at FORTRAN 77 level
constexpr uint32_t STRSET = 0x3804F1;   // the classes of a structure value
constexpr uint32_t STRSETNV = 0x3804F0; // of a component of a structure-valued named constant

constexpr uint32_t ANYSTRUCT = EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT;
constexpr uint32_t ANYVALUE = EX_VALUE | EX_ARRAYEXPR | EX_DTVALUE | EX_DTARRAY;

void expoverflow()
{
  outstr("INTERNAL OVERFLOW - exceeded EXPSTACK max of ");
  outint(EXPSTACK);
  outstr("\n");
  intovflcnt++;
  errmsg(166, "");
}

// One analysis between its sentinel and its return.
struct analysis {
  uint32_t caller;  // the caller's set
  uint32_t work;    // the working set, narrowed as operands become values
  int start;        // statement position of the expression
  bool first;       // the coming operand is the first one
  bool hpfdone;     // the HPF mixing message was given
  expentry cur;     // the working entry
  desigkept kept;   // goes to expres at the end with the working entry
  bool tokread;     // the first operand's token is read already
  bool named;       // and it is a name looked up already, as looked
  locsym *looked;
};

// What the operand phase leads to.
enum phase {
  PH_FAIL = 0,     // rejected, after a message as a rule
  PH_OPERATOR = 1, // an operand: the operator phase follows
  PH_REDUCE = 2,   // a unary operator: straight to the reduction
  PH_RETURN = 3,   // a designator that is the result
  PH_AGAIN = 4,    // a "(" opened: the operand phase begins again
  PH_VALUE = 5,    // a value operand taken from a designator (inside the designator step)
  PH_END = 6       // the reduction met the end of the expression
};

static bool f90() { return langlevel != 1; }



static int fail(int number, int pos)
{
  msgloc(pos);
  errmsg(number, "");
  return PH_FAIL;
}

static void narrow(analysis *a) { a->work &= f90() ? VALSET90 : VALSET77; }

static void valueop(analysis *a)
{
  a->cur.cls = EX_VALUE;
  narrow(a);
}

// What ends a lone designator: nothing (it is not alone), the end of the statement, ",", ":" or
// "=", a ")", or "/)".
enum loneend { LONE_NO = 0, LONE_END = 1, LONE_PAREN = 2, LONE_SLASHPAREN = 3 };

// The lone-designator test: the designator is the whole expression so far and the text after it
// ends the expression. For arrays "/)" ends it while an array constructor is open.
static int loneat(int p, bool arrays, uint32_t caller)
{
  uint8_t c = nextchar(p);
  if (c == '\n' || c == ',' || c == ':') return LONE_END;
  if (c == ')') return LONE_PAREN;
  if (c == '=') return nextchar(p + 1) != '=' ? LONE_END : LONE_NO;
  if (f90() && c == '/' && nextchar(p + 1) == ')') {
    bool open = arrays ? acdepth > 0 : (caller & EX_ARRCONS) != 0;
    return open ? LONE_SLASHPAREN : LONE_NO;
  }
  return LONE_NO;
}

static int lonedesig(const analysis *a, bool arrays)
{
  if (!a->first || a->cur.level != 0) return LONE_NO;
  return loneat(stmtpos, arrays, a->caller);
}

static uint32_t litflags(const analysis *a, uint32_t flags)
{
  return flags | ((a->work & EXO_CONSTVAL) ? GM_VALUE : 0);
}

// A literal at the current token, or with rescan read again from the operand start; a named
// constant given is the one the operand names.
// A substring of a character literal, 'ABC'(I:J): a CHARACTER value of the range's length, its
// text known when the literal's and both bounds are. The range is the operand's own: the
// substring state of the designators around it is left as it was.
static int litsubstring(analysis *a)
{
  opvalue &v = a->cur.val;
  static char shown[STMTTEXTMAX + 4]; // the literal as messages show it; bounds may use stmttext
  snprintf(shown, sizeof shown, "%s", stmttext((int)a->cur.start, stmtpos));
  int keptflag = substrflag, keptlen = substrlen;
  int64_t first = 1;
  int r = substrpart(nullptr, shown, PGetQCharsize(&v.type), &first);
  int len = substrlen;
  substrflag = keptflag;
  substrlen = keptlen;
  if (r != 0) return -1;
  if (len > 0 && v.known) v.value.text += first - 1;
  else v.known = 0;
  PSetQCharsize(&v.type, len);
  return 0;
}

static int literal(analysis *a, bool rescan, locsym *named = nullptr)
{
  uint32_t flags = litflags(a, GM_REPORT | GM_KINDERR | (rescan ? 0 : GM_TOKREAD));
  if (rescan) stmtpos = (int)a->cur.start;
  bool charconst = !rescan && tokkind == TT_CHAR;
  opvalue &v = a->cur.val;
  int cat = named ? getnamedconst(named, flags, &v.type, &v.value, &v.known)
                  : getmeta(flags, &v.type, &v.value, &v.known);
  if (!cat) return fail(69, (int)a->cur.start);
  if (!(a->work & EX_VALUE)) return fail(8, (int)a->cur.start);
  if (charconst) expres.charlit = 1;
  valueop(a);
  bool substr = charconst && f90() && v.type.code == DT_CHAR && nextchar(stmtpos) == '(' && hascolon();
  if (substr && litsubstring(a) < 0) return PH_FAIL;
  return PH_OPERATOR;
}

// A "$" or "#" hexadecimal literal; when there is none the operand is a value of unknown type.
static int hexliteral(analysis *a)
{
  opvalue &v = a->cur.val;
  if (!getmeta(litflags(a, GM_REPORT | GM_KINDERR | GM_TOKREAD), &v.type, &v.value, &v.known))
    v.type = typedesc{};
  return PH_OPERATOR;
}

static void resetentry(analysis *a)
{
  expentry &e = a->cur;
  e.cls = 0;
  e.flags = 0;
  e.op = OP_NONE;
  e.oppos = e.start = (uint32_t)stmtpos;
  e.gen = nullptr;
  e.count = 1;
  e.val = opvalue{};
  e.val.isconst = 1;
}

static int unaryop(analysis *a, int op, int pos)
{
  a->cur.op = (uint8_t)op;
  a->cur.flags |= EF_UNARY;
  a->cur.oppos = (uint32_t)pos;
  return PH_REDUCE;
}

static int missingoperand(const analysis *a) { return fail(a->first ? 42 : 70, tokpos); }

// "(": a complex literal, else a parenthesis that opens.
static int lparen(analysis *a)
{
  if (nocomplexat()) {
    a->cur.level++;
    return PH_AGAIN;
  }
  typedesc t;
  cvalue v;
  uint32_t known;
  bool saved = msgsuspend;
  msgsuspend = true;
  int cat = getmeta(GM_TOKREAD, &t, &v, &known);
  msgsuspend = saved;
  stmtpos = (int)a->cur.start;
  if (cat != LIT_COMPLEX) {
    gettok();
    a->cur.level++;
    return PH_AGAIN;
  }
  opvalue &o = a->cur.val;
  if (getmeta(litflags(a, GM_REPORT | GM_KINDERR), &o.type, &o.value, &o.known) != LIT_COMPLEX)
    interr("getmeta() - complex type");
  return PH_OPERATOR;
}

static bool tokword(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

// ".": .NOT. or .N., a defined unary operator, or a literal that begins with ".".
static int dotoperand(analysis *a)
{
  int pos = tokpos;
  gettok();
  if (tokword("NOT") || tokword("N")) {
    unaryop(a, tokword("NOT") ? OP_NOT : OP_N, pos);
    gettok();
    return tokis('.') ? PH_REDUCE : fail(29, tokpos);
  }
  if (tokkind == TT_NAME) {
    if (locsym *gen = findopsym(stmtbuf + tokpos, toklen)) {
      unaryop(a, OP_DEFINED, pos);
      a->cur.gen = gen;
      gettok();
      return tokis('.') ? PH_REDUCE : fail(899, tokpos);
    }
  }
  return literal(a, true);
}

// "(/" or "[": an array constructor.
static int constructor(analysis *a)
{
  // After a structure operand (of a defined operator), a constructor of structures is an array
  // value of derived type.
  if (!(a->work & (EX_ARRCONS | EX_ARRAYEXPR | EX_DTARRAY))) return fail(449, (int)a->cur.start);
  stmtpos = tokpos;
  initlist *list;
  typedesc t;
  int64_t count;
  if (arraycons(nullptr, 0, &list, &t, &count) != 0) return PH_FAIL;
  if (t.code == DT_REC90 && !(a->work & EX_STRUCTSECT)) return PH_FAIL;
  opvalue &v = a->cur.val;
  a->cur.cls = EX_ARRAYEXPR;
  v.rank = 1;
  v.type = t;
  if (t.code == DT_CHAR && !actyped) PSetQCharsize(&v.type, 1); // a typed one has its own length
  v.known = 1;
  v.sym = nullptr;
  v.isconst = acconst ? 1 : 0;
  a->cur.count = count < 1 ? -1 : count;
  return PH_OPERATOR;
}

// "%LOC(designator)": the address, an INTEGER*4 of unknown value.
static int locoperand(analysis *a)
{
  gettok();
  if (!tokword("LOC")) return missingoperand(a);
  condmsg(9012, "");
  gettok();
  if (!tokis('(')) return fail(17, tokpos);
  gettok();
  locsym *sym;
  int32_t rank;
  uint32_t isconst, known;
  cvalue v;
  int64_t count;
  uint32_t cls = expdesig(EX_SCALAR | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR, &sym, &rank,
                          &isconst, &known, &v, &count);
  if (!cls) return PH_FAIL;
  markusesym(sym, sym->sclass == SC_EXT ? QB_INDET | QB_REF : QB_INDET, (int)a->cur.start);
  gettok();
  if (!tokis(')')) return fail(7, tokpos);
  opvalue &o = a->cur.val;
  o.type = typedesc{};
  o.type.code = DT_I4;
  o.isconst = 0;
  o.known = 0;
  return PH_OPERATOR;
}

static int othertoken(analysis *a)
{
  uint8_t c = tokchar;
  bool eos = tokiseos();
  if (!(a->work & EX_VALUE) && !eos && c != '.') return fail(3, tokpos);
  if (eos) return missingoperand(a);
  valueop(a);
  switch (c) {
  case '(':
    if (f90() && nextchar(stmtpos) == '/') return constructor(a);
    return lparen(a);
  case '[':
    if (f90()) return constructor(a);
    break;
  case '$': return hexliteral(a);
  case '#': {
    uint8_t d = nextchar(stmtpos);
    bool hex = (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
    if (f90() && (dialect & 2) && hex) return hexliteral(a);
    break;
  }
  case '+': return unaryop(a, OP_POS, tokpos);
  case '-': return unaryop(a, OP_NEG, tokpos);
  case '.': return dotoperand(a);
  case '"': return literal(a, false);
  case '%': return locoperand(a);
  default: break;
  }
  return missingoperand(a);
}

// A literal written as a letter or a kind prefix directly followed by a character constant:
// the extra flags for getmeta, or -1 when the name is no such prefix.
static int literalprefix()
{
  uint8_t c = nextchar(stmtpos);
  if (c != 'a' && c != 'q') return -1;
  uint8_t l = stmtbuf[tokpos];
  if (toklen == 1 && (l == 'B' || l == 'O' || l == 'X' || l == 'Y' || l == 'Z')) return 0;
  if (f90() && toklen >= 2 && stmtbuf[tokpos + toklen - 1] == '_') return (int)GM_KINDCHAR;
  return -1;
}

static int designator(analysis *a);

static int nameoperand(analysis *a)
{
  int extra = literalprefix();
  if (extra >= 0) {
    opvalue &v = a->cur.val;
    uint32_t flags = litflags(a, GM_REPORT | GM_KINDERR | GM_TOKREAD | (uint32_t)extra);
    if (getmeta(flags, &v.type, &v.value, &v.known)) {
      if (!(a->work & EX_VALUE)) fail(8, (int)a->cur.start);
      valueop(a);
      return PH_OPERATOR;
    }
    if (extra == 0) gettok(); // the designator step then reports the constant
  }
  return designator(a);
}

static int operand(analysis *a)
{
  for (;;) {
    resetentry(a);
    if (a->tokread) {
      a->tokread = false; // by expr, from where the expression starts
      a->cur.oppos = a->cur.start = (uint32_t)a->start;
    } else {
      gettok();
    }
    int r;
    if (tokkind == TT_INT || tokkind == TT_CHAR || tokkind == TT_HOLL) r = literal(a, false);
    else if (tokkind == TT_NAME) r = nameoperand(a);
    else r = othertoken(a);
    if (r != PH_AGAIN) return r;
  }
}

static locsym *typedefof(const locsym *sym) { return sym->type.tag == 'q' ? sym->type.structsym : nullptr; }

// The operand, and so the result, becomes DT_REC90 of the definition.
static void tiestruct(analysis *a, locsym *def)
{
  typedesc t{};
  t.code = DT_REC90;
  PSetQStructsym(&t, def);
  a->cur.val.type = t;
}

static int takevalue(analysis *a, uint32_t cls, int32_t rank)
{
  a->cur.cls = cls;
  a->cur.val.rank = rank;
  narrow(a);
  return PH_VALUE;
}

// A designator of a named constant array or structure.
static int constdesig(analysis *a, uint32_t cls, locsym *sym, int32_t rank)
{
  switch (cls) {
  case EX_VALUE: return takevalue(a, EX_VALUE, 0);
  case EX_SCALAR: return (a->work & EX_VALUE) ? takevalue(a, EX_VALUE, 0) : PH_RETURN;
  case EX_ARRAY:
  case EX_SECTION:
    if (!(a->work & EX_ARRAYEXPR) || lonedesig(a, true)) return PH_RETURN;
    return takevalue(a, EX_ARRAYEXPR, rank);
  case EX_ARRAYEXPR: return takevalue(a, EX_ARRAYEXPR, rank);
  case EX_STRUCT:
  case EX_STRUCTARR:
  case EX_STRUCTSECT:
    if (!f90() || sym->sclass == SC_PARARR || !(a->work & ANYSTRUCT) || lonedesig(a, false))
      return PH_RETURN;
    a->work = STRSETNV;
    return PH_OPERATOR;
  case EX_DTVALUE:
  case EX_DTARRAY:
    a->work = STRSET;
    tiestruct(a, typedefof(sym));
    a->cur.cls = EX_STRUCT;
    return PH_OPERATOR;
  default: return PH_RETURN;
  }
}

// An array-valued function reference.
static int arrayfunc(analysis *a, locsym *sym, int32_t rank)
{
  a->cur.flags |= EF_ARRFUNC;
  a->cur.count = callresult.nelems > 0 ? int64_t(callresult.nelems) : -1;
  if (callresult.rankunknown) a->cur.flags |= EF_RANKUNK;
  markusesym(sym, QB_CALLED, (int)a->cur.start);
  if (sym->qual == SQ_INTRINSIC) {
    int lone = lonedesig(a, false);
    if (lone == LONE_END || lone == LONE_SLASHPAREN) {
      a->cur.cls = lone == LONE_END ? EX_ARRAYEXPR : EX_ARRAYFUNC;
      a->cur.val.type = sym->type;
      return PH_RETURN;
    }
  }
  takevalue(a, EX_ARRAYEXPR, rank);
  return PH_OPERATOR;
}

// A derived-type designator or a structure constructor that goes on as a structure value.
static int structvalue(analysis *a, uint32_t work)
{
  a->work = work;
  a->cur.cls = EX_STRUCT;
  savetok();
  return PH_OPERATOR;
}

// A structure designator that goes on as an operand, of a defined operator as a rule: its value
// is read, as a value operand's is.
static void structoperand(const analysis *a, locsym *sym)
{
  const desigkept &k = a->kept;
  uint64_t bits = QB_REF | ((a->work & EXO_BOUND) ? QB_BOUND : 0);
  markuse_path(sym, k.path, k.npath, (int)k.pathstart, (int)k.pathend, bits, (int)a->cur.start);
}

// Every other designator.
static int plaindesig(analysis *a, uint32_t cls, locsym *sym, int32_t rank)
{
  switch (cls) {
  case EX_VALUE: return takevalue(a, EX_VALUE, 0);
  case EX_SCALAR:
    if (!(a->work & EX_VALUE) || lonedesig(a, false)) return PH_RETURN;
    return takevalue(a, EX_VALUE, 0);
  case EX_ARRAY:
  case EX_SECTION:
    if (!(a->work & EX_ARRAYEXPR) || lonedesig(a, true)) return PH_RETURN;
    return takevalue(a, EX_ARRAYEXPR, rank);
  case EX_ARRAYEXPR: return takevalue(a, EX_ARRAYEXPR, rank);
  case EX_ARRAYFUNC: return arrayfunc(a, sym, rank);
  case EX_FUNCREF:
    a->cur.flags |= EF_FUNCVAL;
    markusesym(sym, QB_CALLED, (int)a->cur.start);
    takevalue(a, EX_VALUE, 0);
    return PH_OPERATOR;
  case EX_STRUCTCONS:
    if (!f90()) return PH_FAIL;
    tiestruct(a, sym);
    if (!(a->work & (ANYSTRUCT | EX_STRUCTCONS)) || !(a->work & ANYVALUE) || lonedesig(a, false))
      return PH_RETURN;
    return structvalue(a, STRSET);
  case EX_DTVALUE:
  case EX_DTARRAY:
    if (!f90()) return PH_FAIL;
    tiestruct(a, typedefof(sym));
    return structvalue(a, STRSET);
  case EX_STRUCT:
  case EX_STRUCTARR:
  case EX_STRUCTSECT:
    if (!f90()) return PH_RETURN;
    if (!(a->work & ANYVALUE)) {
      bool alloc = isstmt(SK_ALLOCATE) && !(a->work & ANYSTRUCT) && nextchar(stmtpos) == '(';
      if (!alloc) return PH_RETURN;
    }
    if (lonedesig(a, false)) return PH_RETURN;
    if (a->work & ANYVALUE) structoperand(a, sym); // not an object an ALLOCATE names
    a->work = STRSET;
    savetok();
    return PH_OPERATOR;
  default: return PH_RETURN;
  }
}

static void copypath(locsym **to, locsym *const *from, int32_t n)
{
  for (int32_t i = 0; i < n; i++) to[i] = from[i];
}

void keepdesig(desigkept *k)
{
  k->lastdt = expres.lastdt;
  k->base = expres.base;
  k->pathstart = expres.pathstart;
  k->pathend = expres.pathend;
  k->npath = expres.npath;
  copypath(k->path, expres.path, expres.npath);
}

// A value operand taken from a designator is marked referenced and takes the symbol's type.
static void desigvalue(analysis *a, locsym *sym)
{
  const desigkept &k = a->kept;
  uint64_t bits = QB_REF | ((a->work & EXO_BOUND) ? QB_BOUND : 0);
  int pos = (int)a->cur.start;
  markuse_path(sym, k.path, k.npath, (int)k.pathstart, (int)k.pathend, bits, pos);
  opvalue &v = a->cur.val;
  v.type = sym->type;
  paramkind(&v.type, k.path, k.npath);
  if (substrflag && v.type.code == DT_CHAR) PSetQCharsize(&v.type, substrlen);
  if (v.type.code == DT_REC90) tiestruct(a, typedefof(sym));
}

// A typed scalar variable of an intrinsic type that is no pointer, allocatable or protected, where
// the caller takes a scalar or a value.
static bool plainscalar(uint32_t accepted, const locsym *s)
{
  return s && s->sclass == SC_VAR && !s->dims && s->type.code != DT_UNK && s->type.code != DT_REC &&
         s->type.code != DT_REC90 && !(s->attrs & (SA_POINTER | SA_ALLOCATABLE)) && !(s->flags & CP_PROTECTED) &&
         (accepted & (EX_SCALAR | EX_VALUE)) && !bodyfunction(s);
}

// A plain scalar variable without parentheses that becomes a value: the operand of most
// arithmetic. Its designator has no part to read, so the designator and value steps are done
// here as they would leave the operand, the analysis's kept path and the designator's globals.
static bool scalarvalue(const analysis *a, const locsym *s)
{
  if (!plainscalar(a->work, s) || !(a->work & EX_VALUE)) return false;
  return !(a->work & EX_SCALAR) || !lonedesig(a, false);
}

// What a designator without parts leaves of its own: no substring range and no component path.
static void partless()
{
  desigreset();
  msgloc(tokpos);
}

static int takescalar(analysis *a, locsym *s)
{
  partless();
  desigkept &k = a->kept;
  k.lastdt = k.base = nullptr;
  k.pathstart = k.pathend = 0;
  k.npath = 0;
  expentry &e = a->cur;
  e.cls = EX_VALUE;
  e.val.sym = s;
  e.val.rank = 0;
  // The control of a constructor's implied DO takes constant values from its loop.
  e.val.isconst = acdepth > 0 && s->name && impdocontrol(s->name) ? 1 : 0;
  e.val.known = 0;
  e.val.value = cvalue{};
  narrow(a);
  markuse(s, QB_REF | ((a->work & EXO_BOUND) ? QB_BOUND : 0), (int)e.start);
  e.val.type = s->type;
  return PH_OPERATOR;
}

// A scalar named constant of an intrinsic type followed by no parenthesis and no constant, where a
// value is taken: the designator step would find it a value and read it again as a literal, which
// finds it by its name once more.
static bool namedscalar(const analysis *a, const locsym *s, uint8_t c)
{
  if (!s || s->sclass != SC_PAR || s->type.code == DT_REC || s->type.code == DT_REC90) return false;
  return c != '(' && c != 'a' && c != 'q' && c != '%' && (a->work & (EX_VALUE | EX_ARRAYEXPR | EX_DTVALUE | EX_DTARRAY));
}

static int designator(analysis *a)
{
  locsym *sym;
  int32_t rank;
  uint32_t isconst, known;
  cvalue value;
  int64_t count;
  uint32_t cls;
  uint8_t next = nextchar(stmtpos);
  if (a->named || (tokkind == TT_NAME && next != '(')) {
    // A name without parentheses is looked up once, for the designator step too.
    locsym *s = a->named ? a->looked : loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
    a->named = false;
    if (next != '(' && next != '%' && scalarvalue(a, s)) return takescalar(a, s);
    if (namedscalar(a, s, next)) {
      partless();
      return literal(a, true, s);
    }
    cls = expdesigof(s, a->work, &sym, &rank, &isconst, &known, &value, &count);
  } else {
    cls = expdesig(a->work, &sym, &rank, &isconst, &known, &value, &count);
  }
  if (!cls) return PH_FAIL;
  if (sym->sclass == SC_PAR && partkind == DP_NONE) return literal(a, true);
  // A protected variable is a constant where its module is used: none but the module and its
  // submodules may set it.
  if ((sym->flags & CP_PROTECTED) && sym->qual != SQ_FUNCVAR && (sym->sclass == SC_VAR || sym->sclass == SC_REC90) &&
      !(a->work & EX_VALUE) && (sym->attrs & SA_USEASSOC) && !insubmodule())
    return fail(8, (int)a->cur.start);
  keepdesig(&a->kept);
  expentry &e = a->cur;
  e.count = count;
  e.cls = cls;
  e.val.sym = sym;
  e.val.rank = rank;
  e.val.isconst = isconst;
  e.val.known = known;
  e.val.value = value;
  bool constant = sym->sclass == SC_PARARR || sym->sclass == SC_PAR90REC;
  int part = partkind;
  int ph = constant ? constdesig(a, cls, sym, rank) : plaindesig(a, cls, sym, rank);
  if (part != DP_NONE) {
    // The part's type, not the object's; an inquiry reads nothing of the object.
    e.val.type = parttype;
    if (ph == PH_VALUE && part == DP_INQUIRY) return PH_OPERATOR;
    if (ph == PH_VALUE) {
      desigvalue(a, sym);
      e.val.type = parttype;
      return PH_OPERATOR;
    }
    return ph;
  }
  if (ph == PH_RETURN && (e.cls & (ANYSTRUCT | EX_STRUCTCONS | EX_PROC))) e.val.known = 0;
  if (ph == PH_VALUE) {
    desigvalue(a, sym);
    return PH_OPERATOR;
  }
  if (ph == PH_OPERATOR && (e.flags & (EF_FUNCVAL | EF_ARRFUNC))) {
    e.val.type = sym->type;
    if (substrflag && e.val.type.code == DT_CHAR) PSetQCharsize(&e.val.type, substrlen);
  }
  return ph;
}

// .name. in operator position: a dot word or a defined binary operator.
static int dotoperator(analysis *a)
{
  gettok();
  if (tokkind != TT_NAME) return fail(71, tokpos);
  int pos = tokpos;
  int op = finddotword(stmtbuf + tokpos, toklen);
  if (op == OP_NONE) {
    locsym *gen = f90() ? findopsym(stmtbuf + tokpos, toklen) : nullptr;
    if (!gen) return fail(72, pos);
    op = OP_DEFINED;
    a->cur.gen = gen;
  } else if (op == OP_N || op == OP_A || op == OP_O || op == OP_X) {
    condmsg(9094, "");
  } else if ((op == OP_MATCHES || op == OP_CONTAINS) && !(a->caller & EXO_MATCHOPS)) {
    return fail(72, pos);
  }
  gettok();
  if (!tokis('.')) return fail(73, tokpos);
  return op;
}

// The operator after an operand: its code, OP_END when the expression ends there, 0 after a message.
static int operatorcode(analysis *a)
{
  expentry &e = a->cur;
  for (;;) {
    gettok();
    e.oppos = (uint32_t)tokpos;
    if (tokkind != TT_OTHER || tokiseos()) break;
    uint8_t n = nextchar(stmtpos);
    switch (tokchar) {
    case '!': condmsg(9133, ""); return OP_OR;
    case '&': condmsg(9133, ""); return OP_AND;
    case ')':
      if (e.level == 0) break;
      e.level--;
      continue;
    case '*':
      if (n != '*') return OP_MULT;
      stmtpos++;
      return OP_EXP;
    case '+': return OP_ADD;
    case '-': return OP_SUB;
    case '/':
      if (f90() && acdepth > 0 && n == ')') break;
      if ((a->caller & EXO_STOPCOMMA) && (n == ',' || n == '\n')) break;
      if (n == '/') return stmtpos++, OP_CCAT;
      if (n != '=') return OP_DIV;
      stmtpos++;
      if (!f90()) condmsg(9155, "");
      return OP_NE;
    case '<':
      if (n == '>') {
        stmtpos++;
        condmsg(9154, "");
        return OP_NE;
      }
      if (!f90()) condmsg(9073, "");
      if (n != '=') return OP_LT;
      stmtpos++;
      return OP_LE;
    case '=':
      if (n != '=') return fail(869, tokpos);
      stmtpos++;
      if (!f90()) condmsg(9073, "");
      return OP_EQ;
    case '>':
      if (a->caller & EXO_STOPGT) break;
      if (!f90() && !(dialect & 0x440)) break;
      if (!f90()) condmsg(9073, "");
      if (n != '=') return OP_GT;
      stmtpos++;
      return OP_GE;
    case '.': return dotoperator(a);
    default: break;
    }
    break;
  }
  stmtpos = tokpos; // the ending token is left unread
  return OP_END;
}

// An operand of a derived type, which may bind the operator.
static bool structoperand(const expentry *left, const expentry *right)
{
  auto code = [](const opvalue &v) { return v.type.code == DT_UNK && v.sym ? v.sym->type.code : v.type.code; };
  bool unary = left->flags & EF_UNARY;
  return code(right->val) == DT_REC90 || (!unary && code(left->val) == DT_REC90);
}

// The left entry's operator applied to the right operand, through a defined operator first.
static bool apply(analysis *a, expentry *left, expentry *right)
{
  if (hpflevel && !a->hpfdone && hpfmapmix(left, right) == 1) a->hpfdone = true;
  int op = left->op;
  if ((f90() && op >= OP_ADD) || op == OP_DEFINED) {
    // Where no defined operator is open the search finds no record, as opresolve would answer.
    const char *name = op == OP_DEFINED && left->gen ? symname(left->gen) : nullptr;
    int r = opdefsopen() ? opresolve(left, right, name) : -2;
    if (r == 0) {
      // right holds the result; a structure result keeps its definition; its size is not known
      right->count = right->val.rank > 0 ? -1 : 1;
      right->flags &= uint8_t(~EF_RANKUNK);
      return true;
    }
    // An operand's type may bind the operator; the generic's name is looked up only then, as
    // most operands are not structures.
    if (structoperand(left, right) && boundoperator(left, right, op == OP_DEFINED ? name : opgenname(op)))
      return true;
    // An operator that only bindings define is unknown for operands whose types do not bind it.
    if (op == OP_DEFINED && left->gen && boundopheld(left->gen)) {
      fail(72, (int)left->oppos);
      return false;
    }
    if (op == OP_DEFINED) return false;
    if (r == -1) {
      if (!(a->caller & EX_VALUE)) return false;
      right->cls = EX_VALUE;
      right->val.type = typedesc{};
      right->flags = 0;
    }
  }
  doexp(left, right);
  return true;
}

static bool unarysign(const expentry *e) { return (e->flags & EF_UNARY) && (e->op == OP_POS || e->op == OP_NEG); }

// Pops and applies every stacked operator that binds tighter than the working one, then pushes
// the working entry; PH_END at the end of the expression.
static int reduce(analysis *a)
{
  expentry &w = a->cur;
  int input = precof(&w).input;
  for (;;) {
    expentry *top = &expstack[expsp - 1];
    if (top->level < 0 || top->level < w.level) break;
    if (top->level == w.level && precof(top).stack <= input) {
      if (unarysign(&w) && top->op >= OP_ADD && top->op <= OP_EXP) {
        msgloc((int)w.oppos);
        errmsg(635, "");
      }
      break;
    }
    // The popped entry is used in place: applying an operator analyses nothing, so pushes nothing.
    expsp--;
    if (!apply(a, top, &w)) return PH_FAIL;
  }
  if (w.op == OP_END) return w.level > 0 ? fail(7, (int)w.oppos) : PH_END;
  if (expsp >= expstackmax) expstackmax = expsp;
  if (expsp >= EXPSTACK - 1) {
    expoverflow();
    return PH_FAIL;
  }
  expstack[expsp++] = w;
  a->first = false;
  return PH_OPERATOR;
}

// The result: the working entry (a value) or the designator returned goes to expres, which is
// left as it is when the result is refused.
static uint32_t finish(analysis *a, bool value)
{
  const expentry &w = a->cur;
  locsym *sym = w.val.sym;
  uint32_t cls = w.cls;
  if (value && (cls == EX_STRUCT || cls == EX_STRUCTCONS)) {
    if (!sym) return 0;
    if (a->caller & EX_DTVALUE) cls = EX_DTVALUE;
  } else if (value && (cls == EX_STRUCTARR || cls == EX_STRUCTSECT)) {
    if (!sym) return 0;
    if (a->caller & EX_DTARRAY) cls = EX_DTARRAY;
  }
  bool designated = cls != EX_VALUE && cls != EX_ARRAYEXPR && cls != EX_ARRCONS;
  if (designated && !sym) return 0;
  expresult &r = expres;
  r.type = w.val.type;
  if (designated && r.type.code == DT_UNK) {
    if ((cls == EX_STRUCT || cls == EX_STRUCTCONS) && sym->sclass == SC_STRUCT90) {
      r.type.code = DT_REC90;
      PSetQStructsym(&r.type, sym);
    } else {
      r.type = sym->type;
      paramkind(&r.type, a->kept.path, a->kept.npath);
    }
  }
  r.value = w.val.value;
  r.known = w.val.known;
  r.isconst = w.val.isconst;
  r.rank = w.val.rank;
  r.opflags = w.flags & (EF_FUNCVAL | EF_ARRFUNC);
  r.sym = sym;
  const desigkept &k = a->kept;
  r.lastdt = k.lastdt;
  r.base = k.base;
  r.nelems = w.count;
  r.rankunknown = (w.flags & EF_RANKUNK) ? 1 : 0;
  r.pathstart = k.pathstart;
  r.pathend = k.pathend;
  r.npath = k.npath;
  copypath(r.path, k.path, k.npath);
  msgloc(a->start);
  return cls;
}

// The phases until a result; finish has this one call, so that it can be built in here. The
// result is a value unless a designator operand returned itself.
static uint32_t analyse(analysis *a)
{
  int ph;
  for (;;) {
    ph = operand(a);
    if (ph == PH_FAIL) return 0;
    if (ph == PH_RETURN) break;
    if (ph == PH_OPERATOR) {
      int op = operatorcode(a);
      if (!op) return 0;
      a->cur.op = (uint8_t)op;
    }
    ph = reduce(a);
    if (ph == PH_FAIL) return 0;
    if (ph == PH_END) break;
  }
  return finish(a, ph == PH_END);
}

// Whether the expression ends at p: the statement's end, or a separator no operator follows.
static bool endsexpr(int p)
{
  if (p >= stmtlen) return stmtbuf[stmtlen] == '\n';
  uint8_t c = stmtbuf[p];
  return c == ',' || c == ')' || c == ':';
}

// The most frequent expression by far (subscripts, bounds, arguments, assigned variables) is one
// scalar variable of an intrinsic type, already typed. Its designator has no part to read and the
// expression no operator, so it is answered before an analysis is set up, as the designator and
// operator steps would answer it: the variable itself where the caller takes one and it stands
// alone, else its value when the token after it ends the expression (that token is read and left
// unread, and the value marked referenced). lonename tells from the text after the name read
// whether it may be such a variable; one that is no plain scalar goes on to the analysis looked up.
static bool lonename(uint32_t accepted)
{
  int p = stmtpos;
  uint8_t c = nextchar(p);
  if (c == '(' || c == 'a' || c == 'q' || c == '%') return false; // subscripts, a substring, a literal's prefix, a part
  if (accepted & EX_SCALAR) return !(accepted & EX_VALUE) || loneat(p, false, accepted);
  return (accepted & EX_VALUE) && endsexpr(p);
}

// The result differs from the blank one in the type and the symbol.
static uint32_t lonescalar(uint32_t accepted, locsym *s, int start)
{
  uint32_t cls = EX_SCALAR;
  if (!(accepted & EX_SCALAR)) {
    cls = EX_VALUE;
    markuse(s, QB_REF | ((accepted & EXO_BOUND) ? QB_BOUND : 0), start);
    gettok();
    stmtpos = tokpos;
  }
  substrflag = 0;
  substrlen = 0;
  expres.type = s->type;
  expres.sym = s;
  expres.isconst = acdepth > 0 && s->name && impdocontrol(s->name) ? 1 : 0; // a constructor's loop control
  msgloc(start);
  return cls;
}

// The result of an analysis before it has one; the path entries are not read past npath.
static void blankres(expresult *r)
{
  r->type = typedesc{};
  r->known = 0;
  r->rank = 0;
  r->lastdt = r->base = r->sym = nullptr;
  r->isconst = 0;
  r->value = cvalue{};
  r->opflags = 0;
  r->rankunknown = 0;
  r->nelems = 1;
  r->pathstart = r->pathend = 0;
  r->npath = 0;
}

// The next most frequent expression is one short decimal integer (a DO bound, a subscript, an
// argument). Where the token after it ends the expression the operator step would take none, so
// the literal is answered as the operand step reads it, without an analysis set up.
constexpr int LONEDIGITS = 9; // digits of an integer that the literal scan reads in place

static bool loneint(uint32_t accepted)
{
  return (accepted & EX_VALUE) && toklen <= LONEDIGITS && endsexpr(stmtpos);
}

static uint32_t loneliteral(uint32_t accepted, int start)
{
  uint32_t flags = GM_REPORT | GM_KINDERR | GM_TOKREAD | ((accepted & EXO_CONSTVAL) ? GM_VALUE : 0);
  typedesc t;
  cvalue v;
  uint32_t known;
  if (!getmeta(flags, &t, &v, &known)) {
    msgloc(start);
    errmsg(69, "");
    return 0;
  }
  gettok();
  stmtpos = tokpos;
  expres.type = t;
  expres.value = v;
  expres.known = known;
  expres.isconst = 1;
  msgloc(start);
  return EX_VALUE;
}

// An analysis whose first token is read, and looked up when named; kept out of line, so that a
// lone variable costs few registers.
[[gnu::noinline]] static uint32_t analysed(uint32_t accepted, int start, bool named, locsym *looked)
{
  int entry = expsp;
  expstack[expsp++].level = -1; // the sentinel: the reduction reads no more of it
  // Only what is read before it is written is set here: each operand resets the working entry
  // but for its level.
  analysis a;
  a.caller = a.work = accepted;
  a.start = start;
  a.first = true;
  a.tokread = true;
  a.named = named;
  a.looked = looked;
  a.hpfdone = false;
  a.cur.level = 0;
  desigkept &k = a.kept;
  k.lastdt = k.base = nullptr;
  k.pathstart = k.pathend = 0;
  k.npath = 0;
  expdepth++;
  uint32_t cls = analyse(&a);
  expdepth--;
  expsp = entry;
  return cls;
}

uint32_t expr(uint32_t accepted)
{
  blankres(&expres); // charlit is kept
  if (passno == 0) return 0;
  if (!expstack) {
    // Left unbuilt: only the pages of the entries pushed are ever touched.
    expstack = (expentry *)malloc(EXPSTACK * sizeof(expentry));
    if (!expstack) sysmsg("@F-NOMEM", "malloc failed in expr");
  }
  if (expsp >= expstackmax) expstackmax = expsp;
  if (expdepth >= EXPNEST || expsp >= EXPSTACK - 1) {
    expoverflow();
    return 0;
  }
  int start = stmtpos;
  gettok();
  if (tokkind == TT_INT && loneint(accepted)) return loneliteral(accepted, start);
  if (tokkind != TT_NAME || !lonename(accepted)) return analysed(accepted, start, false, nullptr);
  locsym *looked = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  if (plainscalar(accepted, looked)) return lonescalar(accepted, looked, start);
  return analysed(accepted, start, true, looked);
}
