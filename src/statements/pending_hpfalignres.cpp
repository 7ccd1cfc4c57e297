// ALIGN chain resolution until the HPF mapping handlers land.
#include "statements.h"

void hpfalignres() {}
