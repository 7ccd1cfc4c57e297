// Dependency records until module-dependency ordering lands: nothing is recorded.
#include "driver.h"

void mkdepdef(const char *name) { (void)name; }
