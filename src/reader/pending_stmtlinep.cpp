// Stand-in until the source reader lands.
#include "reader.h"

const char *stmtlinep(int i) { (void)i; return nullptr; }
