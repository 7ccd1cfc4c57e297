// COMMON, DATA, DIMENSION and EQUIVALENCE statements and their scratch records.
#include "statements.h"

int datafpno;
int eqvfpno;
int ndatarecs;
int neqvrecs;

void complistdump() {}
