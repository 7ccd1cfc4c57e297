/*
 * Holds the one definition of expstackmax, zero-initialised as a global.
 */
#include "expr.h"
int expstackmax;
