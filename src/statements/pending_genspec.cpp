// Stand-in until INTERFACE blocks land: a plain generic name is looked up; OPERATOR(...) and
// ASSIGNMENT(=) are skipped and give no symbol.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

locsym *genspec(int *opcode, const intfdesc *match)
{
  (void)match;
  *opcode = 0;
  if (tokkind != TT_NAME) return nullptr;
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == '(') {
    gettok();
    skipparen();
    return nullptr;
  }
  return loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
}
