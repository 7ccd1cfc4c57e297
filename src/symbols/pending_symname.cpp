// Stand-in until the local symbol table lands: the name field of the record.
#include "symbols.h"

const char *symname(const locsym *sym) { return sym && sym->name ? sym->name : ""; }
