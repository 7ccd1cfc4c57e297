// Stand-in until the source-file table lands.
#include "base.h"

const char *getfname(int i) { (void)i; return ""; }
