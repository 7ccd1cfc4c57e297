// Type declaration statements: the intrinsic type statements, TYPE(name) declarations, the
// derived-type definition statement with its END TYPE, VOLATILE, and the application of an
// attribute list and an array specification to one declared entity.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstdio>

constexpr uint32_t SA_MODSPEC = 0x40000; // attribute bit: an entity of a module's specification part


static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

static bool dcolonnext() { return stmtpos + 1 < stmtlen && stmtbuf[stmtpos] == ':' && stmtbuf[stmtpos + 1] == ':'; }

static int fail(int number)
{
  errmsg(number, "");
  return -2;
}

// ------------------------------------------------------------------ lengths and "::"

// A constant length: -1 when it is below 1, except that from Fortran 90 on a CHARACTER length
// below 1 is a string of no characters; -1 too above the largest length held.
static int constlen(int code, int64_t v)
{
  if (v > INT32_MAX) return -1;
  if (v < 1) return code == TK_CHARACTER && langlevel != 1 ? 0 : -1;
  return (int)v;
}

// "(" expression ")" of a length: the constant value, -1 when it is below 1 or not constant; 0
// for "(*)" and, from Fortran 90 on, for an automatic or not yet known length.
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
    if (expres.isconst && expres.known && intvalr(&expres.type, &expres.value, &v)) len = constlen(code, v);
    else if (langlevel != 1) len = 0;
    else errmsg(284, "");
  }
  gettok();
  if (!tokis(')')) {
    errmsg(7, "!");
    return -2;
  }
  return len;
}

int lonecharlen()
{
  if (!nextis('=')) return -1;
  int p = stmtpos + 1, start, len, type;
  peektok(&p, &start, &len, &type);
  int q = p, s2, l2, t2;
  peektok(&q, &s2, &l2, &t2);
  bool lone = type == TT_CHAR && t2 == TT_OTHER && (stmtbuf[s2] == ',' || stmtbuf[s2] == ')' || s2 >= stmtlen);
  return lone ? (stmtbuf[start + 1] << 8) | stmtbuf[start + 2] : -1;
}

int starlen(int code)
{
  gettok();
  if (tokkind == TT_INT) {
    int64_t v = 0;
    for (int p = tokpos; p < tokpos + toklen && v <= INT32_MAX; p++) v = v * 10 + (stmtbuf[p] - '0');
    return constlen(code, v);
  }
  if (tokis('(')) return parenlen(code);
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
  if (!tokis(':')) return 0;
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

// ------------------------------------------------------------------ one entity

void entattrs(locsym *sym, const attrlist *list, uint32_t mask, arrspec *spec, int position)
{
  msgloc(position);
  uint32_t word = applyattrs(sym, list, mask);
  if (scopelevel == 1 && cur_unit_kind == SC_MODULE) word |= SA_MODSPEC;
  sym->attrs = word;
  if (!sym->dims && spec && spec->rank) {
    if ((word & (SA_POINTER | SA_ALLOCATABLE)) && !(mask & SA_DEFSHAPE)) errmsg(623, "");
    else setdims(position, sym, spec);
  }
  msgloc(tokpos);
}

// A type statement is a typed FUNCTION heading only where a heading may stand: before the unit
// has one, in the CONTAINS part of a host, in an INTERFACE block that awaits a body, or after
// prefix keywords (the prefix's statement is then the current one).
static bool headingplace(const stmtkey *row)
{
  return !loc_current_unit() || stmt_section < SECT_HEAD || stmt_section == SECT_CONTAINS ||
         intf_state == INTF_BLOCK || curstmt != row;
}

// An implicit type that a use of a data object gave: a heading's function, an ENTRY or an
// INTRINSIC name is typed implicitly only until its type statement comes.
static bool implicituse(const locsym *sym)
{
  int c = sym->sclass;
  bool data = c == SC_UNK || c == SC_VAR || c == SC_PAR || c == SC_PARARR;
  return data && sym->qual != SQ_FUNCVAR && sym->qual != SQ_INTRINSIC && !isfuncres(sym) && sym != loc_current_unit();
}

// The messages of a type given to an already typed entity.
static void retype(locsym *sym, const typedesc *t, int position)
{
  msgloc(position);
  bool same = sym->type.code == t->code && PGetQCharsize(&sym->type) == PGetQCharsize(t);
  if (sym->flags & CP_TYPIMP) {
    if (!same && implicituse(sym)) {
      msgargs[0].settype(&sym->type);
      msgargs[1].setstr(sym->name);
      errmsg(9, "qs");
    }
  } else if (same && sym->qual == SQ_INTRINSIC) {
    // the result type INTRINSIC gave it, stated again
  } else if (same) {
    msgargs[0].settype(&sym->type);
    msgargs[1].setstr(sym->name);
    errmsg(14, "qs");
  } else {
    msgargs[0].settype(&sym->type);
    msgargs[1].settype(t);
    msgargs[2].setstr(sym->name);
    errmsg(244, "qqs");
  }
  msgloc(tokpos);
}

// The class an entity of an intrinsic type takes with its attributes.
static void typedclass(locsym *sym)
{
  if (sym->attrs & SA_PARAMETER) {
    sym->sclass = sym->dims ? SC_PARARR : SC_PAR;
  } else if (sym->attrs & SA_EXTERNAL) {
    sym->sclass = SC_EXT;
    sym->qual = (sym->usage & QB_DUM) ? SQ_DUMRTN : SQ_EXTERNAL;
  } else if (sym->sclass == SC_REC || sym->sclass == SC_REC90) {
    sym->sclass = SC_VAR;
  }
}

// After an entity: "=" for a named constant, the initial value and the separator. 1 to go on
// with the next entity, 0 at the end, -2 abandon.
static int entityend(locsym *sym, int declres, uint32_t mask, int firstpos)
{
  if ((mask & SA_PARAMETER) && (sym->attrs & SA_PARAMETER) && !nextis('=')) {
    msgloc(stmtpos);
    return fail(33);
  }
  if (langlevel != 1 && mask && nextis('/')) {
    msgloc(stmtpos);
    errmsg(785, "");
  }
  // A CHARACTER named constant of assumed length takes the length of a lone character value.
  int valuelen = -1;
  if (sym->type.code == DT_CHAR && PGetQCharsize(&sym->type) == 0) valuelen = lonecharlen();
  if (initentity(sym, declres, firstpos)) return -2;
  if (valuelen > 0 && (sym->attrs & SA_PARAMETER) && PGetQCharsize(&sym->type) == 0) PSetQCharsize(&sym->type, valuelen);
  gettok();
  if (tokiseos()) return 0;
  if (!tokis(',')) return fail(20);
  if (stmtpos >= stmtlen) {
    gettok();
    return fail(3);
  }
  gettok();
  return 1;
}

// A "*n" length after an entity: the entity's type when settypekw takes it; false to abandon.
static bool entitylen(int code, int kind, typedesc *t, int *lenpos)
{
  *lenpos = stmtpos;
  savetok();
  gettok();
  int len = starlen(code);
  if (len == -2) return false;
  int after = stmtpos;
  typedesc lt;
  if (settypekw(&lt, code, len, (int8_t)kind)) *t = lt;
  resttok();
  stmtpos = after;
  return true;
}

// ------------------------------------------------------------------ intrinsic type statements

struct typestmt {
  int code;
  int kind;
  bool typed;     // a length or selector gave the base type
  bool selector;  // a parenthesised selector was written
  bool starform;  // a "*n" after the keyword
  int lenpos;     // position of the length part
  typedesc base;
  int kindparam = -1; // in a definition, the KIND parameter the selector names alone
  int kinddflt = 0;   // its default
};

// The selector after a non-CHARACTER keyword: 0, or -2 abandon.
static int otherselector(typestmt *ts)
{
  if (ts->code < TK_CHARACTER || ts->code > TK_COMPLEX) {
    errmsg(639, "");
    skipparen();
    return 0;
  }
  if (stmtpos + 4 <= stmtlen && tokcmp((const char *)stmtbuf + stmtpos, "LEN=", 4) == 0) {
    errmsg(285, "");
    skipparen();
    return 0;
  }
  int from = stmtpos;
  int k = kindsel(ts->code, 0);
  if (k == -2) return -2;
  if (k > 0) ts->kind = k;
  if (typedefdepth > 0) ts->kindparam = kindparamat(from, &ts->kinddflt);
  if (!tokis(')')) return fail(7);
  return 0;
}

// The length or selector after the type keyword; 0, or -2 abandon.
static int typeselector(typestmt *ts)
{
  if (nextis('*')) {
    ts->lenpos = stmtpos;
    ts->starform = true;
    gettok();
    int len = starlen(ts->code);
    if (len == -2) return -2;
    typedesc t;
    if (settypekw(&t, ts->code, len, (int8_t)ts->kind)) {
      ts->base = t;
      ts->typed = true;
    }
    return 0;
  }
  if (!nextis('(')) return 0;
  gettok();
  ts->selector = true;
  ts->lenpos = stmtpos;
  if (ts->code != TK_CHARACTER) return otherselector(ts);
  ts->base = typedesc{};
  ts->base.code = DT_CHAR;
  PSetQCharsize(&ts->base, 0);
  ts->typed = true;
  if (charsel(&ts->base, &ts->kind, &ts->lenpos) == -2) return -2;
  if (!tokis(')')) return fail(7);
  return 0;
}

// The length or selector names a symbol other than its keywords.
static bool namedselector()
{
  int p = stmtpos;
  if (p < stmtlen && stmtbuf[p] == '*') p++;
  if (!(p < stmtlen && stmtbuf[p] == '(')) return false;
  int depth = 0;
  while (p < stmtlen) {
    int start, len, type;
    peektok(&p, &start, &len, &type);
    if (len <= 0) break;
    if (type == TT_NAME) {
      const char *t = (const char *)stmtbuf + start;
      bool keyword = p < stmtlen && stmtbuf[p] == '=' && (tokcmp(t, "LEN", len) == 0 || tokcmp(t, "KIND", len) == 0);
      if (!keyword) return true;
    } else if (type == TT_OTHER && stmtbuf[start] == '(') {
      depth++;
    } else if (type == TT_OTHER && stmtbuf[start] == ')' && --depth == 0) {
      break;
    }
  }
  return false;
}

// Offered as a heading, the selector is read with messages held; a statement that is no heading
// reads it again. Before any unit is open, and in an interface block, a selector that names
// symbols is not analysed: its names would be entered in no unit, or in the unit holding the
// block, whose names an interface body does not see. 0 handled as a heading, 1 a declaration,
// -2 abandon.
static int offerheading(const stmtkey *row, typestmt *ts, int after)
{
  if ((scopelevel == 0 || intf_state == INTF_BLOCK) && namedselector()) {
    if (nextis('*')) gettok();
    if (nextis('(')) {
      int from = stmtpos;
      gettok();
      skipparen();
      prefixkindsave(ts->code, from, stmtpos);
    }
  } else {
    bool held = msgsuspend;
    msgsuspend = true;
    int r = typeselector(ts);
    msgsuspend = held;
    if (r == -2) return -2;
  }
  const typedesc *t = nullptr;
  typedesc built;
  if (ts->typed) {
    t = &ts->base;
  } else if (ts->kind && settypekw(&built, ts->code, SIZE_DEFAULT, (int8_t)ts->kind)) {
    t = &built;
  }
  if (shprefix(row, ts->code, t, ts->lenpos) == 0) return 0;
  prefixkindreset();
  setstmt(row);
  stmtpos = after;
  *ts = typestmt{ts->code, 0, false, false, false, 0, typedesc{}};
  return 1;
}

// The attribute list after the type: 0 (with or without a list), -2 abandon.
static int typeattrs(int code, attrlist *list, uint32_t *mask, arrspec **spec, bool typestatement)
{
  *list = attrlist{};
  *mask = 0;
  *spec = nullptr;
  if (!tokis(',')) return 0;
  int comma = tokpos;
  gettok();
  int r = pn90ctof(list, mask, spec);
  if (r == -2) return -2;
  if (r != 2) return 0;
  msgloc(comma);
  if (dcoloncount) errmsg(640, "");
  else if (!typestatement) errmsg(535, "");
  else if (code == TK_CHARACTER) condmsg(9137, "");
  else if (langlevel == 1 && code >= TK_LOGICAL && code <= TK_COMPLEX) condmsg(9138, "");
  else errmsg(535, "");
  msgloc(tokpos);
  return 0;
}

// A "%FILL" entity of a STRUCTURE definition.
static bool fillentity() { return tokis('%') && stmtpos + 4 <= stmtlen && tokcmp((const char *)stmtbuf + stmtpos, "FILL", 4) == 0; }

// One entity's declarator: inside a definition a component, elsewhere an entity of the unit that
// a type statement may also give to a function, an ENTRY, an external or a named constant. The
// declarator's result, -2 to abandon the statement.
static int declentity(locsym **sym, int dflags)
{
  if (typedefdepth > 0) return compdecl(sym, dflags) ? 0 : -2;
  return entdecl(sym, dflags | DECL_FUNCRES | DECL_EXTERNAL | DECL_TYPED);
}

// The declarator flags the statement's attributes ask for.
static int declflags(uint32_t mask)
{
  int flags = (mask & (SA_POINTER | SA_ALLOCATABLE)) ? DECL_DEFERRED : 0;
  if (mask & SA_PARAMETER) flags |= DECL_NAMEDCONST;
  return flags;
}

// The entities of an intrinsic type statement.
static void typeentities(typestmt *ts, const attrlist *list, uint32_t mask, arrspec *spec, int firstpos)
{
  int dflags = declflags(mask);
  for (;;) {
    int position = tokpos, lenpos = 0;
    typedesc t = ts->base;
    if (tokkind == TT_NAME && nextis('*')) {
      if (!entitylen(ts->code, ts->kind, &t, &lenpos)) return;
      lennote(lenpos, ts->code, nextis('(') ? 3 : 2, 0);
    }
    bool paren = nextis('(');
    locsym *sym = nullptr;
    int declres = declentity(&sym, dflags);
    if (declres == -2) return;
    if (declres != -1) {
      if (paren && nextis('*')) {
        if (!entitylen(ts->code, ts->kind, &t, &lenpos)) return;
        lennote(lenpos, ts->code, 4, 0);
      }
      entattrs(sym, list, mask, spec, position);
      if (typedefdepth == 0) {
        if (sym->type.code != DT_UNK) retype(sym, &t, position);
        if (sym->sclass == SC_SUB) sym->sclass = SC_FUNC;
      }
    }
    sym->type = t;
    sym->flags &= (uint8_t)~CP_TYPIMP;
    if (ts->kindparam >= 0 && typedefdepth > 0) kindcomp(sym, ts->code, ts->kindparam, ts->kinddflt);
    typedclass(sym);
    int r = entityend(sym, declres, mask, firstpos);
    if (r <= 0) return;
  }
}

void shtypedecl(const stmtkey *row)
{
  if (passno == 0) return;
  typestmt ts{row->tycode, 0, false, false, false, 0, typedesc{}};
  int after = stmtpos;
  if (headingplace(row) && !(langlevel == 1 && nextis('('))) {
    int r = offerheading(row, &ts, after);
    if (r <= 0) return;
  }
  // The order check comes first: it opens a main program without heading before the selector
  // enters its names.
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  if (typeselector(&ts) == -2) return;
  gettok();
  int firstpos = tokpos;
  if (ts.starform) lennote(ts.lenpos, ts.code, 1, 0);
  attrlist list;
  uint32_t mask;
  arrspec *spec;
  if (typeattrs(ts.code, &list, &mask, &spec, true) == -2) return;
  if (!(typedefdepth > 0 && fillentity()) && optdcolon() == -2) return;
  if (!ts.typed) settypekw(&ts.base, ts.code, SIZE_DEFAULT, (int8_t)ts.kind);
  if (typedefdepth > 0 && typeparamattrs(&list)) {
    typeparamdecls(ts.code, &ts.base, &list, mask);
    return;
  }
  typeentities(&ts, &list, mask, spec, firstpos);
}

// ------------------------------------------------------------------ TYPE(name) declarations

// A symbol that an access statement alone has declared: no class, type or other attribute yet.
static bool accessonly(const locsym *s)
{
  return s->sclass == SC_UNK && s->type.code == DT_UNK && !(s->attrs & ~(SA_PUBLIC | SA_PRIVATE)) &&
         !(s->usage & (QB_SET | QB_REF | QB_CALLED | QB_DUM)) && !s->dims;
}

// The type named in TYPE(name), a placeholder when not yet defined; none after message 643.
locsym *declaredtype()
{
  locsym *type = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, SC_STRUCT90);
  if (!type) {
    type = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_STRUCT90);
    if (!type) interr("shvardec_type");
    type->sclass = SC_STRUCT90;
    type->workflags |= WF_FWDTYPE;
    setsymattr(type, SA_PUBLIC);
    // A type a module gives is found by now (the USE statements are read): one still undefined at
    // the end is none, unless a USE named a module the run does not know.
    ProcFwdAdd(type);
    return type;
  }
  if (type->sclass == SC_STRUCT90) {
    markuse(type, QB_REF, tokpos);
    return type;
  }
  // A name that only a PUBLIC or PRIVATE statement has declared is still free to be the type
  // defined further on.
  if (accessonly(type)) {
    type->sclass = SC_STRUCT90;
    type->workflags |= WF_FWDTYPE;
    ProcFwdAdd(type);
    markuse(type, QB_REF, tokpos);
    return type;
  }
  markusesym(type, QB_BADUSE, tokpos);
  errmsg(643, "");
  return nullptr;
}

// A component of a type's own type must be a pointer or, from Fortran 2008, allocatable: either
// holds its object apart, so the type does not contain itself.
static bool selfcomponent(const locsym *type, uint32_t mask, int typepos)
{
  if (mask & (SA_POINTER | SA_ALLOCATABLE)) return false;
  for (int level = typedefdepth; level >= 1; level--) {
    typedefent *def = typedefat(level);
    if (def && def->type == type) {
      msgloc(typepos);
      msgargs[0].setstr(type->name);
      errmsg(539, "s");
      return true;
    }
  }
  return false;
}

// One entity of a TYPE(name) declaration after its attributes.
static void dtentity(locsym *sym, locsym *type, const typedesc *t, int position)
{
  if (typedefdepth > 0) {
    if (type && (type->usage & QB_INIT))
      for (int level = 1; level <= typedefdepth; level++)
        if (typedefent *def = typedefat(level)) markuse(def->type, QB_INIT, position);
    sym->sclass = SC_REC90;
    sym->type = *t;
    recsize(sym);
    return;
  }
  if (sym->type.code != DT_UNK) {
    msgloc(position);
    bool same = sym->type.code == DT_REC90 && IsQStructsym(&sym->type) && PGetQStructsym(&sym->type) == type;
    msgargs[0].settype(&sym->type);
    if (same) {
      msgargs[1].setstr(sym->name);
      errmsg(14, "qs");
    } else {
      msgargs[1].settype(t);
      msgargs[2].setstr(sym->name);
      errmsg(244, "qqs");
    }
    msgloc(tokpos);
  }
  if (sym->sclass == SC_SUB) sym->sclass = SC_FUNC;
  if (sym->sclass != SC_FUNC) sym->sclass = (sym->attrs & SA_PARAMETER) ? SC_PAR90REC : SC_REC90;
  sym->type = *t;
  sym->flags &= (uint8_t)~CP_TYPIMP;
  // A dummy argument takes its value from the actual, never from the type's default initialisation.
  if (type && (type->usage & QB_INIT) && !(sym->attrs & SA_PARAMETER) && !(sym->usage & QB_DUM)) markuse(sym, QB_INIT, position);
}

// Before any unit is open the type name is not looked up (it would be entered in no unit): the
// statement is offered as a heading with the name kept, for the function to look up in its own scope.
static bool earlyheading(const stmtkey *row)
{
  if (scopelevel != 0) return false;
  int after = stmtpos;
  gettok();
  int from = stmtpos;
  skipparen();
  prefixtypesave(from, stmtpos - 1);
  if (shprefix(curstmt, TK_TYPE, nullptr, after) == 0) return true;
  prefixtypesave(0, 0);
  setstmt(row);
  stmtpos = after;
  return false;
}

void shvardec_type(const stmtkey *row)
{
  if (passno == 0 || (headingplace(row) && earlyheading(row))) return;
  bool offered = scopelevel == 0;
  if (offered && !stmtorder(SECT_SPEC, SECT_SPEC)) return;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return;
  }
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return;
  }
  int typepos = tokpos;
  locsym *type = declaredtype();
  kindvalsclear();
  if (type) {
    // The values of the type's parameters: TYPE(t(4, :)), TYPE(t(k=4, n=10)).
    if (nextis('(') && typeparamvalues(type) == -2) return;
    gettok();
    if (!tokis(')')) {
      errmsg(7, "");
      return;
    }
  } else {
    skipparen();
  }
  typedesc t{};
  t.code = DT_REC90;
  if (type) PSetQStructsym(&t, type);
  int after = stmtpos;
  if (!offered && headingplace(row)) {
    if (shprefix(curstmt, TK_TYPE, type ? &t : nullptr, typepos) == 0) return;
    setstmt(row);
    stmtpos = after;
  }
  if (!type || (!offered && !stmtorder(SECT_SPEC, SECT_SPEC))) return;
  dtentities(type, &t, typepos);
}

void dtentities(locsym *type, const typedesc *t, int typepos)
{
  gettok();
  int firstpos = tokpos;
  attrlist list;
  uint32_t mask;
  arrspec *spec;
  if (typeattrs(TK_TYPE, &list, &mask, &spec, false) == -2) return;
  if (type && selfcomponent(type, mask, typepos)) return;
  if (optdcolon() == -2) return;
  int dflags = declflags(mask);
  int16_t kinds[KINDPARAMMAX];
  bool haskinds = declkindvals(kinds); // an initial value may give a constructor's own
  for (;;) {
    int position = tokpos;
    locsym *sym = nullptr;
    int declres = declentity(&sym, dflags);
    if (declres < 0) return;
    entattrs(sym, &list, mask, spec, position);
    dtentity(sym, type, t, position);
    if (haskinds) kindobject(sym, kinds);
    if (entityend(sym, declres, mask, firstpos) <= 0) return;
  }
}

// ------------------------------------------------------------------ derived-type definitions

// BIND(C ...) of a definition; false after a message.
static bool typebind()
{
  uint64_t label;
  return bindspec(&label) >= 0;
}

// The attributes after "TYPE,": the access bit through *access, the parent type of EXTENDS
// through *parent. False to abandon.
static bool typedefattrs(uint32_t *access, locsym **parent)
{
  while (tokis(',')) {
    gettok();
    int ext;
    if (tokkind == TT_NAME && tokcmp((const char *)stmtbuf + tokpos, "PUBLIC", toklen) == 0) {
      *access = SA_PUBLIC;
    } else if (tokkind == TT_NAME && tokcmp((const char *)stmtbuf + tokpos, "PRIVATE", toklen) == 0) {
      *access = SA_PRIVATE;
    } else if (tokkind == TT_NAME && tokcmp((const char *)stmtbuf + tokpos, "BIND", toklen) == 0) {
      if (!typebind()) return false;
    } else if ((ext = extensionattr(parent)) != 0) {
      if (ext < 0) return false;
    } else {
      // EXTENDS(...), ABSTRACT and other words are not analysed; the definition still opens.
      errmsg(641, "");
      if (nextis('(')) {
        gettok();
        skipparen();
      }
    }
    gettok();
  }
  if (!tokis(':')) return true;
  if (!nextis(':')) {
    errmsg(616, "");
    return false;
  }
  return true;
}

// No symbol for the type name.
static void notype()
{
  if (importbody && !showglo) {
    if (debugifi && reportpass) fprintf(stderr, "shrec skipping type entity at %s line %d\n", srcname ? srcname : "", stmtline);
    return;
  }
  errmsg(24, "");
}

void shtypedef(const stmtkey *row)
{
  (void)row;
  if (passno == 0) {
    typedefpush(nullptr);
    return;
  }
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) {
    typedefpush(nullptr);
    return;
  }
  if (typedefdepth > 0) {
    msgargs[0].setstr("type definitions");
    errmsg(645, "s");
    return;
  }
  gettok();
  uint32_t access = 0;
  locsym *parent = nullptr;
  bool hadattrs = tokis(',');
  if (!typedefattrs(&access, &parent)) {
    typedefpush(nullptr);
    return;
  }
  if (hadattrs && !(tokis(':') && nextis(':'))) {
    errmsg(616, "");
    typedefpush(nullptr);
    return;
  }
  if (optdcolon() == -2 || tokkind != TT_NAME) {
    if (tokkind != TT_NAME) errmsg(24, "");
    typedefpush(nullptr);
    return;
  }
  locsym *type = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT | LK_NOOUTER, SC_STRUCT90);
  if (!type) {
    notype();
    typedefpush(nullptr);
    return;
  }
  bool placeholder = type->sclass == SC_UNK || (type->sclass == SC_STRUCT90 && (type->workflags & WF_FWDTYPE));
  if (!placeholder) {
    markusesym(type, QB_BADUSE, tokpos);
    errmsg(22, "");
    typedefpush(type);
    return;
  }
  type->workflags &= (uint8_t)~WF_FWDTYPE;
  markuse(type, QB_SET, tokpos);
  type->sclass = SC_STRUCT90;
  if (access) setsymattr(type, access);
  typedefpush(type);
  if (parent) parentcomponent(type, parent);
  if (nextis('(') && !typeparamnames(type)) return;
  if (parent) typeparamsinherit(parent);
  expeos(1);
}

void shendtype()
{
  if (passno == 0 || !stmtorder(SECT_SPEC, SECT_SPEC)) {
    if (passno == 0 || typedefdepth > 0) typedefpop();
    return;
  }
  msgargs[0].setstr("TYPE");
  if (typedefdepth == 0) {
    errmsg(642, "s");
    return;
  }
  typedefent *top = typedeftop();
  if (top && top->type && top->type->sclass == SC_STRUCT) {
    errmsg(642, "s");
    return;
  }
  gettok();
  if (tokkind == TT_NAME) {
    locsym *named = loc_find((const char *)stmtbuf + tokpos, toklen, 0, SC_STRUCT90);
    if (!named || (top && top->type && named != top->type)) {
      errmsg(642, "s");
      return;
    }
    gettok();
  }
  expeos(0);
  typeparamsend(top);
  if (top && top->type && top->type->sclass == SC_STRUCT90) dispatchtype(top->type);
  typedefpop();
  // The type a FUNCTION prefix named may be the one just defined.
  if (typedefdepth == 0) ProcFwdPrefix(false);
}

// ------------------------------------------------------------------ VOLATILE

locsym *slashcommon()
{
  gettok();
  locsym *blk = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_COM) : nullptr;
  if (!blk) {
    errmsg(24, "");
    return nullptr;
  }
  if (blk->sclass == SC_UNK) blk->sclass = SC_COM;
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return nullptr;
  }
  return blk;
}

// A "/name/" COMMON block of the list; false to stop.
static bool volatilecommon()
{
  locsym *blk = slashcommon();
  if (blk) blk->attrs |= SA_VOLATILE;
  return blk != nullptr;
}

void shvolatile()
{
  if (passno == 0 || !stmtorder(SECT_SPEC, SECT_SPEC)) return;
  if (dcolonnext() && expdcolon(1) != 0) return;
  for (;;) {
    gettok();
    if (tokis('/')) {
      if (!volatilecommon()) return;
    } else if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    } else {
      locsym *sym;
      if (entdecl(&sym, 0) == -2) return;
      if (!chkvolatile(sym->attrs, sym)) sym->attrs |= SA_VOLATILE;
    }
    do gettok();
    while (!tokiseos() && !tokis(','));
    if (tokiseos()) return;
  }
}
