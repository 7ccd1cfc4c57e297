// Path-analysis pools until the path analysis lands: none to empty.
#include "symbols.h"

void flow_pools_flush() {}
