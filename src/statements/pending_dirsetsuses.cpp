// Stand-in until the OS/32 directive handlers land.
#include "statements.h"

void dirsetsuses(const char *text, int mode) { (void)text, (void)mode; }
