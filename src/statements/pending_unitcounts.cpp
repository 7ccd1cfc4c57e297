/*
 * Defines five separate global integers, all zero before any code runs.
 */
#include "statements.h"
int nfuncs, nsubrs, nprogs, nblkdata, nmodules;
