// Constant flag of a constructor until the constructor analysis lands: not constant.
#include "statements.h"

int acconst;
