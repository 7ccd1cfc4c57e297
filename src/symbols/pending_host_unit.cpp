// Stand-in until program-unit begin and end lands.
#include "symbols.h"

locsym *host_unit;
