// Test helper: a fixture global store. While it holds records, readsymhdr and readsymb (wrapped
// at link time) answer from it; an empty store passes every call on to the real routines.
#pragma once

#include "global/global.h"
#include "symbols/symbols.h"

#include <vector>

void gloclear();
// Global record n: a name, a class, a type, a size in bytes and, for a STRUCTURE or TYPE, the
// numbers of its components.
void gloadd(uint32_t n, const char *name, int sclass, typedesc type, int32_t size,
            const std::vector<uint32_t> &entries = {});
