// Stand-in until program-unit begin and end lands.
#include "symbols.h"

int unit_depth;
