// PROCEDURE declaration statements: PROCEDURE [(interface)] [[, attributes] ::] names [=> init].
// Each name is declared a procedure of its interface's class and type; the attributes and the
// initial targets are passed over.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }
static bool dcolon() { return tokis(':') && nextis(':'); }

// The interface name or type in parentheses after PROCEDURE, the "(" read: its symbol, or none.
static const locsym *procintf()
{
  gettok();
  const locsym *iface = nullptr;
  if (tokkind == TT_NAME) {
    locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, 0, 0);
    if (sym) markuse(sym, QB_REF, tokpos);
    iface = sym;
    if (!nextis(')')) skipparen();
    else gettok();
  } else if (!tokis(')')) {
    skipparen();
  }
  gettok();
  return iface;
}

// Passes over the rest of an item up to a "," outside parentheses or the end of the statement.
static void skipitem()
{
  int depth = 0;
  while (!tokiseos()) {
    if (tokis('(')) depth++;
    else if (tokis(')')) depth--;
    else if (tokis(',') && depth <= 0) return;
    gettok();
  }
}

static void declproc(locsym *sym, const locsym *iface, int pos)
{
  markuse(sym, QB_DECL, pos);
  if (sym->usage & QB_DUM) sym->qual = SQ_DUMRTN;
  else if (sym->qual == SQ_UNK) sym->qual = SQ_EXTERNAL;
  if (sym->sclass != SC_UNK && sym->sclass != SC_VAR) return;
  int cls = iface ? (int)iface->sclass : (int)SC_UNK;
  if (cls == SC_FUNC) {
    sym->sclass = SC_FUNC;
    sym->type = iface->type;
  } else {
    sym->sclass = cls == SC_SUB ? (uint8_t)SC_SUB : (uint8_t)SC_EXT;
  }
}

void shprocedure()
{
  // In a type's binding part PROCEDURE gives bindings, which have a handler of their own; the
  // specifics of a generic block named by PROCEDURE are not read.
  if (typedefdepth > 0) {
    shbinding();
    return;
  }
  if (intf_state == INTF_BLOCK || intf_state == INTF_MODPROC) return;
  if (!stmtorder(SECT_SPEC, SECT_SPEC)) return;
  gettok();
  const locsym *iface = tokis('(') ? procintf() : nullptr;
  if (tokis(',')) {
    while (!tokiseos() && !dcolon()) gettok();
    if (tokiseos()) {
      errmsg(616, "");
      return;
    }
  }
  if (dcolon()) {
    gettok();
    gettok();
  }
  for (;;) {
    locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
    if (!sym) {
      errmsg(24, "");
      return;
    }
    declproc(sym, iface, tokpos);
    gettok();
    skipitem();
    if (!tokis(',')) break;
    gettok();
  }
  expeos(0);
}
