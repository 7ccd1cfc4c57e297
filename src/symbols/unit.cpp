// Program-unit begin and end: the unit's pools, implicit typing and storage sizes.
#include "symbols.h"

qlist *localpool;
qlist *modulepool;
qlist *recordpool;
bool untyped_seen;
int ndumuse;

// Stand-in until the function-result table lands: the list saved in the unit's extension record.
argnode *hiddenargs(const locsym *unit)
{
  return unit && unit->ext ? unit->ext->unit.savedargs : nullptr;
}
