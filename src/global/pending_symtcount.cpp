/*
 * Answers size queries from the global store's count and capacity.
 */
#include "global.h"
int symtcount() { return glocount; }
int symtmemlim() { return (int)glocapacity; }
void symtstathook() {}
