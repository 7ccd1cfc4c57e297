// Input databases until the database code lands: none are merged.
#include "global.h"

void qdbinputs(int mode) { (void)mode; }
