// Stand-in until the per-file driver lands.
#include "driver.h"

char workdir[CWDSIZE];
char srcdir[CWDSIZE];
