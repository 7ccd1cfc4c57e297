// The record extensions STRUCTURE, END STRUCTURE and RECORD, the SEQUENCE statement of derived
// types and the Cray POINTER statement. STRUCTURE definitions share the definition stack with
// derived types and keep its depth balanced across errors.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstdio>

static const char NONAME[] = "*NoName*";


static void badname(locsym *sym, int number)
{
  markusesym(sym, QB_BADUSE, msgloccode);
  errmsg(number, "");
}

static void asrecord(locsym *sym, locsym *st)
{
  sym->sclass = SC_REC;
  sym->type = typedesc{};
  sym->type.code = DT_REC;
  PSetQStructsym(&sym->type, st);
}

// ======================================================================================
// STRUCTURE and END STRUCTURE
// ======================================================================================

// The "/name/" after STRUCTURE, the first "/" current; none after a message.
static locsym *structname()
{
  gettok();
  locsym *st = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_STRUCT) : nullptr;
  if (!st) {
    errmsg(24, "");
    return nullptr;
  }
  int pos = tokpos;
  if (st->sclass != SC_UNK) badname(st, 68);
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return nullptr;
  }
  markuse(st, QB_SET, pos);
  return st;
}

// The field names of a nested STRUCTURE, declared in the enclosing definition.
static void structfields(locsym *st)
{
  gettok();
  if (tokiseos()) {
    errmsg(151, "");
    return;
  }
  for (;;) {
    locsym *f = nullptr;
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    }
    if (!compdecl(&f, 0)) return;
    asrecord(f, st);
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(20, "");
      return;
    }
    gettok();
  }
}

// The structure of the statement, none after a message; the field names of a nested one.
static locsym *structure()
{
  gettok();
  bool named = tokis('/');
  locsym *st = nullptr;
  if (named) {
    st = structname();
    if (!st) return nullptr;
  } else {
    st = loc_lookup(NONAME, (int)sizeof NONAME - 1, LK_INSERT | LK_NOLENCHK, NS_COMPONENT);
    if (!st) return nullptr;
    stmtpos = tokpos;
  }
  st->sclass = SC_STRUCT;
  if (typedefdepth == 0) {
    gettok();
    if (!tokiseos()) errmsg(149, "");
  } else {
    structfields(st);
  }
  return st;
}

void shstructure()
{
  if (!stmtorderkind(curkind)) {
    typedefpush(nullptr);
    return;
  }
  if (typedefdepth == 0 && !(stmtpos < stmtlen && stmtbuf[stmtpos] == '/')) {
    errmsg(150, "");
    return;
  }
  typedefpush(structure());
}

void shendstructure()
{
  if (!stmtorderkind(curkind)) return;
  const typedefent *top = typedeftop();
  // A definition is closed only by the END of its own kind.
  if (typedefdepth == 0 || (top && top->type->sclass != SC_STRUCT)) {
    errmsg(148, "");
    return;
  }
  typedefpop();
}

// ======================================================================================
// RECORD
// ======================================================================================

// The RECORD structure named between slashes, the first "/" current; none ends the statement.
static locsym *recstruct()
{
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return nullptr;
  }
  locsym *st = loc_find((const char *)stmtbuf + tokpos, toklen, 0, SC_STRUCT);
  if (!st || st->sclass != SC_STRUCT) {
    if (st) markusesym(st, QB_BADUSE, tokpos);
    if (importbody) {
      if (reportpass && debugifi && !showglo) fprintf(stderr, "shrec skipping record at %s line %d\n", srcname ? srcname : "", stmtline);
      if (!showglo) return nullptr;
    }
    errmsg(38, "");
    return nullptr;
  }
  for (int level = 1; level <= typedefdepth; level++) {
    const typedefent *def = typedefat(level);
    if (def && def->type == st) {
      msgargs[0].setstr(symname(st));
      errmsg(539, "s");
      return nullptr;
    }
  }
  markuse(st, QB_REF, tokpos);
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return nullptr;
  }
  return st;
}

// An item that has a type already: messages 14 and 244.
static void retyped(locsym *sym, locsym *st)
{
  if (relaxedline()) return;
  msgargs[0].settype(&sym->type);
  bool same = sym->type.code == DT_REC && IsQStructsym(&sym->type) && PGetQStructsym(&sym->type) == st;
  if (same) {
    msgargs[1].setstr(symname(sym));
    errmsg(14, "qs");
    return;
  }
  typedesc rt{};
  rt.code = DT_REC;
  PSetQStructsym(&rt, st);
  msgargs[1].settype(&rt);
  msgargs[2].setstr(symname(sym));
  errmsg(244, "qqs");
}

// One item; false ends the statement.
static bool recitem(locsym *st)
{
  int pos = tokpos;
  locsym *sym = nullptr;
  if (typedefdepth > 0) {
    if (!compdecl(&sym, 0)) return false;
    if (st->usage & QB_INIT)
      for (int level = 1; level <= typedefdepth; level++)
        if (typedefent *def = typedefat(level)) markuse(def->type, QB_INIT, pos);
    asrecord(sym, st);
    recsize(sym);
    return true;
  }
  int rc = entdecl(&sym, 0);
  if (rc == -2) return false;
  if (rc == -1) return true;
  if (sym->flags & CP_POINTER) {
    errmsg(238, "");
    return true;
  }
  if (sym->type.code != DT_UNK && !(sym->flags & CP_TYPIMP)) retyped(sym, st);
  asrecord(sym, st);
  if (st->usage & QB_INIT) markuse(sym, QB_INIT, pos);
  return true;
}

void shrec()
{
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return;
  }
  slashgroups(recstruct, recitem);
}

// ======================================================================================
// SEQUENCE
// ======================================================================================

void shsequence()
{
  const typedefent *top = typedeftop();
  if (!top || top->type->sclass != SC_STRUCT90) {
    errmsg(730, "");
    return;
  }
  if (top->type->attrs & SA_SEQUENCE) {
    errmsg(729, "");
    return;
  }
  top->type->attrs |= SA_SEQUENCE;
  expeos(1);
}

// ======================================================================================
// Cray POINTER
// ======================================================================================

// The pointer of a group, its name next; none when it is refused (its pointees stay unlinked).
static locsym *craypointer(bool *stop)
{
  gettok();
  int pos = tokpos;
  locsym *p = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!p) {
    errmsg(24, "");
    *stop = true;
    return nullptr;
  }
  if (p->sclass == SC_UNK) p->sclass = p->type.code == DT_REC90 ? SC_REC90 : p->type.code == DT_REC ? SC_REC : SC_VAR;
  if (p->sclass != SC_VAR) badname(p, 22);
  else if (p->dims) badname(p, 234);
  else if (p->flags & CP_PTRBASED) badname(p, 235);
  else {
    int code = (dialect & 0x80) ? DT_I8 : DT_I4;
    bool typed = p->type.code != DT_UNK && !(p->flags & CP_TYPIMP);
    // An INTEGER of either pointer size is kept as declared.
    bool intptr = p->type.code == DT_I4 || p->type.code == DT_I8 || (p->type.code == DT_INT && (unitintsize == 4 || unitintsize == 8));
    if (typed && !intptr) {
      msgargs[0].settype(&p->type);
      msgargs[1].setint(code);
      errmsg(233, "qt");
    }
    if (!typed || !intptr) {
      p->type = typedesc{};
      p->type.code = (int8_t)code;
      p->flags &= (uint8_t)~CP_TYPIMP;
    }
    p->flags |= CP_POINTER;
    markuse(p, QB_DECL, pos);
    return p;
  }
  return nullptr;
}

// The first test a pointee fails, 0 when it may be based on a pointer.
static int pointeerefusal(const locsym *s)
{
  if (s->sclass != SC_VAR && s->sclass != SC_REC) return 266;
  if (s->flags & CP_COMBLK) return 263;
  if (s->flags & CP_POINTER) return 235;
  if (s->flags & CP_PTRBASED) return 236;
  if (s->usage & QB_DUM) return 264;
  return 0;
}

// One pointee, its name next; false ends the statement.
static bool pointee(locsym *ptr)
{
  gettok();
  int pos = tokpos;
  locsym *s = nullptr;
  int rc = entdecl(&s, 0);
  if (rc == -2) return false;
  gettok();
  if (rc == -1) return true;
  int refusal = pointeerefusal(s);
  msgloc(pos);
  if (refusal == 236) {
    msgargs[0].setsym(s);
    msgargs[1].setsym(s->link);
    errmsg(236, "yy");
  } else if (refusal) {
    errmsg(refusal, "");
  }
  msgloc(tokpos);
  if (refusal) return true;
  if (s->type.code == DT_CHAR) {
    msgloc(pos);
    condmsg(9102, "");
    msgloc(tokpos);
  }
  if (!ptr) return true;
  s->flags |= CP_PTRBASED;
  s->link = ptr;
  markuse(s, QB_DECL, pos);
  return true;
}

// The slash form "/pointer/ pointee, ...", the first "/" current; it ends the statement.
static void slashgroup()
{
  bool stop = false;
  locsym *ptr = craypointer(&stop);
  if (stop) return;
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return;
  }
  do {
    if (!pointee(ptr)) return;
  } while (tokis(','));
  if (!tokiseos()) errmsg(6, "");
}

// The parenthesised form "(pointer, pointee)", the "(" current; false ends the statement.
static bool pairgroup()
{
  bool stop = false;
  locsym *ptr = craypointer(&stop);
  if (stop) return false;
  gettok();
  if (!tokis(',')) {
    errmsg(36, "");
    return false;
  }
  if (!pointee(ptr)) return false;
  if (!tokis(')')) {
    errmsg(7, "");
    return false;
  }
  return true;
}

void shcraypointer()
{
  if (!stmtorderkind(curkind)) return;
  for (;;) {
    gettok();
    if (tokis('/')) {
      slashgroup();
      return;
    }
    if (!tokis('(')) {
      errmsg(17, "");
      return;
    }
    if (!pairgroup()) return;
    gettok();
    if (tokiseos()) return;
    if (!tokis(',')) {
      errmsg(6, "");
      return;
    }
  }
}
