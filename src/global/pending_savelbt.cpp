// Library saving until the library code lands: nothing is written.
#include "global.h"

void savelbt() {}
