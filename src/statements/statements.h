// Statement handlers: one per statement kind, from declarations and headings to the executable
// statements, constructs, I/O and HPF directives.
#pragma once

#include "../base/base.h"

struct labelrec;
struct locsym;

// ======================================================================================
// Construct stack (constructs.cpp)
// ======================================================================================

constexpr int NESTCOD = 500; // construct stack entries; entry 0 is the unit level

enum nestkind {
  NEST_UNIT = 0, NEST_IF = 1, NEST_ELSEIF = 2, NEST_ELSE = 3, NEST_DO = 4, NEST_LABDO = 5,
  NEST_LOGIF = 6, NEST_WHERE = 7, NEST_ELSEWHERE = 8, NEST_WHERESTMT = 9, NEST_SELECT = 10,
  NEST_CASE = 11, NEST_FORALL = 12, NEST_FORALLSTMT = 13
};

// Block classes: a block serial modulo 5.
enum blkclass { BLK_IF = 0, BLK_DO = 1, BLK_WHERE = 2, BLK_SELECT = 3, BLK_FORALL = 4 };

struct nestent {
  uint8_t kind;        // nestkind
  void *pending;       // flow block still to be joined
  void *backedge;      // flow block from END DO back to the DO
  labelrec *dolabel;   // terminating label of a labelled DO
  uint32_t serial;     // block serial
  locsym *ctlvar;      // control variable of a counted DO
  const char *ctname;  // construct name, none when not given
};

extern nestent nesttab[NESTCOD];
extern int nestdepth;       // index of the top entry, 0 at unit level
extern int nestmax;         // high-water mark of nestdepth over the run
extern uint32_t blkserctr;  // block serial counter of the unit
extern uint32_t curblkser;  // serial of the innermost open block, 1 at unit level

// ======================================================================================
// Type declarations (typedecl.cpp)
// ======================================================================================

extern int typedefdepth; // open derived-type and STRUCTURE definitions

// ======================================================================================
// INTERFACE blocks (interface.cpp)
// ======================================================================================

enum intfstate { INTF_NONE = 0, INTF_BLOCK = 1, INTF_BODY = 2, INTF_MODPROC = 3 };

extern int intf_state;

// ======================================================================================
// HPF data mapping (hpfmap.cpp)
// ======================================================================================

void hpfalignres();

// ======================================================================================
// Program-unit and procedure headings (headings.cpp)
// ======================================================================================

// Units met in the reporting pass, by kind, for the statistics.
extern int nfuncs;
extern int nsubrs;
extern int nprogs;
extern int nblkdata;
extern int nmodules;
extern int enamemax; // most ENTRY names of one unit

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

// ======================================================================================
// Other executable statements (otherexec.cpp)
// ======================================================================================

void dirsetsuses(const char *text, int mode); // OS/32 $SETS (mode 1) and $USES (mode 0)
void dirgoes(const char *text);               // OS/32 $GOES
