// Stand-in until INTERFACE blocks land.
#include "statements.h"

const char *curintfname() { return nullptr; }
