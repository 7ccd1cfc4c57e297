// Pool-consistency walk of the symbol table until the table lands: nothing to walk.
#include "symbols.h"

void checkmem(const char *label) { (void)label; }
