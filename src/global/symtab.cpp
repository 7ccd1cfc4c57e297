// Symbol-table listings, free and tabular, with their cross-references.
#include "global.h"

void prsymtab() {}
