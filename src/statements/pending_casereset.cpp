// SELECT CASE until it lands: the open constructs.
#include "statements.h"

int casedepth;

void casereset() { casedepth = 0; }
