// The call tree report.
#include "global.h"

void calltree() {}
