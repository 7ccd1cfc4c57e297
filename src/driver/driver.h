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
extern int hpflevel;    // HPF directive level, 0 off (-M hpf)
extern int vendorset;   // vendor table selector
extern bool globalchk;  // -g
extern bool libmode;    // -L
extern bool dbwrite;    // -B
extern bool xrefon;     // -X
extern bool xrefimplied;// cross-reference switched on by the program for message 742
extern bool xrflinenos; // line numbers in the cross-reference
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
[[noreturn]] void badswval(int slot, const optval *value, const char *help);
extern char *cpptext;           // -M cpp: text added to the preprocessor command, null none

// ======================================================================================
// Word options (optinternal.cpp, optxref.cpp, opttree.cpp, optflow.cpp, optcadre.cpp,
// optmisc.cpp, wordmatch.cpp): the words of -Z, -X, -T, -F, -C and -M become run flags
// ======================================================================================

// Words of -Z (optinternal.cpp); qmsanemode, qmdebugmode, debugmode, veldamode, debugifi elsewhere.
extern bool ztables;        // tables, deb9: internal-table usage in the statistics
extern bool dumpxref;       // dump_xref: the debugging dump replaces the symbol-table listing
extern bool nosmashing;     // stream slots never use bit packing
extern bool debtree;        // call-tree selection trace
extern bool skinny;         // call tree drawn one child a line
extern bool lcincludes;     // lowercase_includes: INCLUDE names folded to lower case
extern bool ignorelogicals; // ignore_logicals (also -M): VMS logical names in INCLUDE paths dropped
extern int treeshrink;      // treeshrink n: call-tree shrink threshold, 0 off
extern int treechop;        // treechop n: call-tree chop threshold, 0 off
extern bool funglo;         // funGLO: type-name debug prints on standard error
extern bool showglo;        // showGLO: global-store and argument-check debug prints

// Words of -M (optmisc.cpp); noexit and magiccom are the start-up's, hpflevel and cpptext run
// settings.
extern bool deppass;       // the dependency pre-pass is wanted
extern int depfpno;        // the ".dep" output stream, 0 none
extern char *depname;      // its name as given (perm pool), null none
extern bool ansimaxloc;    // FINDLOC, MAXLOC, MINLOC stay available in HPF mode
extern bool uselbt;        // the external-reference merge uses library definitions
extern bool libcom;        // COMMON blocks compared with input databases
extern bool libext;        // no database definitions merged after the collection pass
extern bool magicshow;     // each message a magic comment silences is reported once
extern int argcheckmode;   // 1 while an intrinsic argument is checked, -1 never (oldintrinmsgs)
extern bool pathignore;    // path_ignore: every directory part of INCLUDE names dropped
extern bool allcalls;      // every call and caller shown in the symbol-table listing

// Words of -F (optflow.cpp): the data-flow analysis and its path selections.
struct flowpath {
  char *symbol;  // symbol name, null any
  char *routine; // routine name, null any
  int32_t line;  // 0 any
  double first;  // first path number
  double last;   // last path number
  flowpath *next;
};

extern bool flowon;             // any -F word
extern bool flowexpr;           // print the path expression with each message
extern bool flowunroll;         // loops taken once or twice; DO loops get back edges
extern bool flowsave;           // every variable treated as saved
extern bool flowall;            // every offending reference reported
extern bool flowabbrev;         // path expressions abbreviated (unabbrev clears it)
extern bool flowmissingref;     // missing_ref: actual arguments marked referenced, not indeterminate
extern bool flowdebugtransform; // debug_transform (also set by debug_transform2)
extern bool flowdebugtransform2;
extern bool flowdebugexpr;
extern bool flowdebugpaths;
extern flowpath *flowpaths;     // path selections, newest first (perm pool)

// Words of -T (opttree.cpp); treeon is a run setting.
constexpr int NTREECHARS = 5; // horizontal, vertical, first tee, middle tee, corner

extern bool treetrim;          // routines called from several places printed once and numbered
extern bool treesquish;        // no connector line between siblings
extern bool treecondensed;     // a callee listed once under each caller
extern bool treealpha;         // callees in alphabetical order
extern bool treeundef;         // undefined routines shown
extern bool treelib;           // library routines shown
extern char treechars[NTREECHARS + 1];
extern fifo *treeheads;        // head names (lower case) in the order given, null none

// Words of -X (optxref.cpp); xrefon and xrflinenos are run settings, the rules global.h's.
extern bool tabularon;  // tabular listing
extern bool legendon;   // legend after the listing
extern bool noeqv;      // noeqv
extern bool xreflower;  // names listed in lower case

int optinternal(const char *word);
int optxref(optslot *opts);
int opttree(optslot *opts);
int optflow(optslot *opts);
int optcadre(optslot *opts);
int optmisc(optslot *opts);

// Matching shared by the handlers (wordmatch.cpp).
constexpr int WM_NONE = -1;      // no table word begins with the word
constexpr int WM_AMBIGUOUS = -2; // two table words do
int wordmatch(const char *word, const char *const *table, int n, const char **value);
char *wordcopy(const char *text, char stop);
qlist *permpoolof();

// ======================================================================================
// Input file list (filelist.cpp, scanuses.cpp)
// ======================================================================================

enum helperid {
#define HELPER(id, file, module) HLP_##id,
#include "helpers.def"
#undef HELPER
  NHELPERS
};

constexpr int MAXLSHFILES = 51; // the user's own .lsh files, kept to be analysed after the helpers

extern const char *const helperfiles[NHELPERS];   // "isobind.lsh" ... "ieeef.lsh"
extern const char *const helpermodules[NHELPERS]; // "ISO_C_BINDING" ... "IEEE_FEATURES"
extern int qdbcount; // .qdb files met by the file-list printer
extern int lbtcount; // .lbt files met by the file-list printer
extern bool rxcase;  // the USE-scan matcher compares letters in upper case (always on)

void bldfilnam(fifo *names);                 // names: file names (char *), in the order given
int isnewfilnam(const char *name);           // 1 when the name is not the path of, nor the same file as, an entry
void scanuses(const char *path, int flags[NHELPERS]); // in: 1 = ask about that module; out: 1 = used
int skipfilnam(const filnam *rec);           // 1 when the driver does not read the entry as a source
int rxmatch(const char *pattern, char *text); // text is upper-cased in place
int rxhere(const char *pattern, const char *text);
int rxstar(int c, const char *pattern, const char *text);
void prnfilelist();

// ======================================================================================
// Per-file driver and passes (drivefiles.cpp)
// ======================================================================================

extern int curfile; // file number being read, 0 none
extern int reportpass; // 1 in the pass that reports diagnostics

void drivefiles();

// ======================================================================================
// Help, statistics, progress and run summary (stats.cpp, help.cpp)
// ======================================================================================

void prnhelp(int section); // one section of the help file
void suppcats();
void prnstat();
void prnsummary();
void progress(int mode);
