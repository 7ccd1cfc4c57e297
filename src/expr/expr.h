// Expressions, intrinsics and calls: the expression analyser, constant arithmetic and folding,
// the intrinsic database, actual argument lists and their checks, generics and defined operators.
#pragma once

#include "../base/base.h"
