// Unit sizes until the unit begin and end code lands.
#include "symbols.h"

void unitsizes() {}
