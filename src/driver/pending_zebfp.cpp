// The data-export file until option processing opens it.
#include "driver.h"

FILE *zebfp;
