// Symbol tables and local analysis: data types, scoping levels and local symbols, usage marking,
// unit begin and end, end-of-unit diagnostics, deferred checks, the module table, path analysis.
#pragma once

#include "../base/base.h"

struct locsym;

// ======================================================================================
// Data types and type descriptors (types.cpp)
// ======================================================================================

const char *gettypname(const typedesc *t, int flags); // static text, valid until the next call
const char *typshortname(int code);                   // short name of a type code, null outside

// ======================================================================================
// Program-unit begin and end, storage sizes and implicit typing (unit.cpp)
// ======================================================================================

extern qlist *localpool;  // "local": one program unit
extern qlist *modulepool; // "module": the module table of one pass
extern qlist *recordpool; // "record": record-name strings
extern bool untyped_seen; // message 872 stood in for a missing type declaration
extern int ndumuse;       // running number of dummy-argument use records
extern int unit_depth;        // unit nesting depth: 1 outermost, 2 and more contained
extern locsym *host_unit;     // the unit that contains the current one
extern locsym *cur_unit;      // the current unit's symbol, null outside a unit
extern int cur_unit_kind;     // its class: 5 FUNCTION, 6 SUBROUTINE, 7 PROGRAM, 8 BLOCK DATA, 12 MODULE

// ======================================================================================
// Scoping levels and the local symbol table (scopes.cpp)
// ======================================================================================

void rectbl_init();
const char *symname(const locsym *sym);  // the symbol's name, upper case
int symclass(const locsym *sym);         // its storage class
uint32_t symattrs(const locsym *sym);    // its attribute bits
const locsym *symhost(const locsym *sym);// the host unit of a contained procedure, or null
