// Collection-pass merge until the global store merge lands: nothing is merged.
#include "global.h"

void merge1() {}
