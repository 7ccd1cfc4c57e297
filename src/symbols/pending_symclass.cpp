// Stand-in until the local symbol table lands.
#include "symbols.h"

int symclass(const locsym *sym) { (void)sym; return 0; }
