// Construct stack state until the construct handlers land.
#include "statements.h"

nestent nesttab[NESTCOD];
int nestdepth;
int nestmax;
uint32_t blkserctr;
uint32_t curblkser = 1;
