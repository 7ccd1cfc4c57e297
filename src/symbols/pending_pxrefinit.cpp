// Cross-reference usage state of a unit until usage marking lands: nothing to reset.
#include "symbols.h"

void pxrefinit() {}
