// Stand-in until the local symbol table lands: the owning unit of a contained procedure.
#include "symbols.h"

const locsym *symhost(const locsym *sym) { return sym && sym->owner && sym->owner != sym ? sym->owner : nullptr; }
