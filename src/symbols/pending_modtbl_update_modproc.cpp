// Module table until it lands: no module-table twin to update.
#include "symbols.h"

void modtbl_update_modproc(locsym *unit) { (void)unit; }
