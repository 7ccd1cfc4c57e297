// Deferred DATA checks until they land.
#include "symbols.h"

void chkdata() {}
