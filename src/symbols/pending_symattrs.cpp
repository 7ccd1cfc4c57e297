// Stand-in until the local symbol table lands: the attribute field of the record.
#include "symbols.h"

uint32_t symattrs(const locsym *sym) { return sym ? sym->attrs : 0; }
