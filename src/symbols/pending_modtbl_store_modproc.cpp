// Module table until it lands: nothing is kept.
#include "symbols.h"

void modtbl_store_modproc(locsym *unit) { (void)unit; }
