// Stand-in until the local symbol table lands.
#include "symbols.h"

uint32_t symattrs(const locsym *sym) { (void)sym; return 0; }
