// Stand-in until the options summary lands.
#include "driver.h"

void prnopts(optslot *opts) { (void)opts; }
