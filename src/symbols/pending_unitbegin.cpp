// Unit begin until the unit code lands: the per-unit state the statement loop and the handlers
// read is reset, and the current unit is taken from the scoping level.
#include "symbols.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

void unitbegin()
{
  unitintsize = fileintsize;
  unitlogsize = filelogsize;
  for (int kw = 1; kw < NTYPEKW; kw++) {
    typedesc t;
    default_types[kw] = settypekw(&t, kw, SIZE_DEFAULT, -1) ? (uint8_t)t.code : (uint8_t)0;
  }
  stmtorderinit();
  decisions = 1;
  if (scopelevel < 0) scopelevel = 0;
  if (scopelevel > MAXSCOPE) scopelevel = MAXSCOPE;
  if (scopelevel > 0) {
    cur_unit = scopes[scopelevel].unit;
    host_unit = scopelevel > 1 ? scopes[scopelevel - 1].unit : nullptr;
  } else {
    cur_unit = top_unit = host_unit = nullptr;
    resetform();
    for (locsym *&u : unitsyms) u = nullptr;
    clearlevels();
  }
  cur_unit_kind = 0;
  dumusehead = dumusetail = nullptr;
  calleehead = calleetail = nullptr;
  defer_marks = false;
  deferhead = defertail = nullptr;
  intfreset();
  unitquiet = false;
  local_checks_on = reportpass != 0;
  nestdepth = 0;
  nesttab[0] = nestent{};
  nesttab[0].kind = NEST_UNIT;
  nesttab[0].serial = 1;
  curblkser = 1;
  blkserctr = 0;
  typedefdepth = 0;
}
