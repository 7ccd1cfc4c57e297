// USE until it lands: whether the unit uses a module.
#include "statements.h"

int usesmodule;

void usereset() { usesmodule = 0; }
