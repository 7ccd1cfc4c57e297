// Stand-in until the dialect directives lands.
#include "reader.h"

void dollardir(const char *line) { (void)line; }
