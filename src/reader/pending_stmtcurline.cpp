// Stand-in until source line reading keeps the statement's first line.
#include "reader.h"

int stmtcurline;
