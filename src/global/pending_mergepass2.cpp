// Reporting-pass merge until it lands: nothing is merged.
#include "global.h"

void mergepass2() {}
