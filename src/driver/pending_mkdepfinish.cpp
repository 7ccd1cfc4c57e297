// Module-dependency ordering until it lands: the files keep their table order.
#include "driver.h"

void mkdepfinish() {}
