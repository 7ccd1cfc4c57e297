// Stand-in until the expression analyser lands: no designator has been analysed.
#include "expr.h"

expresult expres;
