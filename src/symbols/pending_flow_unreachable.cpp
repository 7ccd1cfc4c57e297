// Reachability until the path analysis lands: everything is reachable.
#include "symbols.h"

int flow_unreachable() { return 0; }
