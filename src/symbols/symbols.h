// Symbol tables and local analysis: data types, scoping levels and local symbols, usage marking,
// unit begin and end, end-of-unit diagnostics, deferred checks, the module table, path analysis.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Program-unit begin and end, storage sizes and implicit typing (unit.cpp)
// ======================================================================================

extern qlist *localpool;  // "local": one program unit
extern qlist *modulepool; // "module": the module table of one pass
extern qlist *recordpool; // "record": record-name strings
extern bool untyped_seen; // message 872 stood in for a missing type declaration
extern int ndumuse;       // running number of dummy-argument use records

// ======================================================================================
// Scoping levels and the local symbol table (scopes.cpp)
// ======================================================================================

void rectbl_init();
