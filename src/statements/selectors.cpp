// The length and kind selectors after a type keyword: "LEN=" or a length, "KIND=" or a kind, the
// named CHARACTER kinds, and the two orders of a CHARACTER selector.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>


static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

// The text at the scan position begins with the keyword (upper case, with its "=").
static bool textat(const char *keyword)
{
  int n = (int)strlen(keyword);
  return stmtpos + n <= stmtlen && memcmp(stmtbuf + stmtpos, keyword, (size_t)n) == 0;
}

// A selector expression, with outer symbols visible while it is read; the class, 0 when it failed.
static uint32_t selexpr()
{
  inselector = true;
  uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL);
  inselector = false;
  return cls;
}

// The result's type is known and of neither the integer nor the typeless family.
static bool notinteger()
{
  int code = expres.type.code;
  return code >= 1 && code < NDTINFO && !(dtinfo[code].mask & (2 | 512));
}

// A constant whose value was not worked out (a named constant, an element or a component of one by
// constant subscripts, an intrinsic of those), or a name this unit does not declare (it can only
// come from a host or a module): a kind or length of unknown value.
static bool unvaluedconst()
{
  const locsym *s = expres.sym;
  if (!s || (expres.isconst && expres.known)) return false;
  if (expres.isconst) return true;
  if ((s->sclass == SC_PAR || (s->attrs & SA_PARAMETER)) && !s->dims && !expres.npath) return true;
  return (s->sclass == SC_UNK || s->sclass == SC_VAR) && !(s->usage & (QB_DECL | QB_DUM)) && !s->dims;
}

int lensel(int keyreq)
{
  if (langlevel == 1) condmsg(9132, "");
  if (textat("LEN=")) {
    gettok();
    gettok();
  } else if (keyreq) {
    errmsg(637, "");
  }
  if (nextis('*') || nextis(':')) {
    gettok();
    gettok();
    return 0;
  }
  if (!selexpr()) return -2;
  int len = 0;
  int64_t v = 0;
  if (unvaluedconst()) {
    len = 0;
  } else if (notinteger()) {
    errmsg(638, "");
  } else if (expres.isconst && expres.known && intvalr(&expres.type, &expres.value, &v)) {
    // From Fortran 90 on a negative length is a length of 0.
    if (v < 0 && langlevel == 1) errmsg(283, "");
    else len = v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : (int)v;
  }
  gettok();
  return len;
}

int kindsel(int code, int keyreq)
{
  if (textat("KIND=")) {
    gettok();
    gettok();
  } else if (keyreq) {
    errmsg(636, "");
  }
  if (code == TK_CHARACTER) {
    savetok();
    gettok();
    int k = tokkind == TT_NAME ? kindname((const char *)stmtbuf + tokpos, toklen) : 0;
    if (k) {
      // A visible named constant of the same name is the kind instead.
      const locsym *s = loc_find((const char *)stmtbuf + tokpos, toklen, 0, 0);
      if (!(s && (s->sclass == SC_PAR || (s->attrs & SA_PARAMETER)))) {
        gettok();
        return k;
      }
    }
    resttok();
  }
  if (!selexpr()) return -2;
  int kind = 0;
  int64_t v = 0;
  if (unvaluedconst()) kind = 0;
  else if (notinteger()) errmsg(638, "");
  else if (expres.isconst && expres.known && intvalr(&expres.type, &expres.value, &v)) kind = chkkind(code, v, 1);
  else if (expres.isconst) kind = 0; // a named constant whose value is not worked out
  else errmsg(284, "");
  gettok();
  return kind < 0 ? 0 : kind;
}

int charsel(typedesc *t, int *kind, int *lenpos)
{
  bool kindfirst = textat("KIND=");
  *lenpos = stmtpos;
  int len = 0, k = 0;
  if (kindfirst) {
    k = kindsel(TK_CHARACTER, 1);
    if (k == -2) return -2;
    if (tokis(',')) {
      *lenpos = stmtpos;
      len = lensel(1);
    }
  } else {
    len = lensel(0);
    if (len != -2 && tokis(',')) k = kindsel(TK_CHARACTER, 0);
  }
  if (len == -2 || k == -2) return -2;
  if (len > 0) PSetQCharsize(t, len);
  if (k > 0) {
    t->kind = (uint8_t)k;
    *kind = k;
  }
  return 0;
}
