// Input libraries until the library code lands: none are merged.
#include "global.h"

void mergelbt() {}
