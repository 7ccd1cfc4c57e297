// Stand-in until option processing builds the preprocessor command.
#include "driver.h"

char *cppcmd;
