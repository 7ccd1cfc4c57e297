// Stand-in until the OS/32 directive handlers land.
#include "statements.h"

void dirgoes(const char *text) { (void)text; }
