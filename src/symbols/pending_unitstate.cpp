// Current-unit state until the unit begin and end code lands.
#include "symbols.h"

locsym *unitsyms[MAXUNITDEPTH];
locsym *top_unit;
bool local_checks_on;
