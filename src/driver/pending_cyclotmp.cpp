/*
 * Storage for a path, empty at start, and a length.
 */
#include "driver.h"
char cyclotmp[CYCLOPATH];
int cyclomaxlen;
