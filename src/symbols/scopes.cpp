// Scoping levels and the hashed local symbol table, with the record-name string table.
#include "symbols.h"

void rectbl_init() {}
