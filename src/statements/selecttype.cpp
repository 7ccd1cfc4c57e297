// SELECT TYPE with its type guards TYPE IS, CLASS IS and CLASS DEFAULT and its END SELECT: the
// construct's entries, names and branches as SELECT CASE has them, and in each guard's block a
// scoping level where the associate name (or the selector's own name) has the block's type and
// stands for the selector.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

// "name =>" at the scan position: the associate name is read.
static bool assocfollows(int *pos, int *len)
{
  int p = stmtpos, start, n, type;
  peektok(&p, &start, &n, &type);
  if (type != TT_NAME || !(p + 1 < stmtlen && stmtbuf[p] == '=' && stmtbuf[p + 1] == '>')) return false;
  *pos = start;
  *len = n < MAXNAME ? n : MAXNAME;
  stmtpos = p + 2;
  return true;
}

static const char *keepname(int pos, int len)
{
  char *s = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(s, stmtbuf + pos, (size_t)len);
  s[len] = 0;
  return s;
}

void shselecttype()
{
  if (!stmtorderkind(curkind)) return;
  if (explpar(1)) return;
  int open = tokpos, close = matchparen(open);
  if (!close) {
    errmsg(7, "");
    return;
  }
  int apos = 0, alen = 0;
  assocfollows(&apos, &alen);
  int start = stmtpos;
  selinfo sel{};
  bool analysed = selectorexpr(&sel);
  if (analysed) {
    gettok();
    if (!tokis(')')) {
      errmsg(7, "");
      analysed = false;
    }
  }
  stmtpos = close + 1;
  if (analysed) expeos(1);
  // A selector that failed still opens the construct, so that its guards and END SELECT find it.
  if (local_checks_on && nestpush()) {
    nestopen(NEST_SELTYPE, BLK_SELECT, nullptr);
    flow_event(FLOW_EV_SELECT, stmttext(start, close));
  }
  if (!consopen(NEST_SELTYPE)) return;
  scopecons *c = constop();
  if (analysed) c->sel = sel;
  c->aname = alen ? keepname(apos, alen) : c->sel.name;
}

// ======================================================================================
// TYPE IS, CLASS IS, CLASS DEFAULT
// ======================================================================================

struct intrinsickw {
  const char *word;
  int code; // type-statement code
};

static const intrinsickw intrinsics[] = {
  {"INTEGER",         TK_INTEGER},
  {"REAL",            TK_REAL},
  {"COMPLEX",         TK_COMPLEX},
  {"LOGICAL",         TK_LOGICAL},
  {"CHARACTER",       TK_CHARACTER},
  {"DOUBLEPRECISION", TK_DOUBLE},
  {"DOUBLECOMPLEX",   TK_DBLECOMPLEX},
};

static int intrinsiccode()
{
  for (const intrinsickw &k : intrinsics) {
    int n = (int)strlen(k.word);
    if (toklen == n && memcmp(stmtbuf + tokpos, k.word, (size_t)n) == 0) return k.code;
  }
  return 0;
}

// An intrinsic type specification at the current name token, its keyword read: the type, or
// false after a message. The token after it is current.
static bool intrinsicspec(int code, typedesc *t)
{
  int kind = 0;
  if (!nextis('(')) {
    gettok();
    return settypekw(t, code, SIZE_DEFAULT, 0) != 0;
  }
  gettok();
  if (code == TK_CHARACTER) {
    *t = typedesc{};
    t->code = DT_CHAR;
    PSetQCharsize(t, 0);
    int lenpos;
    if (charsel(t, &kind, &lenpos) == -2) return false;
  } else {
    int k = kindsel(code, 0);
    if (k == -2) return false;
    if (!settypekw(t, code, SIZE_DEFAULT, (int8_t)(k > 0 ? k : 0))) return false;
  }
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  gettok();
  return true;
}

// The derived type named at the current token; none when it is not known here.
static locsym *guardtype()
{
  locsym *type = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, SC_STRUCT90);
  if (type && type->sclass == SC_STRUCT90) {
    markuse(type, QB_REF, tokpos);
    return type;
  }
  return nullptr;
}

// The type in the guard's parentheses, read up to its ")": false after a message.
static bool guardspec(int kind, typedesc *t)
{
  if (explpar(1)) return false;
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return false;
  }
  int code = kind == SK_TYPEIS ? intrinsiccode() : 0;
  if (code) {
    if (!intrinsicspec(code, t)) return false;
  } else {
    if (locsym *type = guardtype()) {
      *t = typedesc{};
      t->code = DT_REC90;
      t->tag = 'q';
      t->structsym = type;
      // CLASS IS leaves the associate name polymorphic: its dynamic type may extend the guard's.
      if (kind == SK_CLASSIS) t->poly = TP_CLASS;
    }
    gettok();
  }
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  return true;
}

// A TYPE IS that opens no guard (TYPE ISLAND in fixed form, a type named IS): the TYPE statement.
static bool typestatement(int kind)
{
  if (kind != SK_TYPEIS || nextis('(')) return false;
  stmtpos -= 2;
  setstmt(kindkey(SK_TYPE));
  seltype(curstmt);
  return true;
}

static bool inselecttype(const scopecons *c) { return c && c->kind == NEST_SELTYPE && c->casedepth == casedepth; }

void shtypeguard(int kind)
{
  if (typestatement(kind)) return;
  if (!stmtorderkind(curkind)) return;
  scopecons *c = constop();
  if (!inselecttype(c)) {
    errmsg(653, "");
    return;
  }
  decisions++;
  typedesc t = c->sel.type;
  bool wellformed = kind == SK_CLASSDEFAULT || guardspec(kind, &t);
  if (wellformed) {
    int gpos, glen;
    optctname(&gpos, &glen);
    if (local_checks_on && (nesttop(NEST_SELTYPE) || nesttop(NEST_TYPEGUARD)))
      ctnamecheck(kind, gpos, glen, nestdepth, false, reportpass);
    expeos(0);
  }
  if (local_checks_on) {
    if (!nesttop(NEST_SELTYPE) && !nesttop(NEST_TYPEGUARD)) {
      msgloc(stmtbody);
      errmsg(653, "");
    } else {
      flow_event(FLOW_EV_CASE, nullptr);
      newbranch(NEST_TYPEGUARD, BLK_SELECT);
    }
  }
  consguardlevel(c, true);
  if (c->aname && c->level) assocname(c->aname, (int)strlen(c->aname), &t, &c->sel);
}

bool endselecttype()
{
  if (!inselecttype(constop())) return false;
  int gpos, glen;
  optctname(&gpos, &glen);
  expeos(0);
  if (local_checks_on && (nesttop(NEST_SELTYPE) || nesttop(NEST_TYPEGUARD))) {
    ctnamecheck(SK_ENDSELECT, gpos, glen, nestdepth - 1, true, reportpass);
    flow_event(FLOW_EV_ENDSELECT, nullptr);
    nestpop();
  }
  consclose();
  return true;
}
