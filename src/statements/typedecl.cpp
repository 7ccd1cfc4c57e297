// Type declaration statements: the "*n" length and its conformance notes, the optional "::",
// and, in the form the statement loop needs until the declarations are analysed, the type
// statements offered to the prefix chain (a typed FUNCTION heading) and the depth of open
// derived-type definitions.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

static bool tokisch(uint8_t c) { return tokkind == TT_OTHER && tokchar == c && !tokiseos(); }

// "(" expression ")" of a length: the constant value, -1 when it is none or below 1.
static int parenlen(int code)
{
  if (stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == '*' && stmtbuf[stmtpos + 1] == ')') {
    gettok();
    gettok();
    return 0;
  }
  if (code != TK_CHARACTER) condmsg(9019, "");
  int len = -1;
  if (expr(EX_VALUE | EXO_CONSTVAL)) {
    int64_t v = 0;
    if (!expres.isconst || !expres.known || !intvalr(&expres.type, &expres.value, &v)) errmsg(284, "");
    else len = v < 1 || v > INT32_MAX ? -1 : (int)v;
  }
  gettok();
  if (!tokisch(')')) {
    errmsg(7, "!");
    return -2;
  }
  return len;
}

int starlen(int code)
{
  gettok();
  if (tokkind == TT_INT) {
    int64_t v = 0;
    for (int p = tokpos; p < tokpos + toklen && v <= INT32_MAX; p++) v = v * 10 + (stmtbuf[p] - '0');
    return v < 1 || v > INT32_MAX ? -1 : (int)v;
  }
  if (tokisch('(')) return parenlen(code);
  errmsg(12, "!");
  return -2;
}

void lennote(int pos, int code, int form, int flag)
{
  msgloc(pos);
  if (code == TK_CHARACTER) {
    if (form == 3) condmsg(flag ? 9068 : 9067, "");
  } else if (code >= TK_LOGICAL && code <= TK_DOUBLE) {
    if (!flag) condmsg(form == 3 ? 9065 : 9063, "");
    else if (form == 3) condmsg(9066, "");
    else if (!f2003rules) condmsg(9064, "");
  } else {
    errmsg(285, "");
  }
}

int optdcolon()
{
  if (!tokisch(':')) return 0;
  if (stmtpos >= stmtlen || stmtbuf[stmtpos] != ':') {
    errmsg(616, "");
    return -2;
  }
  gettok();
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(3, "");
    return -2;
  }
  return 1;
}

// Skips the kind or length selector after a type keyword; the position of a "*n" length, else 0.
static int skipselector()
{
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '*') {
    int at = stmtpos;
    gettok();
    gettok();
    if (tokisch('(')) skipparen();
    return tokkind == TT_INT ? at : 0;
  }
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '(') {
    gettok();
    skipparen();
  }
  return 0;
}

static bool tokword(const char *w)
{
  int n = (int)strlen(w);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, w, (size_t)n) == 0;
}

// The INTENT and POINTER attributes of the list before "::"; the others are skipped.
static uint32_t attrlist()
{
  uint32_t attrs = 0;
  while (!tokiseos() && !(tokisch(':') && stmtpos < stmtlen && stmtbuf[stmtpos] == ':')) {
    if (tokword("POINTER")) attrs |= SA_POINTER;
    bool intent = tokword("INTENT");
    gettok();
    if (!tokisch('(')) continue;
    gettok();
    if (intent && tokword("IN")) attrs |= SA_INTENT_IN;
    else if (intent && tokword("OUT")) attrs |= SA_INTENT_OUT;
    else if (intent && tokword("INOUT")) attrs |= SA_INTENT_IN | SA_INTENT_OUT;
    if (!tokisch(')')) skipparen();
    gettok();
  }
  if (!tokiseos()) gettok();
  return attrs;
}

// The entities of a type statement get the keyword's default type and the INTENT and POINTER
// attributes given, so that the conditions, DO variables and PURE rules that name them see them.
static void typeentities(int code)
{
  typedesc type;
  if (code == TK_TYPE || !settypekw(&type, code, SIZE_DEFAULT, -1)) type = typedesc{};
  uint32_t attrs = 0;
  if (dcoloncount) {
    gettok();
    attrs = attrlist();
  }
  for (;;) {
    gettok();
    if (tokkind != TT_NAME) return;
    locsym *sym = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
    if (sym && sym->type.code == DT_UNK && type.code != DT_UNK) sym->type = type;
    if (sym) sym->attrs |= attrs;
    do {
      gettok();
      if (tokisch('(')) skipparen();
    } while (!tokiseos() && !tokisch(','));
    if (tokiseos()) return;
  }
}

void shtypedecl(const stmtkey *row)
{
  int save = stmtpos;
  int pos = skipselector();
  int after = stmtpos;
  if (shprefix(row, row->tycode, nullptr, pos) == 0) return;
  stmtpos = save;
  if (!stmtorderkind(curkind)) return;
  stmtpos = after;
  typeentities(row->tycode);
}

void shvardec_type(const stmtkey *row)
{
  int save = stmtpos;
  skipselector();
  int after = stmtpos;
  if (shprefix(row, row->tycode, nullptr, 0) == 0) return;
  stmtpos = save;
  if (!stmtorderkind(curkind)) return;
  stmtpos = after;
  typeentities(row->tycode);
}

void shvolatile() { stmtorderkind(curkind); }

// The definition depth is kept in every pass, the dependency scan included, so that a CONTAINS
// inside a definition is known to belong to the type.
void shtypedef(const stmtkey *row)
{
  (void)row;
  typedefdepth++;
  stmtorderkind(curkind);
}

void shendtype()
{
  if (typedefdepth > 0) typedefdepth--;
  stmtorderkind(curkind);
}
