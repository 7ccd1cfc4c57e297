// The ASYNCHRONOUS statement: entity declarators and COMMON block names between slashes, each
// item passed over up to its comma.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"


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
      if (!slashcommon()) return;
    } else {
      locsym *sym;
      if (entdecl(&sym, 0) == -2) return;
    }
    skipitem();
    if (!tokis(',')) return;
    gettok();
  }
}
