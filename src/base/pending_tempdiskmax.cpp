/*
 * Holds tempdiskmax, a 64-bit global that starts at zero.
 */
#include "base.h"
int64_t tempdiskmax;
