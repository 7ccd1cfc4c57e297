// Stand-in until option processing lands.
#include "driver.h"

bool liston;
