// Argument-usage propagation until the sorted global list lands: nothing to propagate.
#include "global.h"

void propargs() {}
