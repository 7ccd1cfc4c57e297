// Stand-in until the source-file table keeps its count.
#include "base.h"

int nfilnam;
