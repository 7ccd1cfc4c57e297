// The kind of a typed FUNCTION heading that names a constant before any unit is open, as in
// REAL(DP) FUNCTION F: the selector is kept, and settled by a USE statement of the function that
// imports the name.
#include "statements.h"

#include "../reader/reader.h"

#include <cstring>

constexpr int KINDTEXTMAX = 80; // characters of a kept selector; a longer one is not settled

static char kindtext[KINDTEXTMAX];
static int kindlen;    // 0: none kept
static int kindcode;   // type-statement code of the heading
static locsym *kindfn; // the function it types

void prefixkindreset()
{
  kindlen = 0;
  kindfn = nullptr;
}

void prefixkindsave(int code, int from, int to)
{
  prefixkindreset();
  int n = to - from;
  if (n <= 0 || n >= KINDTEXTMAX || from < 0 || to > stmtlen) return;
  for (int i = 0; i < n; i++) kindtext[i] = (char)stmtbuf[from + i];
  kindlen = n;
  kindcode = code;
}

void prefixkindbind(locsym *fn)
{
  if (kindlen) kindfn = fn;
}

static bool namechar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'; }

// The named constant of "(NAME)" or "(KIND=NAME)"; none for any other selector.
static const locsym *kindname()
{
  const char *t = kindtext;
  int n = kindlen;
  if (n < 3 || t[0] != '(' || t[n - 1] != ')') return nullptr;
  t++, n -= 2;
  if (n > 5 && memcmp(t, "KIND=", 5) == 0) t += 5, n -= 5;
  for (int i = 0; i < n; i++)
    if (!namechar(t[i])) return nullptr;
  return loc_find(t, n, LK_NOLENCHK, 0);
}

void prefixkindsettle()
{
  if (!kindfn || kindfn != cur_unit) return;
  const locsym *k = kindname();
  if (!k || k->sclass != SC_PAR || !k->members.value) return;
  int64_t v = 0;
  if (!intvalr(&k->type, (const cvalue *)k->members.value, &v) || v < 0 || v > 127) return;
  typedesc t;
  if (settypekw(&t, kindcode, SIZE_DEFAULT, (int8_t)v)) {
    locsym *res = kindfn->ext ? kindfn->ext->unit.resultvar : nullptr;
    if (res && res != kindfn && res->type.code == kindfn->type.code && res->type.kind == 0) res->type = t;
    kindfn->type = t;
  }
  prefixkindreset();
}
