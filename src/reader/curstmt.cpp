// The current statement: its keyword row and kind, and the construct name given before it (the
// small routines that set and ask them stand inline in reader.h).
#include "reader.h"

const stmtkey *curstmt;
int curkind;
char *ctname;
