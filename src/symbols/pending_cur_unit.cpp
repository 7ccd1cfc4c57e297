// Stand-in until program-unit begin and end keep the current unit.
#include "symbols.h"

locsym *cur_unit;
int cur_unit_kind;
