// Stand-in until the local symbol table lands.
#include "symbols.h"

const char *symname(const locsym *sym) { (void)sym; return ""; }
