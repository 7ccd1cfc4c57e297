// The selector of a typed FUNCTION heading that names a constant where the heading's scope cannot
// see it yet, as in REAL(DP) FUNCTION F or CHARACTER(STRLEN) FUNCTION F at file level or in an
// interface block: the selector is kept, and settled by a USE statement of the function that
// imports the names. A CHARACTER selector gives the length and the kind.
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
  int n = 0;
  if (to - from >= KINDTEXTMAX || from < 0 || to > stmtlen) return;
  for (int i = from; i < to; i++)
    if (stmtbuf[i] != ' ' && stmtbuf[i] != '\t') kindtext[n++] = (char)stmtbuf[i];
  kindlen = n;
  kindcode = code;
}

void prefixkindbind(locsym *fn)
{
  if (kindlen) kindfn = fn;
}

static bool namechar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'; }

// One item of the selector: its keyword (or none), and its value text.
struct selitem {
  const char *key;
  const char *t;
  int n;
};

// The keyword of an item, stripped from its value.
static void itemkey(selitem *it)
{
  static const char *const keys[] = {"LEN=", "KIND="};
  it->key = nullptr;
  for (const char *k : keys) {
    int kl = (int)strlen(k);
    if (it->n > kl && memcmp(it->t, k, (size_t)kl) == 0) {
      it->key = k;
      it->t += kl;
      it->n -= kl;
      return;
    }
  }
}

// The items of "(A)" or "(A,B)"; 0 for any other selector.
static int selitems(selitem items[2])
{
  const char *t = kindtext;
  int n = kindlen;
  if (n < 3 || t[0] != '(' || t[n - 1] != ')') return 0;
  int count = 0, start = 1;
  for (int i = 1; i < n; i++) {
    if (t[i] != ',' && t[i] != ')') continue;
    if (count == 2 || i == start) return 0;
    items[count] = selitem{nullptr, t + start, i - start};
    itemkey(&items[count++]);
    start = i + 1;
  }
  return count;
}

// The value of an item: a literal or a visible named constant whose value is known. A CHARACTER
// length of "*" or ":" is 0, the unknown length. False when it cannot be settled (yet).
static bool itemvalue(const selitem &it, bool length, int64_t *v)
{
  if (length && it.n == 1 && (it.t[0] == '*' || it.t[0] == ':')) {
    *v = 0;
    return true;
  }
  bool digits = true;
  for (int i = 0; i < it.n; i++) {
    if (!namechar(it.t[i])) return false;
    if (it.t[i] < '0' || it.t[i] > '9') digits = false;
  }
  if (digits) {
    *v = 0;
    for (int i = 0; i < it.n && *v < INT32_MAX; i++) *v = *v * 10 + (it.t[i] - '0');
    return true;
  }
  if (it.t[0] >= '0' && it.t[0] <= '9') return false;
  const locsym *k = loc_find(it.t, it.n, LK_NOLENCHK, 0);
  if (!k || k->sclass != SC_PAR || !k->members.value) return false;
  return intvalr(&k->type, (const cvalue *)k->members.value, v) != 0;
}

// The type the kept selector gives, when every value in it is known.
static bool settledtype(typedesc *t)
{
  selitem items[2];
  int n = selitems(items);
  bool chr = kindcode == TK_CHARACTER;
  if (n == 0 || (n == 2 && !chr)) return false;
  int64_t len = -1, kind = -1;
  for (int i = 0; i < n; i++) {
    // Unnamed items are the length, then the kind; a kind-only selector has no length item.
    const char *key = items[i].key;
    if (key && key[0] == 'L' && !chr) return false;
    bool length = chr && (key ? key[0] == 'L' : i == 0);
    int64_t v = 0;
    if (!itemvalue(items[i], length, &v)) return false;
    if (length) len = v;
    else kind = v;
  }
  if (kind > 127 || (!chr && kind < 0)) return false;
  int size = SIZE_DEFAULT;
  if (chr && len >= 0) size = len > CHARVALUEMAX ? 0 : (int)len;
  return settypekw(t, kindcode, size, (int8_t)kind) != 0;
}

static bool sametype(const typedesc &a, const typedesc &b)
{
  return a.code == b.code && a.kind == b.kind && (a.code != DT_CHAR || PGetQCharsize(&a) == PGetQCharsize(&b));
}

// A CHARACTER length that names a dummy argument of the function, as in CHARACTER(N) FUNCTION
// F(N), is known only at run time: the dummy is referenced, and the length is unknown.
void prefixkinddummy()
{
  if (!kindfn || kindfn != cur_unit || kindcode != TK_CHARACTER) return;
  selitem items[2];
  int n = selitems(items);
  const selitem *len = nullptr;
  for (int i = 0; i < n; i++)
    if (items[i].key ? items[i].key[0] == 'L' : i == 0) len = &items[i];
  if (!len || len->n <= 0 || len->t[0] < 'A' || len->t[0] > 'Z') return;
  for (int i = 0; i < len->n; i++)
    if (!namechar(len->t[i])) return;
  locsym *v = loc_find(len->t, len->n, LK_NOLENCHK, 0);
  if (!v || (v->sclass != SC_VAR && v->sclass != SC_UNK) || !(v->usage & QB_DUM) || v == kindfn) return;
  markuse(v, QB_REF, 0);
  locsym *res = kindfn->ext ? kindfn->ext->unit.resultvar : nullptr;
  if (res && res != kindfn && sametype(res->type, kindfn->type)) PSetQCharsize(&res->type, 0);
  if (kindfn->type.code == DT_CHAR) PSetQCharsize(&kindfn->type, 0);
  prefixkindreset();
}

void prefixkindsettle()
{
  if (!kindfn || kindfn != cur_unit) return;
  typedesc t;
  if (!settledtype(&t)) return;
  // A RESULT variable that took the prefix type takes the settled one too.
  locsym *res = kindfn->ext ? kindfn->ext->unit.resultvar : nullptr;
  if (res && res != kindfn && sametype(res->type, kindfn->type)) res->type = t;
  kindfn->type = t;
  prefixkindreset();
}
