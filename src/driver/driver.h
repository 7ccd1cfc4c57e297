// Run driver and options: main, the command line and configuration files, run settings, the
// per-file driver and its passes, module-dependency ordering, help, statistics and the summary.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Start-up, run phases and exit (main.cpp)
// ======================================================================================

constexpr const char *REVISION = "Rev 1";                   // the one place the revision is kept
constexpr const char *SUPPORT = "quarn-support@example.org"; // contact named in the advice box

extern bool noexit;        // -M noexit: FYI and warning runs exit 0
extern int nsrcfiles;      // files listed as sources by the file-list printer
extern bool dbinput;       // a .qdb file comes before every source: restore it instead of reading
extern char dbinname[1024];// the input database's path in database-input mode
extern unsigned mergescope;// global work needs the global record store
extern bool magiccom;      // -M magiccom: run the magic-comment helper
extern char magiclist[1024];// the helper's list file; the suppression file is it + ".mag"

void parsephase();
extern void (*driverslot)(); // the per-file driver the parse phase runs

// ======================================================================================
// Run settings (settings.cpp): set by option processing and the word options, read everywhere
// ======================================================================================

extern int dialect;     // source dialect bits
extern int langlevel;   // 1 FORTRAN 77, 2 Fortran 90 and later
extern int f2003rules;  // Fortran 2003 rules on
extern int vendorset;   // vendor table selector
extern bool globalchk;  // -g
extern bool libmode;    // -L
extern bool dbwrite;    // -B
extern bool xrefon;     // -X
extern bool xrefimplied;// cross-reference switched on by the program for message 742
extern bool treeon;     // -T
extern bool staton;     // -s
extern bool summaryon;  // -+
extern bool veldamode;  // customer mode: the data-export file is written
extern bool debugifi;   // -Z debugIFI
extern bool fyion;      // -f
extern bool liston;     // -l
extern bool noteson;    // -m
extern bool warnon;     // -w
extern bool usageon;    // -u
extern bool templmode;  // -o: message headers through the template
extern uint32_t porttargets; // portability target dialect bits, always with 0x800
extern bool magicshow;  // -M magicshow: each message a magic comment silences is reported once
extern bool oldintrinmsgs; // -M oldintrinmsgs: no interface messages during argument analysis

void zebfinish(); // ends the data-export file of the customer mode

// ======================================================================================
// Command line, options files and option processing (options.cpp, procopts.cpp)
// ======================================================================================

constexpr int NOPTSLOTS = 51; // option slots 0..50

enum optlevel { OL_NONE = 0, OL_DEFAULT = 1, OL_USER = 2, OL_LOCAL = 3, OL_EXPANDED = 4, OL_COMMAND = 5 };

struct optval {
  char *text;        // its own copy
  uint8_t level;     // optlevel of this value
  const char *where; // the options file it came from, null for the command line
  optval *next;
};

struct optslot {
  uint8_t state;     // 0 not used by any switch, 1 off, 2 on or given a value
  optval *values;    // in the order given
  uint8_t level;     // optlevel of the last setting
  const char *where; // options file of the last setting, null for the command line
};

extern optslot *optarray; // the 51 option slots, kept for the database writer
extern char *cppcmd;            // the preprocessor command, in "perm"

int procopts(optslot **opts, int argc, char **argv, fifo *names);
void prnopts(optslot *opts);

// ======================================================================================
// Per-file driver and passes (drivefiles.cpp)
// ======================================================================================

extern int curfile; // file number being read, 0 none
extern int reportpass; // 1 in the pass that reports diagnostics

void drivefiles();

// ======================================================================================
// Help, statistics, progress and run summary (stats.cpp, help.cpp)
// ======================================================================================

void suppcats();
void prnstat();
void prnsummary();
void progress(int mode);
