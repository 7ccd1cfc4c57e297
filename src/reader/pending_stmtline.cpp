// Stand-in until the source reader lands.
#include "reader.h"

int stmtline;
