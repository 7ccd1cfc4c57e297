// Result-type copy until defined operators land: a plain copy.
#include "expr.h"

void optypecopy(const typedesc *src, typedesc *out) { *out = *src; }
