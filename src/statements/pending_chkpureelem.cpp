// PURE and ELEMENTAL rules until the prefixes land: nothing is checked.
#include "statements.h"

void chkpureelem(locsym *proc) { (void)proc; }
