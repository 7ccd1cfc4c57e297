// Generic interfaces until their lookup lands: a node without kind or generic symbol is empty.
#include "expr.h"

bool intfempty(const genintf *gen) { return !gen || gen->kind == GI_PLAIN || !gen->gensym; }
