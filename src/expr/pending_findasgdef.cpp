// Defined assignment until its lookup lands: none applies.
#include "expr.h"

oprec *findasgdef() { return nullptr; }
