// Statement handlers: one per statement kind, from declarations and headings to the executable
// statements, constructs, I/O and HPF directives.
#pragma once

#include "../base/base.h"

// ======================================================================================
// COMMON, DATA, DIMENSION and EQUIVALENCE (common.cpp)
// ======================================================================================

extern int datafpno;   // DATA scratch stream slot, 0 when not open
extern int eqvfpno;    // EQUIVALENCE scratch stream slot, 0 when not open
extern int ndatarecs;  // records in the DATA scratch stream
extern int neqvrecs;   // records in the EQUIVALENCE scratch stream

void complistdump();

// ======================================================================================
// Attribute statements (attrstmt.cpp)
// ======================================================================================

void implistdump();

// ======================================================================================
// INTERFACE blocks (interface.cpp)
// ======================================================================================

const char *curintfname(); // name of the open INTERFACE block, or null when it has none

// ======================================================================================
// HPF directives (hpfsentinel.cpp)
// ======================================================================================

extern int indepnew; // the current INDEPENDENT directive has a NEW clause

int hpfsentinel(const char *line); // the line begins with an HPF sentinel and HPF is on
