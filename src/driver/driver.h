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

struct optval;

constexpr int NAMEMAX = 255;  // library and database file names kept from -L and -B
constexpr int TMPLMAX = 32;   // characters of the -o message-header template

// Language
extern int dialect;     // source dialect bits
extern int langlevel;   // 1 FORTRAN 77, 2 Fortran 90 and later
extern int f2003rules;  // Fortran 2003 rules on
extern int formopt;     // source form: 0 automatic, 1 free, 2 fixed (-R)
extern int dfltintsize; // bytes of default INTEGER and LOGICAL: 2 with -2, else 4
extern bool extlines;   // -e, or free form: wide source lines
extern bool dlines;     // -d: debug lines are compiled
extern int hpflevel;    // HPF directive level, 0 off (-M hpf)
// Dialects
extern int vendorset;   // vendor table selector
extern uint32_t porttargets; // portability target dialect bits, always with 0x800
// Switches
extern bool noteson;    // -m
extern bool warnon;     // -w
extern bool fyion;      // -f
extern bool usageon;    // -u
extern bool globalchk;  // -g
extern bool libmode;    // -L
extern char libname[NAMEMAX + 1]; // the library to build
extern bool dbwrite;    // -B
extern char dbname[NAMEMAX + 1];  // the database to write
extern bool staton;     // -s
extern bool liston;     // -l
extern bool inclist;    // -i
extern bool summaryon;  // -+
extern bool cycloon;    // -A: the cyclomatic-complexity table
extern int cyclosort;   // its sort by the -A letter: 0 U or O, 1 N, 2 T, 4 L, 5 V
extern bool templmode;  // -o: message headers through the template
extern char msgtmpl[TMPLMAX + 1]; // the -o template
extern optval *incdirs; // the -I values, null without -I
extern bool xrefon;     // -X
extern bool xrefimplied;// cross-reference switched on by the program for message 742
extern bool xrflinenos; // line numbers in the cross-reference
extern bool treeon;     // -T
extern bool veldamode;  // customer mode: the data-export file is written
extern bool debugifi;   // -Z debugIFI
// Report and its companion files (stream slots, 0 none)
extern int lntfp;       // the listing (slot 1 on standard output)
extern int sttfp;       // statistics
extern int xrffp;       // cross-reference
extern int trefp;       // call tree
extern int zebfp;       // data-export file of the customer mode
// Set by the -M words
extern bool magicshow;  // -M magicshow: each message a magic comment silences is reported once
extern bool oldintrinmsgs; // -M oldintrinmsgs: no interface messages during argument analysis

void zebfinish(); // ends the data-export file of the customer mode

// ======================================================================================
// Command line, options files and option processing (options.cpp, readcfg.cpp, prnopts.cpp,
// cppcmd.cpp, procopts.cpp)
// ======================================================================================

constexpr int NOPTSLOTS = 51; // option slots 0..50

enum optlevel { OL_NONE = 0, OL_DEFAULT = 1, OL_USER = 2, OL_LOCAL = 3, OL_EXPANDED = 4, OL_COMMAND = 5 };

enum optstate { OS_UNUSED = 0, OS_OFF = 1, OS_ON = 2 };

struct optval {
  char *text;        // its own copy
  uint8_t level;     // optlevel of this value
  const char *where; // the options file it came from, null for the command line
  optval *next;
};

struct optslot {
  uint8_t state;     // optstate: 0 not used by any switch, 1 off, 2 on or given a value
  optval *values;    // in the order given
  uint8_t level;     // optlevel of the last setting
  const char *where; // options file of the last setting, null for the command line
};

enum swflags {
  SW_BOOL = 0x01,   // on or off
  SW_ONE = 0x02,    // one value: a new value replaces the list
  SW_LIST = 0x04,   // value list: values are appended
  SW_OPTVAL = 0x08, // optional value: words beginning "en" and "di" switch it on and off
  SW_INVERT = 0x10, // on means the slot's off
};

// A row of the switch table; a blank letter means the row has no letter form.
struct swdef {
  const char *name;
  char letter;
  uint8_t flags; // swflags
  uint8_t slot;  // option slot
};

// The option slots by switch.
enum optslotno {
  OPT_SUPPRESS = 0, OPT_WIDTH = 1, OPT_SPLIT = 2, OPT_DATABASE = 3, OPT_PORT = 4, OPT_SYSTEM = 5,
  OPT_NOI4 = 6, OPT_IMPLICIT = 8, OPT_WARN = 9, OPT_FYI = 10, OPT_HELP = 11, OPT_GLOBAL = 12,
  OPT_LIBRARY = 13, OPT_CPP = 16, OPT_XREF = 17, OPT_STAT = 18, OPT_LIST = 19, OPT_CPPDEF = 20,
  OPT_PATH = 21, OPT_INCLUDE = 22, OPT_FILES = 23, OPT_TREE = 24, OPT_EXTEND = 25, OPT_DLINES = 28,
  OPT_USAGE = 29, OPT_LPP = 30, OPT_SUMMARY = 31, OPT_OUTPUT = 34, OPT_ANSI = 35,
  OPT_INTERNAL = 36, OPT_QUIT = 37, OPT_FLOW = 39, OPT_CADRE = 40, OPT_FORM = 41, OPT_F77 = 42,
  OPT_F90 = 43, OPT_LANG = 44, OPT_MISC = 45, OPT_STDOUT = 46, OPT_CPPPATH = 47, OPT_F2003 = 48,
  OPT_TMPL = 49, OPT_ASSESS = 50,
};

extern const swdef switchtab[]; // in table order; the parser takes the first row of a letter
extern const int nswitches;
extern optslot *optarray;       // the 51 option slots, kept for the report and the database
extern char *cppcmd;            // the preprocessor command, in "perm"
extern bool cppall;             // -p: every source goes through the preprocessor
extern char *cpptext;           // -M cpp: text added to the preprocessor command, null none

int parseopts(optslot **opts, int argc, char **argv, fifo *names, const char *where, int level);
int setswitch(const swdef *row, const char *value, int n, const char *where, int level,
              optslot *opts, fifo *names);
int readcfg(optslot **opts, fifo *names, const char *file, int explicitfile, int level);
[[noreturn]] void badswval(int slot, const optval *value, const char *help);
void swerror(const char *code, const char *text, const char *where);
char swletter(int slot);                             // letter of the slot's first lettered row
const char *optfirst(const optslot *opts, int slot); // first value of a slot that is on, else null
qlist *poolbyname(const char *name);                 // the named pool, made when there is none
char *optcopy(const char *text, size_t n);           // n characters (text null: room) and a NUL, in "cmmdline"

void prnopts(optslot *opts);
int prnoptlevel(int level);
void prnoptitem(const char *prefix, const char *wrapprefix, const char *text, int indent);
void optstrings(const optslot *opts, void (*callback)(const char *text));
void bldcppcmd(const optslot *opts);

int procopts(optslot **opts, int argc, char **argv, fifo *names);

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
// settings, argcheckmode the catalogue's.
extern bool deppass;       // the dependency pre-pass is wanted
extern int depfpno;        // the ".dep" output stream, 0 none
extern char *depname;      // its name as given (perm pool), null none
extern bool ansimaxloc;    // FINDLOC, MAXLOC, MINLOC stay available in HPF mode
extern bool uselbt;        // the external-reference merge uses library definitions
extern bool libcom;        // COMMON blocks compared with input databases
extern bool libext;        // no database definitions merged after the collection pass
extern bool magicshow;     // each message a magic comment silences is reported once
extern bool oldintrinmsgs; // no interface messages let through during argument analysis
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
constexpr int SCANPATH = 1024;  // a path as the text reader opens it, with its NUL

extern const char *const helperfiles[NHELPERS];   // "isobind.lsh" ... "ieeef.lsh"
extern const char *const helpermodules[NHELPERS]; // "ISO_C_BINDING" ... "IEEE_FEATURES"
extern int qdbcount; // .qdb files met by the file-list printer
extern int lbtcount; // .lbt files met by the file-list printer
extern bool rxcase;  // the USE-scan matcher compares letters in upper case (always on)

void bldfilnam(fifo *names);                 // names: file names (char *), in the order given
bool helpersource(int32_t file);             // the source file is one of the helper sources
// 1 when the name is not the path of, nor the same file as, an entry; known: the file's stat, when
// the caller has it.
int isnewfilnam(const char *name, const struct stat *known = nullptr);
// in: 1 = ask about that module; out: 1 = used. depneed, when given, gets the dependency test of
// the same bytes (DN_).
void scanuses(const char *path, int flags[NHELPERS], int8_t *depneed = nullptr);
// The same over the file open on fd, of the given fstat, named name; the descriptor stays open.
void scanopened(int fd, const struct stat &st, const char *name, int flags[NHELPERS], int8_t *depneed);
int skipfilnam(const filnam *rec);           // 1 when the driver does not read the entry as a source
int rxmatch(const char *pattern, char *text); // text is upper-cased in place
int rxhere(const char *pattern, const char *text);
int rxstar(int c, const char *pattern, const char *text);
void prnfilelist();

// ======================================================================================
// Per-file driver and passes (drivefiles.cpp, cyclomatic.cpp)
// ======================================================================================

enum drvpass { PASS_DEPSCAN = 0, PASS_COLLECT = 1, PASS_ANALYSE = 2 };

extern int curfile;         // file number being read, 0 none
extern filnam *cursrc;      // its source-file table record
extern int reportpass;      // 1 in the pass that reports diagnostics
extern int passno;          // drvpass: 0 dependency scan, 1 collection (or only) pass, 2 analysis pass
extern int depscan;         // 1 during the dependency scan
extern uint32_t mainpgmctr; // numbers the unnamed main programs of a pass
extern uint32_t blkdatactr; // numbers the unnamed BLOCK DATA units of a pass
extern int srcstream;       // the stream slot the reader reads
extern int unitlinecnt;     // source lines read in the current pass
extern char workdir[CWDSIZE]; // the working directory when the driver started, empty when unknown
extern char srcdir[CWDSIZE];  // the directory part of the current file's path, empty when unknown

constexpr int CYCLOPATH = 1024; // the cyclomatic temporary file's name
extern char cyclotmp[CYCLOPATH]; // the cyclomatic temporary file (-A), sorted after the last pass
extern int cyclomaxlen;          // greatest length of path plus unit name written to it

void drivefiles();

void cycloopen();                    // creates the file (fatal when it cannot be)
void cycloline(const locsym *unit);  // the line of one program unit
void cyclosortfile();                // closes the file and sorts it by the -A letter

// ======================================================================================
// Module-dependency ordering and the .dep file (mkdep.cpp, depneed.cpp)
// ======================================================================================

extern int *fileorder; // the visiting order after a dependency scan (file numbers), null before

int mkdepinit();
void mkdepdef(const char *name);
void mkdepuse(const char *name);
void mkdepfinish();
bool depsmatter(const char *path); // false: a fixed-form file that can neither define nor use a module
bool depsmattertext(const char *text, size_t n, int width); // the same of a file's bytes
const char *wholefile(int fd, size_t size, size_t *n); // the file of size bytes (from its fstat) in a buffer kept to the next call; null: too large or unreadable

// ======================================================================================
// Help, statistics, progress and run summary (help.cpp, stats.cpp, progress.cpp, summary.cpp)
// ======================================================================================

extern int intovflcnt; // internal overflows reported outside the catalogue; raised by each reporter

void prnhelp(int section); // one section of the help file
void suppcats();           // classes that cannot be reported count -1
void prnstat();
void prnlinestat(long lines, long comment, long code);
void prncatcnt(int count); // one count cell of the statistics
void progress(int mode, int value = 0); // 1 start, 2 show the value, 4 end
void prnsummary();
