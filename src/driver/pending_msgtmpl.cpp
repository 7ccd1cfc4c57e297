// Stand-in until option processing lands.
#include "driver.h"

char msgtmpl[33];
