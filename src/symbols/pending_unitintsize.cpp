// Stand-in until unit begin lands.
#include "symbols.h"

int unitintsize = 4;
int unitlogsize = 4;
