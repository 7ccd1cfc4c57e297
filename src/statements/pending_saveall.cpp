// SAVE without a list until the specification statements keep it: never seen.
#include "statements.h"

bool saveall;
