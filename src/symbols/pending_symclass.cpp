// Stand-in until the local symbol table lands: the class field of the record.
#include "symbols.h"

int symclass(const locsym *sym) { return sym ? sym->sclass : 0; }
