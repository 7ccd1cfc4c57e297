// Program-unit begin and end: the unit's pools, implicit typing and storage sizes.
#include "symbols.h"

qlist *localpool;
qlist *modulepool;
qlist *recordpool;
bool untyped_seen;
int ndumuse;
