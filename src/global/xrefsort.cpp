// Cross-reference records: the raw records written during analysis, sorted into the final file.
#include "global.h"

void sortxref() {}
