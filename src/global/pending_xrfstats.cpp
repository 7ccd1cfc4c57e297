/*
 * Defines the one statistics object shared through its global name.
 */
#include "global.h"
xrefstats xrfstats;
