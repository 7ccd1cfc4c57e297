// The per-file driver: every source file read unit by unit in up to three passes.
#include "driver.h"

int curfile;

void drivefiles() {}
