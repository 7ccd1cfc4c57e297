/*
 * Defines one global integer, zero at startup through static storage.
 */
#include "statements.h"
int enamemax;
