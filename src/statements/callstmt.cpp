// CALL, ASSIGN and CONTINUE: the called name taken as a subroutine (or refused) with its
// arguments analysed, a label assigned to an integer variable, and the empty statement.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// A plain local variable never used that a CALL may still turn into a subroutine: silently when it
// was only named in a module's accessibility statement or imported into a main program.
static int callablevar(const locsym *sym)
{
  if (sym->dims || (sym->usage & (QB_SET | QB_REF))) return 0;
  if (sym->flags & (CP_COMBLK | CP_EQVGRP | CP_PTRBASED | CP_POINTER)) return 0;
  const locsym *owner = sym->owner;
  if (scopelevel > 1 && owner && owner->sclass == SC_MODULE && sym->usage == QB_DECL &&
      (sym->attrs == SA_PUBLIC || sym->attrs == SA_PRIVATE))
    return 1;
  if (owner && owner->sclass == SC_PROG && sym->attrs == SA_USEASSOC) return 1;
  condmsg(9022, "");
  return 1;
}

// Whether the name may be called: 1 yes (a diagnostic may have been given), 0 no.
static int callable(const locsym *sym)
{
  switch (sym->sclass) {
  case SC_UNK: case SC_EXT: case SC_SUB: case SC_INTERFACE: return 1;
  case SC_FUNC:
    if (sym->usage & QB_SET) return 0;
    condmsg(9023, "");
    return 1;
  case SC_VAR: return callablevar(sym);
  default: return 0;
  }
}

// The name at the next token, found or created; none after message 24.
static locsym *nextname()
{
  gettok();
  locsym *sym = tokkind == TT_NAME ? loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0) : nullptr;
  if (!sym) errmsg(24, "");
  return sym;
}

// A host's entity that cannot be called is hidden by an internal procedure of the same name,
// which may be defined further on: the call then names a symbol of the calling unit's own.
static locsym *internalshadow(const locsym *host)
{
  if (host->owner == loc_current_unit() || scopelevel < 2 || scopelevel > MAXSCOPE) return nullptr;
  if (globalchk ? !ownprocnamed(host->name) : !shadowwaits()) return nullptr;
  int len = (int)strlen(host->name), hash = loc_levelhash(host->name, len);
  locsym *pos, *pred;
  locsym *own = loc_chain_search(host->name, len, 0, 0, hash, scopelevel, &pos, &pred);
  if (!own) own = loc_new_symbol(host->name, len, LK_NOLENCHK, 0, hash, pos, pred);
  if (!globalchk) defershadow(own);
  return own;
}

void shcall()
{
  if (!stmtorderkind(curkind)) return;
  if (boundcall()) return;
  locsym *sym = nextname();
  if (!sym) return;
  int pos = tokpos;
  int ok = callable(sym);
  if (!ok) {
    if (locsym *own = internalshadow(sym)) {
      sym = own;
      ok = callable(sym);
    }
  }
  if (!ok) {
    errmsg(22, "");
    markusesym(sym, QB_BADUSE, pos);
    return;
  }
  sym->sclass = SC_SUB;
  markusesym(sym, QB_CALLED, pos);
  locsym *subst;
  if (arglist(sym, 0, &subst)) expeos(1);
}

void shassign()
{
  if (!stmtorderkind(curkind)) return;
  if (langlevel != 1) errmsg(605, "");
  gettok();
  if (tokkind != TT_INT) {
    errmsg(26, "");
    return;
  }
  if (local_checks_on) uselabel(getlabel(), LBL_ASSIGN);
  if (stmtpos + 2 > stmtlen || memcmp(stmtbuf + stmtpos, "TO", 2) != 0) {
    msgloc(stmtpos);
    errmsg(64, "");
  } else {
    stmtpos += 2;
  }
  locsym *var = nextname();
  if (!var) return;
  int pos = tokpos;
  if (var->sclass == SC_UNK) var->sclass = SC_VAR;
  if (var->type.code == DT_UNK) implicittype(var, pos);
  int code = var->type.code;
  if (!(code > 0 && code < NDTINFO && (dtinfo[code].mask & 2))) errmsg(187, "");
  markuse(var, QB_SETLAB, pos);
  expeos(1);
}

void shcontinue()
{
  if (!stmtorderkind(curkind)) return;
  expeos(1);
}
