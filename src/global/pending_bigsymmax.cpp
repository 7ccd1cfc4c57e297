/*
 * Defines three global numbers that start at zero.
 */
#include "global.h"
int bigsymmax;
int hugesymmax;
long memestimate;
