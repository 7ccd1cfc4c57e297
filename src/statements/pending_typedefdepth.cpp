// Open type definitions until the type declaration handlers land.
#include "statements.h"

int typedefdepth;
