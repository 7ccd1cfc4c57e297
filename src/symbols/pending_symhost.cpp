// Stand-in until the local symbol table lands.
#include "symbols.h"

const locsym *symhost(const locsym *sym) { (void)sym; return nullptr; }
