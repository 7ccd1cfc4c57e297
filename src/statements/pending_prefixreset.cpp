// Procedure prefixes until they land: the flags of the heading being read.
#include "statements.h"

uint32_t prefixflags;

void prefixreset() { prefixflags = 0; }
