// Stand-in until storage sizes land: sizes stay as the declarations left them.
#include "symbols.h"

void structsize(locsym *def) { (void)def; }
