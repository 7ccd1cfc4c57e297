// Current-unit state until the unit begin and end code lands.
#include "symbols.h"

locsym *cur_unit;
int cur_unit_kind;
locsym *unitsyms[MAXUNITDEPTH];
locsym *top_unit;
bool local_checks_on;
