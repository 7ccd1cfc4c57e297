// Source reader and statement recognition: the preprocessor hand-off, source lines and statement
// assembly, INCLUDE and directives, the tokenizer, the keyword classifier and the statement loop.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Source reader and statement assembly (precharb.cpp)
// ======================================================================================

// The file and line being read, for the location of fatal messages; false when none.
bool srcposition(const char **path, int *line);

// ======================================================================================
// Statement loop (parseunit.cpp)
// ======================================================================================

extern int blockunpaired; // BLOCK statements not yet closed by END BLOCK
extern int nmainprogs;    // main programs met so far
