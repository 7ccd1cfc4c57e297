// Library files: the global records of analysed routines saved for later runs and read back.
#include "global.h"

void loadlbt() {}
