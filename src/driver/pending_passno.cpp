// Pass state until the per-file driver lands.
#include "driver.h"

int passno = 1;
int depscan;
uint32_t mainpgmctr;
