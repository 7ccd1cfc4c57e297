// Unit end until the symbol table is finalised: nothing to finalise.
#include "symbols.h"

void unitend() {}
