// Program-unit and procedure headings in the form the statement loop needs until their analysis
// is built: each heading opens its unit (name, class, scoping level, unit heading) or an
// interface body, CONTAINS marks the host, and prefixed headings are recognised.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"


// Opens a program unit named by the text at stmtbuf[start], len characters.
static void openunit(int start, int len, int cls)
{
  if (intfbodybegin(cls)) {
    stmtorder(SECT_HEAD, SECT_HEAD);
    return;
  }
  if (scopelevel >= MAXSCOPE) {
    // No level is left for this unit (a CONTAINS refused at the deepest level, a unit that
    // includes itself): the heading is refused and the procedure is passed over to its END.
    errmsg(66, "");
    skipprocs = 1;
    return;
  }
  if (!stmtorder(SECT_HEAD, SECT_HEAD)) return;
  char name[CTNAMELEN + 12];
  if (len > CTNAMELEN) len = CTNAMELEN;
  for (int i = 0; i < len; i++) name[i] = (char)stmtbuf[start + i];
  if (len == 0) {
    // An unnamed BLOCK DATA unit: the counter tells the second and later ones apart.
    len = snprintf(name, sizeof name, "BLOCKDATA");
    if (++blkdatactr > 1) len += snprintf(name + len, sizeof name - (size_t)len, "%u", blkdatactr);
  }
  unit_depth++;
  if (unit_depth > 1 && (cls == SC_PROG || cls == SC_MODULE || cls == SC_BLKD)) errmsg(660, "");
  locsym *host = unit_depth > 1 && unit_depth < MAXUNITDEPTH ? unitsyms[unit_depth - 1] : nullptr;
  increase_scoping_level();
  locsym *sym = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, 0);
  if (!sym) {
    unit_depth--;
    decrease_scoping_level();
    return;
  }
  sym->sclass = (uint8_t)cls;
  sym->firstline = (uint32_t)stmtline;
  sym->usage |= QB_SET;
  sym->owner = host ? host : sym;
  cur_unit = sym;
  cur_unit_kind = cls;
  host_unit = host;
  if (unit_depth < MAXUNITDEPTH) unitsyms[unit_depth] = sym;
  if (unit_depth == 1) top_unit = sym;
  setlevelunit(sym);
  if (local_checks_on) flow_event(FLOW_EV_START, nullptr);
  prnunithdr(cls, sym);
  if (reportpass && cls == SC_PROG) nmainprogs++;
}

// The unit name token after the keyword; 0 characters when there is none.
static void opennamed(int cls)
{
  gettok();
  if (tokkind == TT_NAME) openunit(tokpos, toklen, cls);
  else openunit(tokpos, 0, cls);
}

void shprogram() { opennamed(SC_PROG); }
void shsubroutine() { opennamed(SC_SUB); }
void shfunction() { opennamed(SC_FUNC); }
void shblockdata() { opennamed(SC_BLKD); }
void shmodule() { opennamed(SC_MODULE); }

void shentry() { stmtorderkind(curkind); }
void shexternal() { stmtorderkind(curkind); }
void shintrinsic() { stmtorderkind(curkind); }

void shcontains()
{
  // At the deepest level a contained procedure would have no level of its own. The refusal comes
  // before the order check, which would move the unit on to its CONTAINS part.
  if (scopelevel >= MAXSCOPE) {
    errmsg(612, "");
    return;
  }
  if (!stmtorder(SECT_CONTAINS, SECT_CONTAINS) || !cur_unit) return;
  cur_unit->attrs |= SA_HASCONTAINS;
  cur_unit->lastline = (uint32_t)stmtline;
}

// Scanning of headings with prefixes, on the buffer text (blanks are not stored, so a keyword
// is found by its letters in both source forms).
static bool textat(int p, const char *kw)
{
  for (int i = 0; kw[i]; i++)
    if (p + i >= stmtlen || stmtbuf[p + i] != (uint8_t)kw[i]) return false;
  return true;
}

// The position after the parenthesis that opens at p (constants skipped whole); 0 when unclosed.
static int skipparens(int p)
{
  int depth = 0;
  while (p < stmtlen) {
    uint8_t c = stmtbuf[p];
    if (c == 'a' || c == 'q' || c == 'h') {
      p += 6 + (stmtbuf[p + 1] << 8 | stmtbuf[p + 2]);
      continue;
    }
    p++;
    if (c == '(') depth++;
    else if (c == ')' && --depth == 0) return p;
  }
  return 0;
}

static int namelen(int p)
{
  int n = 0;
  if (p >= stmtlen || !((stmtbuf[p] >= 'A' && stmtbuf[p] <= 'Z') || stmtbuf[p] == '_' || stmtbuf[p] == '$')) return 0;
  while (p + n < stmtlen && isnamechar(stmtbuf[p + n])) n++;
  return n;
}

// A type specification at p, with its length or kind selector: the position after it, or p.
static int skiptypespec(int p)
{
  static const char *const types[] = {"INTEGER", "REAL", "LOGICAL", "COMPLEX", "CHARACTER",
                                      "DOUBLEPRECISION", "DOUBLECOMPLEX", "BYTE"};
  if (textat(p, "TYPE(")) return skipparens(p + 4) ? skipparens(p + 4) : p;
  for (const char *t : types) {
    if (!textat(p, t)) continue;
    int q = p;
    while (*t++) q++;
    if (q < stmtlen && stmtbuf[q] == '*') {
      q++;
      if (q < stmtlen && stmtbuf[q] == '(') return skipparens(q) ? skipparens(q) : p;
      while (q < stmtlen && stmtbuf[q] >= '0' && stmtbuf[q] <= '9') q++;
      return q;
    }
    if (q < stmtlen && stmtbuf[q] == '(') return skipparens(q) ? skipparens(q) : p;
    return q;
  }
  return p;
}

// A dummy-argument list "(a, b, *)" at p: the position after it, 0 when it is none.
static int dummylist(int p)
{
  if (p >= stmtlen || stmtbuf[p] != '(') return 0;
  p++;
  if (p < stmtlen && stmtbuf[p] == ')') return p + 1;
  for (;;) {
    int n = p < stmtlen && stmtbuf[p] == '*' ? 1 : namelen(p);
    if (!n) return 0;
    p += n;
    if (p >= stmtlen) return 0;
    if (stmtbuf[p] == ')') return p + 1;
    if (stmtbuf[p] != ',') return 0;
    p++;
  }
}

// RESULT(name) and BIND(...) suffixes up to the end of the statement.
static bool suffixes(int p)
{
  while (p < stmtlen) {
    if (textat(p, "RESULT(")) {
      int n = namelen(p + 7);
      if (!n || p + 7 + n >= stmtlen || stmtbuf[p + 7 + n] != ')') return false;
      p += 8 + n;
    } else if (textat(p, "BIND(")) {
      p = skipparens(p + 4);
      if (!p) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The unit a heading after prefixes and a type opens (SC_FUNC, SC_SUB) with its name in the
// buffer; 0 when the statement is no such heading.
static int prefixedunit(int *name, int *len)
{
  int p = stmtpos;
  if (curstmt)
    for (const char *k = curstmt->keyword; *k; k++) p--;
  for (;;) {
    int q = p;
    if (textat(p, "RECURSIVE")) q = p + 9;
    else if (textat(p, "ELEMENTAL")) q = p + 9;
    else if (textat(p, "IMPURE")) q = p + 6;
    else if (textat(p, "PURE")) q = p + 4;
    else q = skiptypespec(p);
    if (q == p) break;
    p = q;
  }
  if (textat(p, "FUNCTION")) {
    int n = namelen(p + 8);
    int q = n ? dummylist(p + 8 + n) : 0;
    if (!q || !suffixes(q)) return 0;
    *name = p + 8, *len = n;
    return SC_FUNC;
  }
  if (textat(p, "SUBROUTINE")) {
    int n = namelen(p + 10);
    if (!n) return 0;
    int q = p + 10 + n;
    if (q < stmtlen && stmtbuf[q] == '(') q = dummylist(q);
    if (!q || !suffixes(q)) return 0;
    *name = p + 10, *len = n;
    return SC_SUB;
  }
  return 0;
}

int procheading()
{
  int name, len;
  int cls = prefixedunit(&name, &len);
  if (cls) openunit(name, len, cls);
  return cls != 0;
}

bool isprocheading()
{
  int name, len;
  return prefixedunit(&name, &len) != 0;
}

void shrecursive()
{
  if (!procheading()) stmtorder(SECT_HEAD, SECT_HEAD);
}
void shpure()
{
  if (!procheading()) stmtorder(SECT_HEAD, SECT_HEAD);
}
void shelemental()
{
  if (!procheading()) stmtorder(SECT_HEAD, SECT_HEAD);
}
