/*
 * Storage for one global flag, false at program start.
 */
#include "driver.h"
bool xrflinenos;
