// End-of-unit usage diagnostics until they land: nothing to report.
#include "symbols.h"

void unitusagechk() {}
