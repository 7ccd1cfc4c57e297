// Type specifications inside statements: the "type ::" that may open the list of an ALLOCATE or
// an array constructor, an intrinsic type keyword with its kind or length selector, or the name
// of a derived type with its type parameter values. They give the objects or the items their type.
#include "statements.h"

#include "../expr/expr.h"
#include "../reader/reader.h"

#include <cstring>

int peekchar(int *p)
{
  int start, len, type;
  peektok(p, &start, &len, &type);
  if (len <= 0 || start >= stmtlen) return -1;
  return type == TT_OTHER ? stmtbuf[start] : 0;
}

// Past the parenthesised group whose "(" was just read at *p; false when the statement ends first.
static bool skipgroup(int *p)
{
  for (int depth = 1; depth > 0;) {
    int c = peekchar(p);
    if (c < 0) return false;
    if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') depth--;
  }
  return true;
}

int typespecahead()
{
  // A name with at most a "*" length and one parenthesised group after it, then "::": only that
  // much is looked at, so a list that starts otherwise is not scanned to its end.
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (len <= 0 || type != TT_NAME) return 0;
  int c = peekchar(&p);
  if (c == '*') {
    c = peekchar(&p);
    if (c == '(' && !skipgroup(&p)) return 0;
    if (c != 0 && c != '(') return 0;
    c = peekchar(&p);
  }
  if (c == '(') {
    if (!skipgroup(&p)) return 0;
    c = peekchar(&p);
  }
  if (c != ':' || nextchar(p) != ':') return 0;
  return p + 1;
}

// The intrinsic type keywords of a type specification and their type-statement codes.
struct speckey {
  const char *word;
  int code;
};
static const speckey speckeys[] = {
  {"CHARACTER",       TK_CHARACTER},
  {"COMPLEX",         TK_COMPLEX},
  {"DOUBLEPRECISION", TK_DOUBLE},
  {"INTEGER",         TK_INTEGER},
  {"LOGICAL",         TK_LOGICAL},
  {"REAL",            TK_REAL},
};

static int speccode()
{
  for (const speckey &k : speckeys)
    if (tokcmp((const char *)stmtbuf + tokpos, k.word, toklen) == 0) return k.code;
  return 0;
}

// The selector after an intrinsic keyword (the keyword is the current token): the type in *t;
// 0, or -2 after a message.
static int intrinsicspec(int code, typedesc *t)
{
  int kind = 0, size = SIZE_DEFAULT;
  if (nextchar(stmtpos) == '*') {
    gettok();
    size = starlen(code);
    if (size == -2) return -2;
  } else if (nextchar(stmtpos) == '(') {
    gettok();
    if (code == TK_CHARACTER) {
      *t = typedesc{};
      t->code = DT_CHAR;
      PSetQCharsize(t, 0);
      int lenpos = 0;
      if (charsel(t, &kind, &lenpos) == -2) return -2;
    } else if (code == TK_DOUBLE) {
      errmsg(639, "");
      skipparen();
    } else {
      int k = kindsel(code, 0);
      if (k == -2) return -2;
      kind = k;
    }
    if (!tokis(')')) {
      errmsg(7, "");
      return -2;
    }
    if (code == TK_CHARACTER) return 0;
  }
  typedesc built;
  *t = typedesc{};
  if (settypekw(&built, code, size, (int8_t)kind)) *t = built;
  return 0;
}

// A derived type's name (the current token) with its type parameter values: DT_REC90 of its
// definition in *t; 0, or -2 after a message.
static int derivedspec(typedesc *t)
{
  *t = typedesc{};
  locsym *def = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, SC_STRUCT90);
  if (!def || def->sclass != SC_STRUCT90) {
    errmsg(643, "");
    return -2;
  }
  markuse(def, QB_REF, tokpos);
  if (nextchar(stmtpos) == '(' && typeparamvalues(def) == -2) return -2;
  t->code = DT_REC90;
  PSetQStructsym(t, def);
  return 0;
}

int proctypespec(typedesc *t)
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_NAME) return 0;
  int code = 0;
  for (const speckey &k : speckeys)
    if (len == (int)strlen(k.word) && tokcmp((const char *)stmtbuf + start, k.word, len) == 0) code = k.code;
  // Free form keeps the blank of DOUBLE PRECISION: two names.
  bool twowords = false;
  if (!code && len == 6 && tokcmp((const char *)stmtbuf + start, "DOUBLE", 6) == 0) {
    peektok(&p, &start, &len, &type);
    twowords = type == TT_NAME && len == 9 && tokcmp((const char *)stmtbuf + start, "PRECISION", 9) == 0;
    if (twowords) code = TK_DOUBLE;
  }
  if (!code) return 0;
  gettok();
  if (twowords) gettok();
  return intrinsicspec(code, t) == -2 ? -2 : 1;
}

int typespec(int end, typedesc *t)
{
  gettok();
  int code = speccode();
  int r = code ? intrinsicspec(code, t) : derivedspec(t);
  if (r == -2) return -2;
  gettok();
  if (!tokis(':') || tokpos + 2 != end) {
    errmsg(20, "");
    return -2;
  }
  stmtpos = end;
  return 0;
}
