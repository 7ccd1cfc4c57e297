// Expressions, intrinsics and calls: the expression analyser, constant arithmetic and folding,
// the intrinsic database, actual argument lists and their checks, generics and defined operators.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Expression analyser (expr.cpp)
// ======================================================================================

extern int expstackmax; // most expression-stack entries in use at once
