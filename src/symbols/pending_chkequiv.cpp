// Deferred EQUIVALENCE checks until they land.
#include "symbols.h"

void chkequiv() {}
