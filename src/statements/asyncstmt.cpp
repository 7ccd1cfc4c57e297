// The ASYNCHRONOUS statement: entity declarators and COMMON block names between slashes, each
// item passed over up to its comma.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

static bool tokis(uint8_t c) { return tokkind == TT_OTHER && tokchar == c && !tokiseos(); }

// Passes over the rest of an item: the token after it (a top-level comma or the end) is current.
static void skipitem()
{
  int depth = 0;
  for (;;) {
    gettok();
    if (tokiseos()) return;
    if (tokis('(')) depth++;
    else if (tokis(')')) depth--;
    else if (tokis(',') && depth <= 0) return;
  }
}

static bool comblockitem()
{
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return false;
  }
  locsym *blk = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, SC_COM);
  if (!blk) {
    errmsg(24, "");
    return false;
  }
  if (blk->sclass == SC_UNK) blk->sclass = SC_COM;
  gettok();
  if (!tokis('/')) {
    errmsg(5, "");
    return false;
  }
  return true;
}

void shasynchronous()
{
  if (!stmtorderkind(curkind) || passno == 0) return;
  gettok();
  if (tokis(':') && stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
    gettok();
    gettok();
  }
  for (;;) {
    if (tokis('/')) {
      if (!comblockitem()) return;
    } else {
      locsym *sym;
      if (entdecl(&sym, 0) == -2) return;
    }
    skipitem();
    if (!tokis(',')) return;
    gettok();
  }
}
