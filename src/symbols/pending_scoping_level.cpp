// Scoping levels until the local symbol table lands.
#include "symbols.h"

void increase_scoping_level() {}
void decrease_scoping_level() {}
