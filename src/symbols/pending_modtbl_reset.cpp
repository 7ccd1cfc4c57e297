// Module table until it lands: nothing is kept.
#include "symbols.h"

void modtbl_reset() {}
