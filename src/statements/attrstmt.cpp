// Attribute statements and the IMPORT list.
#include "statements.h"

void implistdump() {}
