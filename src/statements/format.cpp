// The FORMAT statement: its place in the unit and the variable format expressions between "<"
// and ">" inside the format text; constants of the text are passed over whole.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

void shformat()
{
  if (intf_state != INTF_NONE) {
    errmsg(692, "");
    return;
  }
  if (cur_unit_kind == SC_MODULE) {
    errmsg(699, "");
    return;
  }
  if (!stmtorderkind(curkind) || passno == 0) return;
  int p = stmtpos, start, len, type;
  while (p < stmtlen) {
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER || len != 1 || stmtbuf[start] != '<') continue;
    stmtpos = p;
    if (!expr(EX_VALUE | EXO_STOPGT)) return;
    gettok();
    if (tokkind != TT_OTHER || tokchar != '>' || tokiseos()) {
      errmsg(75, "");
      return;
    }
    p = stmtpos;
  }
}
