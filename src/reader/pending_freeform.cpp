// Form and statement lines until the line reader lands.
#include "reader.h"

int freeform;
int stmtcurline;
