// Stand-in until the per-file driver lands.
#include "driver.h"

int passno = 1;
