// Attribute specifications of a type declaration: the list between the type and "::" with each
// attribute's own syntax, the check of each attribute against the attributes already given, the
// kind of unit and the entity (shared with the attribute statements), and the application of the
// surviving attributes to one entity.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

constexpr uint64_t QB_OPTARG = 0x200; // usage bit of an optional dummy argument
constexpr int DIA_INTEL = 0x40000;    // dialect bit of INTEL: ALLOCATABLE components under -9

struct attrkwrow {
  const char *keyword;
  uint64_t code;
};

static const attrkwrow attrkws[] = {
#define ATTRKW(id, keyword) {keyword, AT_##id},
  ATTRKWS(ATTRKW)
#undef ATTRKW
  {nullptr, NATTRKW},
};
static_assert(sizeof attrkws / sizeof attrkws[0] == NATTRKW + 1, "one row per code and the end row");

int attrkw(const char *text, int len)
{
  for (int code = AT_INTENT; code < NATTRKW; code++)
    if (tokcmp(text, attrkws[code].keyword, len) == 0) return code;
  return 0;
}


static bool dcolonnext() { return stmtpos < stmtlen && stmtbuf[stmtpos] == ':'; }

// ------------------------------------------------------------------ the checks

static bool f95() { return !f2003rules; }
static bool indef() { return typedefdepth > 0; }
// Inside an interface body every declared name is taken for a dummy: the body's heading does not
// record its dummies yet.
static bool isdummy(const locsym *sym) { return (sym->usage & QB_DUM) != 0 || intf_state == INTF_BODY; }

static int refuse(int number)
{
  errmsg(number, "");
  return 1;
}

// A refusal that also marks the symbol as wrongly used.
static int refusesym(locsym *sym, int number)
{
  markusesym(sym, QB_BADUSE, msgloccode);
  return refuse(number);
}

// The current unit is an EXTRINSIC(HPF_LOCAL) procedure and the symbol one of its dummies.
static bool hpflocaldummy(const locsym *sym)
{
  const locsym *unit = loc_current_unit();
  return hpflevel && isdummy(sym) && unit && (unit->hpfbits & HPF_LOCAL);
}

int chkintent(uint32_t word, locsym *sym)
{
  if (f95() && indef()) return refuse(644);
  if (cur_unit_kind != SC_FUNC && cur_unit_kind != SC_SUB) return refuse(621);
  if (f95() && (word & SA_POINTER)) return refuse(626);
  if (!sym) return 0;
  if (!isdummy(sym) && !laterdummyok(sym)) return refusesym(sym, 632);
  if (sym->qual == SQ_DUMRTN || (f95() && ((sym->flags & CP_POINTER) || (sym->attrs & SA_POINTER)))) return refusesym(sym, 620);
  markuse(sym, QB_DECL, msgloccode);
  return 0;
}

bool attragain(const locsym *sym, bool had)
{
  if (!had || !sym || (sym->attrs & SA_USEASSOC) || sym->owner != loc_current_unit()) return false;
  errmsg(608, "");
  return true;
}

int chkoptional(locsym *sym)
{
  if (sym && !isdummy(sym) && !laterdummyok(sym)) return refusesym(sym, 632);
  return 0;
}

static int chkaccess(uint32_t word, uint32_t other)
{
  if (f95() && indef()) return refuse(644);
  if (cur_unit_kind != SC_MODULE) return refuse(617);
  if (word & other) return refuse(631);
  return 0;
}

int chkprivate(uint32_t word) { return chkaccess(word, SA_PUBLIC); }
int chkpublic(uint32_t word) { return chkaccess(word, SA_PRIVATE); }

int chkpointer(uint32_t word, locsym *sym)
{
  if (word & (SA_EXTERNAL | SA_INTRINSIC | SA_TARGET | SA_PARAMETER)) return refuse(626);
  if (word & SA_ALLOCATABLE) return refuse(627);
  if (!sym) return 0;
  if (hpflocaldummy(sym)) return refuse(803);
  sym->flags |= CP_POINTER;
  markuse(sym, QB_DECL, msgloccode);
  return 0;
}

// Dummies and function results may be ALLOCATABLE from Fortran 2003 on.
int chkallocatable(uint32_t word, locsym *sym)
{
  if (f95() && indef() && !(dialect & DIA_INTEL)) return refuse(644);
  if (word & SA_POINTER) return refuse(627);
  if (word & SA_PARAMETER) return refuse(633);
  if (!sym) return 0;
  if (f95() && (isdummy(sym) || isfuncres(sym))) return refuse(633);
  return 0;
}

int chktarget(uint32_t word, locsym *sym)
{
  (void)sym;
  if (f95() && indef()) return refuse(644);
  if (word & SA_PARAMETER) return refuse(625);
  if (word & SA_POINTER) return refuse(626);
  if (word & (SA_EXTERNAL | SA_INTRINSIC)) return refuse(628);
  return 0;
}

int chkparameter(uint32_t word, locsym *sym)
{
  if (f95() && indef()) return refuse(644);
  if (word & SA_TARGET) return refuse(625);
  if (word & SA_POINTER) return refuse(626);
  if (word & SA_VOLATILE) return refuse(782);
  if (word & (SA_ALLOCATABLE | SA_SAVE)) return refuse(633);
  if (!sym) return 0;
  if (isdummy(sym) || isfuncres(sym)) return refuse(633);
  return 0;
}

// The conflicts of EXTERNAL or INTRINSIC with the word; other is the one of the two not given.
static int procattr(uint32_t word, uint32_t other)
{
  if (f95() && indef()) return refuse(644);
  if (word & SA_POINTER) return refuse(626);
  if (word & SA_TARGET) return refuse(628);
  if (word & other) return refuse(629);
  return 0;
}

// A component is data: a procedure attribute would take it out of its structure.
static bool iscomponent(const locsym *sym) { return sym->qual == SQ_STRUCTFLD; }

int chkexternal(uint32_t word, locsym *sym)
{
  if (procattr(word, SA_INTRINSIC)) return 1;
  if (!sym) return 0;
  if (iscomponent(sym)) return refusesym(sym, 633);
  if (hpflocaldummy(sym)) return refuse(803);
  return 0;
}

int chkintrinsic(uint32_t word, locsym *sym)
{
  if (procattr(word, SA_EXTERNAL)) return 1;
  if (!sym) return 0;
  if (iscomponent(sym)) return refusesym(sym, 633);
  if (isdummy(sym)) return refuse(22);
  const intrname *row = nullptr;
  const intrdesc *form = nullptr;
  while (!form && (row = intrsearch(sym->name, row))) form = intrfirst(row);
  if (!form) return refuse(158);
  sym->sclass = intrissub(form->cls) ? SC_SUB : SC_FUNC;
  return 0;
}

int chksave(locsym *sym)
{
  if (!sym || sym->sclass == SC_COM) return 0;
  if (curkind == SK_SAVE) {
    int c = sym->sclass;
    if (c != SC_UNK && c != SC_VAR && c != SC_REC90 && c != SC_REC) return refuse(481);
  } else if (isfuncres(sym)) {
    return refuse(633);
  }
  if (isdummy(sym)) return refuse(454);
  if (sym->flags & CP_COMBLK) return refuse(455);
  if (inpure()) return refuse(807);
  return 0;
}

int chkautomatic(uint32_t word, locsym *sym)
{
  if (f95() && indef()) return refuse(644);
  if (cur_unit_kind == SC_MODULE) return refuse(780);
  if (word & SA_STATIC) return refuse(788);
  if (!sym) return 0;
  if (sym->flags & CP_COMBLK) return refuse(778);
  if (sym->attrs & SA_USEASSOC) return refuse(779);
  return 0;
}

int chkstatic(uint32_t word, locsym *sym)
{
  if (f95() && indef()) return refuse(644);
  if (word & SA_AUTOMATIC) return refuse(788);
  if (!sym) return 0;
  if (sym->attrs & SA_USEASSOC) return refuse(779);
  if (isdummy(sym) || isfuncres(sym)) return refuse(781);
  return 0;
}

// A named constant has no storage that could change behind the program's back.
int chkvolatile(uint32_t word, locsym *sym)
{
  if (word & SA_PARAMETER) return refuse(782);
  if (!sym) return 0;
  switch (sym->sclass) {
  case SC_PROG: case SC_MODULE: case SC_SUB: case SC_FUNC: case SC_BLKD: case SC_NML:
  case SC_PAR: case SC_PARARR: case SC_PAR90REC: return refuse(782);
  default: break;
  }
  return isfuncres(sym) ? refuse(782) : 0;
}

int chkvalue(locsym *sym)
{
  if (!sym) return tokkind != TT_NAME ? refuse(24) : 0;
  if (!isdummy(sym) && !laterdummyok(sym)) return refusesym(sym, 632);
  if (sym->qual == SQ_DUMRTN || sym->dims || (sym->attrs & SA_ALLOCATABLE)) return refusesym(sym, 864);
  uint32_t others = sym->attrs & ~(SA_TARGET | SA_OPTIONAL | SA_INTENT_IN | SA_DEFSHAPE);
  uint32_t shown = SA_POINTER | SA_ALLOCATABLE | SA_INTENT_OUT | SA_EXTERNAL | SA_INTRINSIC | SA_PARAMETER | SA_SAVE |
                   SA_AUTOMATIC | SA_STATIC | SA_VOLATILE;
  if (others & shown) return refuse(865);
  return 0;
}

// ------------------------------------------------------------------ the list

// The first "," at depth 0 from position p on, outside constants; with afterdcolon only after
// the statement's "::". 0 when none.
int commafrom(int p, bool afterdcolon)
{
  int depth = 0;
  bool counting = !afterdcolon;
  while (p < stmtlen) {
    int start, len, type;
    peektok(&p, &start, &len, &type);
    if (len <= 0) break;
    if (type != TT_OTHER) continue;
    uint8_t c = stmtbuf[start];
    if (!counting) {
      counting = c == ':' && start + 1 < stmtlen && stmtbuf[start + 1] == ':';
      if (counting) p = start + 2;
    } else if (c == '(') {
      depth++;
    } else if (c == ')') {
      depth--;
    } else if (c == ',' && depth == 0) {
      return start;
    }
  }
  return 0;
}

static int fail(int number)
{
  errmsg(number, "");
  return -2;
}

uint64_t bindlabelhash(const uint8_t *text, int n, bool lower)
{
  uint64_t h = 0xcbf29ce484222325u;
  for (int i = 0; i < n; i++) {
    uint8_t c = text[i];
    if (lower && c >= 'A' && c <= 'Z') c = (uint8_t)(c - 'A' + 'a');
    h = (h ^ c) * 0x100000001b3u;
  }
  return h ? h : 1;
}

// The value of NAME=, a character constant expression (a literal, a named constant, a
// concatenation of them): false after a message. The label is its text without blanks at either
// end, none when that is empty or the value is not known.
static bool bindname(uint64_t *label)
{
  int pos = stmtpos;
  // In a procedure heading the host's named constants are visible here, as in a selector.
  inselector = true;
  uint32_t cls = expr(EX_VALUE | EXO_CONSTVAL);
  inselector = false;
  if (!cls) return false;
  if (!expres.isconst || expres.type.code != DT_CHAR) {
    msgloc(pos);
    errmsg(855, "");
    return false;
  }
  *label = 0;
  if (!expres.known || !expres.value.text) return true;
  const uint8_t *t = (const uint8_t *)expres.value.text;
  int n = PGetQCharsize(&expres.type);
  while (n > 0 && *t == ' ') t++, n--;
  while (n > 0 && t[n - 1] == ' ') n--;
  if (n > 0) *label = bindlabelhash(t, n, false);
  return true;
}

int bindspec(uint64_t *label)
{
  gettok();
  if (!tokis('(')) return fail(17);
  gettok();
  if (tokkind != TT_NAME || toklen != 1 || stmtbuf[tokpos] != 'C') return fail(tokkind == TT_NAME ? 28 : 6);
  gettok();
  if (!tokis(',')) return tokis(')') ? 0 : fail(7);
  gettok();
  if (tokkind != TT_NAME || toklen != 4 || tokcmp((const char *)stmtbuf + tokpos, "NAME", 4) != 0) return fail(156);
  gettok();
  if (!tokis('=')) return fail(33);
  if (!bindname(label)) return -2;
  gettok();
  if (!tokis(')')) return fail(tokis(':') || tokiseos() ? 7 : 856);
  return 1;
}

// DIMENSION(...) of the list; 0, or -2 after a message. PARAMETER may still follow, so a "*" in
// every dimension is judged once the whole list is read.
static int dimattr(uint32_t *mask, arrspec **spec)
{
  if (!(stmtpos < stmtlen && stmtbuf[stmtpos] == '(')) {
    msgloc(stmtpos);
    errmsg(17, "");
    return -2;
  }
  arrspec *s = arrayspec((*mask & (SA_POINTER | SA_ALLOCATABLE) ? DECL_DEFERRED : 0) | DECL_NAMEDCONST);
  if (!s) return -2;
  if (s->shape == SHAPE_DEFERRED) *mask |= SA_DEFSHAPE;
  *spec = s;
  if (!closeparen()) return -2;
  return 0;
}

static const uint32_t attrbit[NATTRKW] = {
  0, 0, SA_OPTIONAL, SA_PRIVATE, SA_PUBLIC, SA_POINTER, SA_ALLOCATABLE, SA_TARGET, SA_PARAMETER, 0,
  SA_EXTERNAL, SA_INTRINSIC, SA_SAVE, SA_AUTOMATIC, SA_STATIC, SA_VOLATILE, 0, 0, 0, 0, 0, 0, 0,
};

// The check of an attribute of the list, with no entity yet; 0 when it may be given.
static int listcheck(int code, uint32_t mask)
{
  switch (code) {
  case AT_OPTIONAL: return chkoptional(nullptr);
  case AT_PRIVATE: return chkprivate(mask);
  case AT_PUBLIC: return chkpublic(mask);
  case AT_POINTER: return chkpointer(mask, nullptr);
  case AT_ALLOCATABLE: return chkallocatable(mask, nullptr);
  case AT_TARGET: return chktarget(mask, nullptr);
  case AT_PARAMETER: return chkparameter(mask, nullptr);
  case AT_EXTERNAL: return chkexternal(mask, nullptr);
  case AT_INTRINSIC: return chkintrinsic(mask, nullptr);
  case AT_SAVE: return chksave(nullptr);
  case AT_AUTOMATIC: return chkautomatic(mask, nullptr);
  case AT_STATIC: return chkstatic(mask, nullptr);
  case AT_VOLATILE: return chkvolatile(mask, nullptr);
  case AT_VALUE: return chkvalue(nullptr);
  // Type parameters are declared inside a derived-type definition only.
  case AT_KIND: case AT_LEN: return indef() ? 0 : refuse(607);
  default: return 0;
  }
}

// One attribute of the list at its keyword: 0 to list it, 1 to leave it out, -2 to abandon.
static int oneattr(int code, uint32_t *mask, arrspec **spec)
{
  switch (code) {
  case AT_INTENT: {
    int bad = chkintent(*mask, nullptr);
    uint32_t bits = intentspec();
    if (!bits) return -2;
    if (bad) return 1;
    *mask |= bits;
    return 0;
  }
  case AT_DIMENSION: return dimattr(mask, spec);
  case AT_BIND: {
    uint64_t label;
    int r = bindspec(&label);
    if (r < 0) return -2;
    int comma = r == 1 ? commafrom(stmtpos, true) : 0;
    if (comma) {
      msgloc(comma);
      return fail(857);
    }
    return 0;
  }
  case AT_AUTOMATIC: case AT_STATIC:
    msgargs[0].setstr(attrkws[code].keyword);
    condmsg(9051, "s");
    break;
  case AT_VOLATILE:
    msgargs[0].setstr(attrkws[code].keyword);
    condmsg(9158, "s");
    break;
  default: break;
  }
  if (listcheck(code, *mask)) return 1;
  *mask |= attrbit[code];
  return 0;
}

// A word that is no attribute keyword where the statement has "::": reported, its parenthesis skipped.
static void unknownattr()
{
  errmsg(607, "");
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '(') {
    gettok();
    skipparen();
  }
}

int pn90ctof(attrlist *list, uint32_t *mask, arrspec **spec)
{
  bool seen[NATTRKW] = {};
  *mask = 0;
  *spec = nullptr;
  *list = attrlist{};
  if (langlevel == 1 || tokkind != TT_NAME) return 2;
  bool any = false, bind = false;
  uint32_t m = 0;
  while (tokkind == TT_NAME) {
    int code = attrkw((const char *)stmtbuf + tokpos, toklen);
    if (code && seen[code]) {
      errmsg(608, "");
    } else if (!code) {
      if (!any && !dcoloncount) return 2;
      unknownattr();
    } else {
      seen[code] = any = true;
      bind |= code == AT_BIND;
      int r = oneattr(code, &m, spec);
      if (r == -2) return -2;
      if (r == 0 && list->count < MAXATTRS) list->codes[list->count++] = (uint8_t)code;
    }
    gettok();
    if (!tokis(',')) break;
    if (dcolonnext() && stmtpos + 1 < stmtlen && stmtbuf[stmtpos + 1] == ':') errmsg(640, "");
    gettok();
  }
  *mask = m;
  if (*spec && (*spec)->impliedpos && !(m & SA_PARAMETER)) {
    msgloc((*spec)->impliedpos);
    errmsg(537, "");
    msgloc(tokpos);
  }
  if (tokiseos()) return -2;
  if (tokis(':') && dcolonnext()) {
    if (bind && m) {
      errmsg(862, "");
      return -2;
    }
    return 0;
  }
  errmsg(616, "");
  return -2;
}

// ------------------------------------------------------------------ one entity

// The attribute of the code that an attribute statement before the declaration gave the entity.
static bool hadattr(const locsym *sym, int code)
{
  switch (code) {
  case AT_INTENT: return sym->attrs & (SA_INTENT_IN | SA_INTENT_OUT);
  case AT_OPTIONAL: return sym->attrs & SA_OPTIONAL;
  case AT_POINTER: return sym->attrs & SA_POINTER;
  case AT_ALLOCATABLE: return sym->attrs & SA_ALLOCATABLE;
  case AT_TARGET: return sym->attrs & SA_TARGET;
  case AT_INTRINSIC: return sym->attrs & SA_INTRINSIC;
  case AT_EXTERNAL: return (sym->attrs & SA_EXTERNAL) || (sym->sclass == SC_EXT && sym->qual != SQ_UNK);
  case AT_VALUE: return sym->workflags & WF_VALUE;
  default: return false;
  }
}

uint32_t applyattrs(locsym *sym, const attrlist *list, uint32_t mask)
{
  uint32_t word = sym->attrs;
  for (int i = 0; i < list->count && list->codes[i]; i++) {
    int code = list->codes[i];
    if (attragain(sym, hadattr(sym, code))) continue;
    switch (code) {
    case AT_INTENT:
      if (!chkintent(word, sym)) word |= mask & (SA_INTENT_IN | SA_INTENT_OUT);
      break;
    case AT_OPTIONAL:
      if (!chkoptional(sym)) {
        word |= SA_OPTIONAL;
        sym->usage |= QB_OPTARG;
      }
      break;
    case AT_PRIVATE:
      if (!chkprivate(word)) word = (word & ~SA_PUBLIC) | SA_PRIVATE;
      break;
    case AT_PUBLIC:
      if (!chkpublic(word)) word = (word & ~SA_PRIVATE) | SA_PUBLIC;
      break;
    case AT_POINTER: if (!chkpointer(word, sym)) word |= SA_POINTER; break;
    case AT_ALLOCATABLE: if (!chkallocatable(word, sym)) word |= SA_ALLOCATABLE; break;
    case AT_TARGET: if (!chktarget(word, sym)) word |= SA_TARGET; break;
    case AT_PARAMETER: if (!chkparameter(word, sym)) word |= SA_PARAMETER; break;
    case AT_SAVE: if (!chksave(sym)) word |= SA_SAVE; break;
    case AT_AUTOMATIC: if (!chkautomatic(word, sym)) word |= SA_AUTOMATIC; break;
    case AT_STATIC: if (!chkstatic(word, sym)) word |= SA_STATIC; break;
    case AT_VOLATILE: if (!chkvolatile(word, sym)) word |= SA_VOLATILE; break;
    case AT_EXTERNAL:
      if (!chkexternal(word, sym)) {
        word |= SA_EXTERNAL;
        sym->qual = SQ_EXTERNAL;
      }
      break;
    case AT_INTRINSIC:
      if (!chkintrinsic(word, sym)) {
        word |= SA_INTRINSIC;
        sym->qual = SQ_INTRINSIC;
      }
      break;
    case AT_VALUE:
      if (!chkvalue(sym)) sym->workflags |= WF_VALUE;
      break;
    case AT_PROTECTED: sym->flags |= CP_PROTECTED; break;
    default: break;
    }
  }
  // EXTERNAL and POINTER together declare a procedure pointer.
  if ((word & (SA_POINTER | SA_EXTERNAL)) == (SA_POINTER | SA_EXTERNAL)) word |= SA_PROCPTR;
  return word;
}
