// The remaining specification statements: IMPLICIT and its rules, INTENT, OPTIONAL, NAMELIST,
// PARAMETER in both forms, the enumerations with their value sets, the Fortran 90 POINTER and
// TARGET statements and SAVE.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <unordered_set>

bool saveall;
bool implicit_none;
bool implistflag;
int enumdepth;

static int64_t enumnext;                       // the next implicit value of the enumeration
static bool enumpast;                          // the next implicit value is past the 64-bit range
static std::unordered_set<int64_t> enumused;   // every value of the enumeration so far
static std::unordered_set<int64_t> enumimplied;// the values given implicitly

void specreset()
{
  implicit_none = implistflag = saveall = false;
  enumdepth = 0;
}


static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

// The name token as a symbol of the unit, message 24 when there is none.
static locsym *itemname(int space)
{
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, space) : nullptr;
  if (!sym) errmsg(24, "");
  return sym;
}

static void badname(locsym *sym, int number)
{
  markusesym(sym, QB_BADUSE, msgloccode);
  errmsg(number, "");
}

// A value known at analysis time, kept on the named constant.
static void keepvalue(locsym *sym, const cvalue *v)
{
  cvalue *slot = (cvalue *)qcalloc(localpool, sizeof(cvalue));
  *slot = *v;
  if (sym->type.code == DT_CHAR || sym->type.code == DT_THOL) {
    // The text lies in the statement buffer, which the next statement overwrites.
    int32_t len = PGetQCharsize(&sym->type);
    char *text = len > 0 && v->text ? (char *)qmalloc(localpool, (size_t)len) : nullptr;
    if (text) memcpy(text, v->text, (size_t)len);
    slot->text = text;
  }
  sym->members.value = slot;
}

// The value of the last expression converted to the constant's type and kept; message 180 when
// it is not constant.
static void constvalue(locsym *sym, int pos)
{
  if (!expres.isconst) {
    msgloc(pos);
    errmsg(180, "");
    return;
  }
  if (!expres.known || !sym) return;
  cvalue v = expres.value;
  if (cvtconst(&v, &expres.type, &sym->type)) keepvalue(sym, &v);
}

// ======================================================================================
// IMPLICIT
// ======================================================================================

// Sets the rules of letters first..last, in the scope record too where there is one.
static void setrules(int first, int last, const typedesc *t)
{
  bool scoped = intf_state == INTF_NONE && scopelevel >= 1 && scopelevel <= MAXSCOPE;
  for (int i = first; i <= last && i < NIMPLICIT; i++) {
    implicit_rules[i] = *t;
    if (scoped) scopes[scopelevel].implicit[i] = *t;
  }
}

static int letterindex(uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' : NIMPLICIT - 1; }

// "(" next holds a letter list rather than a selector: a letter, then "-", "," or ")".
static bool letterlist()
{
  if (!nextis('(') || stmtpos + 2 >= stmtlen) return false;
  uint8_t a = stmtbuf[stmtpos + 1], b = stmtbuf[stmtpos + 2];
  bool letter = (a >= 'A' && a <= 'Z') || a == '$';
  return letter && (b == '-' || b == ',' || b == ')');
}

// TYPE(name) of an IMPLICIT item; false when the item sets no rule (-2 in *stop ends it all).
static bool implicittypename(typedesc *t, bool *stop)
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    *stop = true;
    return false;
  }
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    *stop = true;
    return false;
  }
  locsym *def = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_STRUCT90);
  bool usable = def && (def->sclass == SC_UNK || def->sclass == SC_STRUCT90);
  if (!usable) {
    if (def) markusesym(def, QB_BADUSE, tokpos);
    errmsg(643, "");
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "");
    *stop = true;
    return false;
  }
  if (!usable) return false;
  *t = typedesc{};
  t->code = DT_REC90;
  PSetQStructsym(t, def);
  return true;
}

// The selector in parentheses after a type keyword other than TYPE; false to end the statement.
static bool implicitselector(int code, typedesc *t)
{
  gettok();
  if (code == TK_CHARACTER) {
    *t = typedesc{};
    t->code = DT_CHAR;
    PSetQCharsize(t, 0);
    int kind = 0, lenpos = 0;
    if (charsel(t, &kind, &lenpos) == -2) return false;
  } else if (code < TK_CHARACTER || code > TK_COMPLEX) {
    errmsg(639, "");
    skipparen();
    return true;
  } else if (stmtpos + 4 <= stmtlen && tokcmp((const char *)stmtbuf + stmtpos, "LEN=", 4) == 0) {
    errmsg(285, "");
    skipparen();
    return true;
  } else {
    int k = kindsel(code, 0);
    if (k == -2) return false;
    int dt = k > 0 ? kindtype(code, k) : 0;
    if (dt) {
      *t = typedesc{};
      t->code = (int8_t)dt;
      t->kind = (uint8_t)k;
    }
  }
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  return true;
}

// The type of one IMPLICIT item, its keyword next; false to end the statement. *set: the item
// gives its letters a rule.
static bool implicititem(typedesc *t, bool *set)
{
  int at = stmtpos;
  const stmtkey *own = curstmt;
  const stmtkey *row = findkey();
  if (own) setstmt(own);
  else clrstmt();
  if (!row || !row->tycode) {
    msgloc(at);
    errmsg(39, "");
    return false;
  }
  int code = row->tycode;
  *set = true;
  *t = typedesc{};
  if (code == 9 || code == 10) {
    msgargs[0].setstr(row->keyword);
    condmsg(9051, "s");
    *set = false;
    return true;
  }
  if (code == TK_UNDEFINED) {
    msgargs[0].setstr("IMPLICIT UNDEFINED");
    condmsg(9053, "s");
    return true;
  }
  if (code == TK_TYPE) {
    bool stop = false;
    *set = implicittypename(t, &stop);
    return !stop;
  }
  settypekw(t, code, SIZE_DEFAULT, 0);
  if (nextis('*')) {
    int lenpos = stmtpos;
    gettok();
    int len = starlen(code);
    if (len == -2) return false;
    typedesc lt;
    if (settypekw(&lt, code, len, 0)) *t = lt;
    lennote(lenpos, code, 1, 0);
  } else if (nextis('(') && !letterlist()) {
    if (!implicitselector(code, t)) return false;
  }
  if (t->code == DT_UNK) interr("shsdeffig");
  return true;
}

// The letter list of an item, "(" next; false after a message.
static bool implicitletters(const typedesc *t, bool set)
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return false;
  }
  do {
    gettok();
    if (tokiseos()) break;
    int first = letterindex(tokchar), last = first;
    gettok();
    if (tokis('-')) {
      gettok();
      last = letterindex(tokchar);
      gettok();
    }
    if (first == NIMPLICIT - 1 || last == NIMPLICIT - 1) first = last = NIMPLICIT - 1;
    if (set) setrules(first, last, t);
  } while (tokis(','));
  if (!tokis(')')) {
    errmsg(36, "");
    return false;
  }
  return true;
}

void shsdeffig(int kind)
{
  if (!stmtorder(5, 5)) return;
  bool none = kind == SK_IMPLICITNONE;
  if ((none && implistflag) || (!none && implicit_none)) {
    errmsg(60, "");
    return;
  }
  if (none) {
    implicit_none = true;
    typedesc empty{};
    setrules(0, NIMPLICIT - 1, &empty);
    return;
  }
  implistflag = true;
  for (;;) {
    typedesc t;
    bool set = false;
    if (!implicititem(&t, &set)) return;
    if (!implicitletters(&t, set)) return;
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(20, "");
      return;
    }
  }
}

// ======================================================================================
// INTENT and OPTIONAL
// ======================================================================================

static bool inprocedure()
{
  if (cur_unit_kind == SC_FUNC || cur_unit_kind == SC_SUB) return true;
  errmsg(621, "");
  return false;
}

static bool dummyproc(const locsym *sym)
{
  return sym->qual == SQ_DUMRTN || sym->sclass == SC_SUB || sym->sclass == SC_EXT || sym->sclass == SC_FUNC;
}

void shintent()
{
  if (!stmtorderkind(curkind)) return;
  if (!inprocedure()) return;
  uint32_t bits = intentspec();
  if (!bits || !optcolons()) return;
  do {
    gettok();
    int pos = tokpos;
    locsym *sym = itemname(0);
    if (!sym) return;
    bool pointer = langlevel != 1 && !f2003rules && ((sym->flags & CP_POINTER) || (sym->attrs & SA_POINTER));
    if (attragain(sym, sym->attrs & (SA_INTENT_IN | SA_INTENT_OUT))) {
      markuse(sym, QB_DECL, pos);
    } else if (!(sym->usage & QB_DUM) && !laterdummyok(sym)) {
      badname(sym, 632);
    } else if (dummyproc(sym) || pointer) {
      badname(sym, 620);
    } else {
      sym->attrs |= bits;
      markuse(sym, QB_DECL, pos);
    }
  } while (nextitem());
}

constexpr uint64_t QB_OPTARG = 0x200; // usage bit of an optional dummy argument

void shoptional()
{
  if (!stmtorderkind(curkind)) return;
  if (!inprocedure()) return;
  if (!optcolons()) return;
  do {
    gettok();
    int pos = tokpos;
    locsym *sym = itemname(0);
    if (!sym) return;
    if (!(sym->usage & QB_DUM) && !laterdummyok(sym)) {
      badname(sym, 632);
      continue;
    }
    attragain(sym, sym->attrs & SA_OPTIONAL);
    sym->usage |= QB_OPTARG;
    sym->attrs |= SA_OPTIONAL;
    markuse(sym, QB_DECL, pos);
  } while (nextitem());
}

// ======================================================================================
// NAMELIST
// ======================================================================================

// The group name between slashes, the first "/" current; none after a message.
static locsym *nmlgroup()
{
  gettok();
  int pos = tokpos;
  locsym *g = itemname(SC_NML);
  if (!g) return nullptr;
  if (g->sclass != SC_UNK && g->sclass != SC_NML) {
    badname(g, 22);
    return nullptr;
  }
  if (g->sclass != SC_NML) g->firstline = (uint32_t)stmtline;
  g->sclass = SC_NML;
  markuse(g, QB_DECL, pos);
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return nullptr;
  }
  return g;
}

// A member joins the end of its group's list: a repeated group name continues the list.
static void nmlmember(locsym *g, locsym *m)
{
  symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
  node->sym = m;
  symnode **tail = &g->members.list;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

static bool nmlitem(locsym *g)
{
  int pos = tokpos;
  locsym *m = itemname(0);
  if (!m) return false;
  if (m->sclass == SC_UNK) m->sclass = SC_VAR;
  // A group member has its type from the statements before, or else from the implicit rules.
  if (m->sclass == SC_VAR && m->type.code == DT_UNK) implicittype(m, pos);
  markuse(m, QB_DECL, pos);
  nmlmember(g, m);
  return true;
}

void slashgroups(locsym *(*group)(), bool (*item)(locsym *))
{
  for (;;) {
    locsym *g = group();
    if (!g) return;
    for (;;) {
      gettok();
      if (!item(g)) return;
      gettok();
      if (tokiseos()) return;
      if (tokis('/')) break;
      if (!tokis(',')) {
        errmsg(6, "");
        return;
      }
      if (nextis('/')) {
        gettok();
        break;
      }
    }
  }
}

void shnamelist()
{
  if (!stmtorder(8, 4)) return;
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return;
  }
  slashgroups(nmlgroup, nmlitem);
}

// ======================================================================================
// PARAMETER
// ======================================================================================

// 0 when the name may become a named constant, else the message it gets.
static int parrefusal(const locsym *sym)
{
  int cls = sym->sclass;
  if (cls == SC_VAR || (langlevel >= 2 && cls == SC_REC90)) {
    if (sym->qual == SQ_FUNCVAR || (sym->flags & (CP_POINTER | CP_PTRBASED | CP_COMBLK)) ||
        (sym->usage & (QB_DUM | QB_EQV)))
      return 22;
    if (langlevel == 1 && sym->dims) return 22;
    if (sym->attrs & SA_TARGET) return 625;
    if (sym->attrs & SA_VOLATILE) return 782;
    if (sym->attrs & (SA_ALLOCATABLE | SA_SAVE)) return 633;
    return 0;
  }
  if (cls == SC_PAR || cls == SC_PARARR || cls == SC_PAR90REC) return 65;
  return 22;
}

static int parclass(const locsym *sym)
{
  if (sym->type.code == DT_REC90 || sym->type.code == DT_REC) return SC_PAR90REC;
  return sym->dims ? SC_PARARR : SC_PAR;
}

// The value of an old-style item: a constant expression whose type the name takes in the
// parenthesis-free form. false ends the statement.
static bool oldvalue(locsym *sym, int pos, bool parens)
{
  gettok();
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  if (!sym) return true;
  sym->sclass = SC_PAR;
  markuse(sym, QB_SET | QB_DECL, pos);
  if (!parens) {
    typedesc t = expres.type;
    if (t.code == DT_THOL || t.code == DT_BHOL) {
      int32_t len = PGetQCharsize(&t);
      t = typedesc{};
      t.code = DT_BHOL;
      PSetQCharsize(&t, len);
    }
    sym->type = t;
    sym->flags &= (uint8_t)~CP_TYPIMP;
  } else {
    if (sym->type.code == DT_UNK) implicittype(sym, pos);
    if (sym->type.code == DT_CHAR && PGetQCharsize(&sym->type) == 0 && expres.type.code == DT_CHAR)
      PSetQCharsize(&sym->type, PGetQCharsize(&expres.type));
  }
  constvalue(sym, pos);
  return true;
}

// The position of the "," or ")" that ends the value after the "=" next.
static int valueend()
{
  int p = stmtpos + 1, depth = 0;
  while (p < stmtlen) {
    int q = p, start, len, type;
    peektok(&q, &start, &len, &type);
    if (len <= 0) break;
    uint8_t c = type == TT_OTHER ? stmtbuf[start] : 0;
    if (depth == 0 && (c == ',' || c == ')')) return start;
    if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') depth--;
    p = q;
  }
  return stmtlen;
}

// The value of a Fortran 90 item through the initial-value analysis; a refused name receives
// nothing from it. false ends the statement.
static bool newvalue(locsym *sym, bool refused, int pos)
{
  int valuelen = !refused && sym->type.code == DT_CHAR && PGetQCharsize(&sym->type) == 0 ? lonecharlen() : -1;
  int end = valueend();
  if (initentity(sym, refused, pos)) return false;
  // The list's ")" is not part of the value.
  if (stmtpos > end) stmtpos = end;
  if (refused) return true;
  if (valuelen > 0 && PGetQCharsize(&sym->type) == 0) PSetQCharsize(&sym->type, valuelen);
  sym->usage &= ~QB_INIT;
  markuse(sym, QB_SET | QB_DECL, pos);
  sym->sclass = (uint8_t)parclass(sym);
  return true;
}

// One "name = value"; false ends the statement.
static bool paritem(bool parens)
{
  gettok();
  int pos = tokpos;
  locsym *sym = itemname(0);
  if (!sym) return false;
  if (sym->sclass == SC_UNK) sym->sclass = sym->type.code == DT_REC90 ? SC_REC90 : SC_VAR;
  int refusal = parrefusal(sym);
  if (refusal) {
    badname(sym, refusal);
  } else {
    sym->attrs |= SA_PARAMETER;
    sym->sclass = (uint8_t)parclass(sym);
  }
  if (!nextis('=')) {
    msgloc(stmtpos);
    errmsg(33, "");
    return false;
  }
  if (langlevel == 1 || !parens) return oldvalue(refusal ? nullptr : sym, pos, parens);
  return newvalue(sym, refusal != 0, pos);
}

static void parameters()
{
  if (!stmtorder(6, 5)) return;
  bool parens = nextis('(');
  if (parens) {
    gettok();
  } else {
    condmsg(9006, "");
    report_untyped = false;
  }
  for (;;) {
    if (!paritem(parens)) return;
    gettok();
    if (tokis(',')) continue;
    if (!parens) {
      expeos(0);
      return;
    }
    if (!tokis(')')) {
      errmsg(7, "");
      return;
    }
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(20, "");
      return;
    }
    condmsg(9030, "");
    gettok();
    if (!tokis('(')) {
      errmsg(17, "");
      return;
    }
  }
}

void shparameter()
{
  bool saved = report_untyped;
  parameters();
  report_untyped = saved;
}

// ======================================================================================
// ENUM, END ENUM and ENUMERATOR
// ======================================================================================

void shenum()
{
  enumnext = 0;
  enumpast = false;
  enumused.clear();
  enumimplied.clear();
  if (++enumdepth > 1) {
    msgargs[0].setstr("ENUMs");
    errmsg(645, "s");
  }
  stmtorder(6, 5);
}

void shendenum()
{
  if (--enumdepth < 0) {
    enumdepth = 0;
    msgargs[0].setstr("ENUM");
    errmsg(642, "s");
  }
  stmtorder(6, 5);
}

// The value of "= expression"; false ends the statement.
static bool enumvalue(locsym *sym, int pos, bool dcolon)
{
  if (!dcolon) {
    errmsg(887, "");
    return false;
  }
  gettok();
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  if (dtinfo[(uint8_t)expres.type.code % NDTINFO].mask != 2) {
    errmsg(888, "");
    return false;
  }
  int64_t v = 0;
  bool known = expres.isconst && expres.known && intvalr(&expres.type, &expres.value, &v);
  if (sym) {
    markuse(sym, QB_SET | QB_DECL, pos);
    constvalue(sym, pos);
  } else if (!expres.isconst) {
    msgloc(pos);
    errmsg(180, "");
  }
  if (sym && initentity(sym, 0, pos)) return false;
  if (!known) return true;
  if (enumused.count(v)) {
    msgloc(pos);
    errmsg(enumimplied.count(v) ? 890 : 891, "");
  }
  enumused.insert(v);
  enumpast = v == INT64_MAX;
  enumnext = enumpast ? v : v + 1;
  return true;
}

static void implicitvalue(locsym *sym, int pos)
{
  // After the largest value the next has none that can be kept: the enumerator stays unknown.
  if (enumpast) {
    if (sym) markuse(sym, QB_SET | QB_DECL, pos);
    return;
  }
  int64_t v = enumnext;
  enumpast = v == INT64_MAX;
  if (!enumpast) enumnext = v + 1;
  if (sym) {
    cvalue c{};
    c.i = v;
    keepvalue(sym, &c);
    markuse(sym, QB_SET | QB_DECL, pos);
  }
  if (enumused.count(v)) {
    msgloc(pos);
    errmsg(891, "");
  }
  enumused.insert(v);
  enumimplied.insert(v);
}

static void enumerators()
{
  if (enumdepth <= 0) {
    errmsg(889, "");
    return;
  }
  if (!stmtorder(6, 5)) return;
  gettok();
  int dc = optdcolon();
  if (dc == -2) return;
  for (;;) {
    int pos = tokpos;
    locsym *sym = itemname(0);
    if (!sym) return;
    if (sym->sclass == SC_UNK) {
      sym->sclass = SC_PAR;
      sym->attrs |= SA_PARAMETER;
      sym->type = typedesc{};
      sym->type.code = DT_I4;
    } else {
      badname(sym, 22);
      sym = nullptr;
    }
    if (nextis('=')) {
      if (!enumvalue(sym, pos, dc == 1)) return;
    } else {
      implicitvalue(sym, pos);
    }
    if (!nextitem()) return;
    gettok();
  }
}

void shenumerator()
{
  bool saved = report_untyped;
  enumerators();
  report_untyped = saved;
}

// ======================================================================================
// POINTER, TARGET and SAVE
// ======================================================================================

// POINTER for a procedure declared by PROCEDURE or EXTERNAL: a procedure pointer.
static bool procpointer()
{
  if (tokkind != TT_NAME) return false;
  locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, 0, 0);
  bool proc = sym && (sym->sclass == SC_EXT || sym->sclass == SC_FUNC || sym->sclass == SC_SUB);
  if (!proc || sym->qual == SQ_FUNCVAR || sym == cur_unit || (sym->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) ||
      sym->qual == SQ_CONTAINED)
    return false;
  sym->attrs |= SA_POINTER | SA_PROCPTR;
  markuse(sym, QB_DECL, tokpos);
  return true;
}

void shpointer()
{
  if (!stmtorderkind(curkind)) return;
  if (!optcolons()) return;
  do {
    gettok();
    if (procpointer()) continue;
    locsym *sym;
    int rc = entdecl(&sym, DECL_DEFERRED);
    if (rc == -2) return;
    // From Fortran 2003 on a POINTER statement on an external makes a procedure pointer.
    uint32_t word = f2003rules ? sym->attrs & ~SA_EXTERNAL : sym->attrs;
    if (rc == 0 && !attragain(sym, sym->attrs & SA_POINTER) && !chkpointer(word, sym)) {
      sym->attrs |= SA_POINTER;
      sym->flags |= CP_POINTER;
    }
  } while (nextitem());
}

void shtarget()
{
  if (!stmtorderkind(curkind)) return;
  if (!optcolons()) return;
  do {
    gettok();
    locsym *sym;
    if (entdecl(&sym, 0) == -2) return;
    if (!attragain(sym, sym->attrs & SA_TARGET) && !chktarget(sym->attrs, sym)) sym->attrs |= SA_TARGET;
  } while (nextitem());
}

// One SAVE item, its first token current; false ends the statement.
static bool saveitem()
{
  int pos = tokpos;
  locsym *sym = nullptr;
  bool ok = true;
  if (tokis('/')) {
    gettok();
    pos = tokpos;
    sym = itemname(SC_COM);
    if (!sym) return false;
    if (sym->sclass != SC_UNK && sym->sclass != SC_COM) {
      badname(sym, 22);
      ok = false;
    } else {
      sym->sclass = SC_COM;
    }
    gettok();
    if (!tokis('/')) {
      errmsg(5, "");
      return false;
    }
  } else if (tokkind == TT_NAME) {
    sym = itemname(0);
    if (!sym) return false;
    msgloc(pos);
    ok = chksave(sym) == 0;
  } else {
    errmsg(20, "");
    return false;
  }
  if (!ok) return true;
  if (sym->attrs & SA_SAVE) {
    msgloc(pos);
    msgargs[0].setstr(symname(sym));
    errmsg(245, "s");
  } else {
    sym->attrs |= SA_SAVE;
  }
  markuse(sym, QB_DECL, pos);
  return true;
}

void shsave()
{
  if (!stmtorderkind(curkind)) return;
  if (stmtpos >= stmtlen) {
    if (saveall) errmsg(294, "");
    saveall = true;
    return;
  }
  if (!optcolons()) return;
  for (;;) {
    gettok();
    if (!saveitem()) return;
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(6, "");
      return;
    }
  }
}
