// Stand-in until source line reading lands.
#include "reader.h"

uint32_t stmtlnum[MAXSTMTLINES];
