/*
 * Defines the highest symbol count loc_new_symbol has seen on one scoping level, initially zero.
 */
#include "symbols.h"
int unktblmax;
