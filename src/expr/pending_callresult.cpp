// The call result until the argument lists land: nothing folded.
#include "expr.h"

callres callresult;
