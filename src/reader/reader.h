// Source reader and statement recognition: the preprocessor hand-off, source lines and statement
// assembly, INCLUDE and directives, the tokenizer, the keyword classifier and the statement loop.
#pragma once

#include "../base/base.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

// ======================================================================================
// Source reader and statement assembly (precharb.cpp, stmtmap.cpp, srcform.cpp)
// ======================================================================================

constexpr int STMTBUFSIZE = 32031; // statement buffer positions 1..32031 (0 holds nothing)
constexpr int MAXSTMTLINES = 999;  // source lines of one statement
constexpr int MAXSTMTBYTES = 31851;// bytes of those lines together, below this
constexpr int STMTTEXTMAX = 490;   // characters of a readable statement text (stmttext)

// The assembled statement: upper case outside constants, blanks dropped, constants encoded as
// marker, two length bytes, end column, end line, characters, closing byte. Not a C string.
// stmtplace is kept for every position, constant bytes included, so that a place is found
// directly, with the true line index beyond 255: the column and the line share one word, so that
// a stored byte costs one store of its place.
extern uint8_t stmtbuf[STMTBUFSIZE + 3];
extern uint8_t stmtflg[STMTBUFSIZE + 3];    // 1 blank before, 2 line break before
extern uint32_t stmtplace[STMTBUFSIZE + 3]; // 0-based column, and 0-based statement line << 16
inline uint32_t placeof(int col, int line) { return (uint32_t)col | (uint32_t)line << 16; }
inline int placecol(int p) { return (int)(stmtplace[p] & 0xffff); }
inline int placeline(int p) { return (int)(stmtplace[p] >> 16); }
extern int stmtbody; // first position of the statement text (after the label digits)
extern int stmtlen;  // position just after the text; stmtlen and stmtlen + 1 hold newlines
extern int stmtpos;  // scan position of the tokenizer
// The image's byte at p; a place past the text reads as the newline that ends it.
inline uint8_t nextchar(int p) { return p < stmtlen ? stmtbuf[p] : (uint8_t)'\n'; }

// Recognition counts of the current statement, at nesting level 0.
extern int eqcount;     // '=' characters (not those of "==", "<=", ">=", after a '/', or "=>")
extern int arrowcount;  // "=>" pairs
extern int dcoloncount; // "::" pairs, at most 1
extern int firstcolon;  // first ':' not part of the counted "::", 0 none
extern int lvl0comma;   // 1 when a ',' stands outside all parentheses and brackets
extern uint32_t hpfstmt;// 1 when the statement came from HPF directive lines
extern bool allocopen;   // a '(' of the code text follows the letters ALLOCATE

struct stmtkey;

// The recognition state of one statement, kept for the previous one.
struct stmtstate {
  int eqcount;
  int arrowcount;
  int dcoloncount;
  int firstcolon;
  int lvl0comma;
  uint32_t hpfstmt;
  const stmtkey *curstmt;
  int curkind;
  int indepnew;
};
extern stmtstate prevstmt; // the statement before the current one

enum prechret { PRE_LABEL = 1, PRE_EOF = -1, PRE_NOLABEL = -2, PRE_PINCLUDE = -3, PRE_PLIST = -4, PRE_PBAD = -5 };

struct labelrec;

// Statistics of the reporting pass, kept only in a run that prints them (-s): lines and
// characters of main and include files.
struct readerstats {
  long mainlines, maincode, maincomment;
  long inclines, inccode, inccomment;
  int maxlines;      // most lines in one statement (LINCOL)
  int maxbytes;      // most bytes of the lines buffer in use (SRCLINES)
};
extern readerstats rdstats;
bool statcounting(); // the statistics count the lines now read

int precharb(labelrec **label);      // a prechret
void savestmtstate(); // the recognition state becomes the previous statement's
void clrstmtstate(int save);
void srcinit();
void srcclose();
void resetform();
void setmaxcol();
const char *stmttext(int from, int to);
const char *stmtlinep(int i); // statement line i (0-based), null past the last; i < 0: the line just read
int incend();
int incparentline(); // line of the INCLUDE statement of the innermost include; 0 outside

// The file and line being read, for the location of fatal messages; false when none.
bool srcposition(const char **path, int *line);

// ======================================================================================
// Source line reading (srclines.cpp, srcform.cpp, listing.cpp)
// ======================================================================================

constexpr int SRCLINEMAX = 132;    // characters kept of a physical line
constexpr int RAWLINESIZE = SRCLINEMAX + 1; // a physical line with its NUL
constexpr int RESTLINEMAX = 160;   // the rest of a line after ';', as a line of its own
constexpr int INCMAX = 10;         // nested include frames
constexpr int INCTEXT = 136;       // line kept in an include frame: 135 characters and the NUL
constexpr int MARKNAMEMAX = 8;     // characters of a segment marker name

// Source dialect bits the reader's rules name (the dialect table of the message catalogue).
constexpr int DIA_DEC = 0x2;       // the DEC family: OVMS, ULTRIX, TRU64, CVF and the default
constexpr int DIA_AOS = 0x4;
constexpr int DIA_SUN = 0x8;
constexpr int DIA_OVMS = 0x10;
constexpr int DIA_ULTRIX = 0x20;
constexpr int DIA_OS32 = 0x40;
constexpr int DIA_CRAY = 0x80;
constexpr int DIA_SGI = 0x100;
constexpr int DIA_HPUX = 0x200;
constexpr int DIA_NCUBE = 0x400;
constexpr int DIA_EPC = 0x2000;
constexpr int DIA_TRU64 = 0x4000;
constexpr int DIA_LAHEY = 0x10000;

enum srcform { FORM_AUTO = 0, FORM_FREE = 1, FORM_FIXED = 2 };
enum inckind { INC_FILE = 0, INC_SEGMENT = 1 };

// One open include: its own stream and markers, and the reader state of the including file.
struct incframe {
  uint32_t fpno;          // stream slot of the included text, 0 once closed
  uint32_t keptlines;     // line count kept for a later segment from the same unit
  uint32_t kind;          // inckind
  char startmark[MARKNAMEMAX + 1]; // empty once found or when none
  char endmark[MARKNAMEMAX + 1];   // "?" when none or reached
  uint32_t startcol;
  uint32_t endcol;
  uint32_t nend;          // END statements do not end the segment
  uint8_t openedhere;     // the stream was opened by this frame
  uint32_t savefpno;      // the reader state of the including file
  int32_t savelineno;
  int32_t savependlen;
  uint8_t savepending;    // 0 none, 1 a line, 2 the end of input
  char savetext[INCTEXT];
  int32_t savecurline;
  uint8_t saveeof;
  uint32_t incline;       // line of the including statement in its parent
  const char *path;       // the included file's name after its last '/', '\' or ']'
  uint32_t filetime;
  const char *dir;        // its directory, null when the name had none
};

extern incframe inctab[INCMAX]; // the include stack; inctab[incdepth - 1] is the innermost
extern int incdepth;            // open include frames

// One line of the statement inside the lines buffer: start, text start and end (at its NUL).
struct srcline {
  const char *beg;
  const char *text;
  const char *end;
  int coloff; // columns the text counts beyond its place (text after a SUN or Lahey tab)
};
extern srcline stmtlines[MAXSTMTLINES];
extern uint32_t stmtlnum[MAXSTMTLINES]; // line number of each in the file being read
extern int stmtnlines;
extern int stmtcurline;   // first line of the statement in the file being read
extern int stmtline;      // the same in the main source file (the INCLUDE line while included)
extern int stmtstartline; // first line in the file being read, not kept across includes

void poslincolrest(int pos, int *col, int *line);
// The statement line (1-based) and column (0-based) of a statement position. Inline: every use
// of a symbol asks; most positions are within the image.
inline void poslincol(int pos, int *col, int *line)
{
  if (stmtnlines > 0 && pos >= 1 && pos < stmtlen) {
    *col = placecol(pos);
    *line = placeline(pos) + 1;
    return;
  }
  poslincolrest(pos, col, line);
}

// The line number of a token's statement line: the statement's first line plus the index, or
// the line recorded for it when that is greater (a continuation read from elsewhere).
inline int tokline(int lineidx)
{
  int line = lineidx + stmtcurline - 1;
  if (lineidx > 1 && lineidx <= MAXSTMTLINES && (int)stmtlnum[lineidx - 1] > line) line = (int)stmtlnum[lineidx - 1];
  return line;
}

extern int srclineno;     // line counter of the file being read
extern const char *rawline; // the physical line being read, and its end
extern const char *rawend;
extern bool linepending;  // a line (or the end of input) belongs to the next statement
extern bool srceof;       // end of input met
extern int semicol;       // 1-based column where the next statement starts after a ';', 0 none
extern const char *srcname; // path of the main file being read (from the file table)

extern int reqform;       // srcform asked for the file
extern int curform;       // srcform in force; FORM_AUTO while undecided
extern int freeform;      // 1 while free form is in force (tentative while undecided)
extern int maxcol;        // last column read as text
extern bool dcompile;     // D lines are compiled
extern bool xycompile;    // X and Y lines are compiled
extern bool condskip;     // conditional compilation skips lines (set by the directives)
extern bool asmskip;      // an OS/32 assembler block skips lines (set by the directives)
extern bool segstop;      // reading of the current input was stopped (segment end, BEND)
extern bool tabline;      // a tab stood in columns 1 to 5 of a line of the statement
extern int fileintsize;   // the file's default INTEGER size (options and directives)
extern int filelogsize;   // the file's default LOGICAL size
extern int contmark;      // 1: the line ended with a free-form '&'; 2: inside a constant
extern bool stmttoolong;  // message 98 was given for this statement
extern int stmtindent;    // blanks known to open the text of the statement's first line

int getsrcline();
int srcpop();
bool stmtisxy();           // the statement is an X or Y line that is not compiled
int formbyext(const char *path); // the form option, else the form by the file's extension
void formbyline(const char *line, const char *end);
bool beginscharacter(const char *p, const char *end); // the line starts with the word CHARACTER, any case
void formbystmt(int textcol);
int ampcont(const char *text, const char *end, int col, bool inconst);
int semisplit(const char *text, const char *end, int col);
void newstmtlines();      // the lines buffer starts a statement: pending or rest line first
void stmttoolongmsg(int col);
void pushinc(incframe *frame, int clearpending, const char *text, int resumecount);
void listline(const char *line, long len);
void countlines(long lines, long chars, bool comment); // lines of code or comment, their characters
void movetocomment(long chars);

// Past a run of spaces, eight at a time: code lines are indented deeply (called per line and per
// blank run: inline). Where the byte order allows, the first other byte of a word is found from
// its lowest differing bit.
inline const char *skipspaces(const char *q, const char *end)
{
  constexpr uint64_t SPACES = 0x2020202020202020u;
  for (uint64_t w; end - q >= 8; q += 8) {
    memcpy(&w, q, 8);
    w ^= SPACES;
    if (w == 0) continue;
    if constexpr (std::endian::native == std::endian::little) return q + std::countr_zero(w) / 8;
    break;
  }
  return q;
}

// ======================================================================================
// Statement replay (replay.cpp)
// ======================================================================================

// How the statements of the file being read go: read only; read and kept for the later passes;
// taken from the record; read and compared with the record (a test hook).
enum replaymodes { RM_OFF, RM_RECORD, RM_REPLAY, RM_CHECK };
extern int replaymode;
extern uint32_t readquirks; // what the reader met that a record cannot give back: directives, includes not entered

bool replayfrom(int file);      // the file's statements come from its record: it need not be opened
uint32_t replaymtime(int file); // the date its first read took from the open
void replaystart(int file, int stream, bool cpp); // the file was opened: its record may be made or checked
void replaymark();              // a statement is about to be read
void replaykeep(int ret);       // the statement just read, with its prechret
int replayload();               // the next statement from the record: its prechret
void replayend();               // the file is done with in this pass
// An include was entered while the file is read (path: as it was opened): its frame is kept
// with the statements, or checked against the one kept.
void replayframe(const incframe *f, const char *path);
// A replayed INCLUDE: the frame its first read entered, with its name and directory in the
// buffers given (INCNAMEMAX + 1 and INCDIRMAX bytes).
void replayinclude(incframe *f, char *name, char *dir);

// ======================================================================================
// Tokenizer (gettok.cpp)
// ======================================================================================

enum toktype { TT_NAME = 1, TT_INT = 2, TT_CHAR = 3, TT_OTHER = 4, TT_HOLL = 5 };

extern int tokpos;            // first position of the token in stmtbuf
extern int toklen;            // positions the token spans
extern uint8_t tokkind;       // its toktype
extern uint8_t tokchar;       // its first character; newline at the end of the statement
extern int tokclen;           // characters of a character or Hollerith constant
extern const uint8_t *tokctext; // first character of that constant inside stmtbuf

void gettok();
bool plainname(int from); // the classifier's gettok for a name that may be a construct's
void peektok(int *pos, int *start, int *len, int *type);
void savetok();
void resttok();
void chknamelen(int n);
void skipparen();
void skiparg();
int expeos(int read);
int explpar(int read);
int exprpar(int read);
int expdcolon(int read);
int optkeyw(const char *keyword);
bool isnamechar(uint8_t c); // letters, digits, '_', '?', '$'
// The current token is the end of the statement (tested after nearly every token: inline).
inline bool tokiseos() { return tokkind == TT_OTHER && tokchar == '\n'; }
// The current token is the one-character token c (never the end of the statement).
inline bool tokis(uint8_t c) { return tokkind == TT_OTHER && tokchar == c && !tokiseos(); }

// ======================================================================================
// Keyword classifier, labels and statement order (keywords.cpp, curstmt.cpp, labels.cpp,
// stmtorder.cpp)
// ======================================================================================

// Statement kinds, named by their keywords; SK_NONE for a statement without keyword.
enum stmtkind {
  SK_NONE = 0,
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) SK_##kind = num,
#include "stmtkeys.def"
#undef STMTKEY
};

// Rows of the keyword table (one blank row follows them) and the largest statement kind, from the list.
constexpr int NSTMTKEYS = 0
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) +1
#include "stmtkeys.def"
#undef STMTKEY
    ;
constexpr int MAXSTMTKIND = [] {
  int most = 0;
  for (int num : {
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) num,
#include "stmtkeys.def"
#undef STMTKEY
       })
    most = num > most ? num : most;
  return most;
}();
constexpr int NKEYINDEX = 27;  // first row per letter A..Z, then the blank row
constexpr int CTNAMELEN = 63;  // characters kept of a construct name

struct stmtkey {
  const char *keyword; // upper case, blanks removed
  uint8_t tycode;      // type-statement code (1 CHARACTER .. 12 TYPE), 0 for other rows
  uint8_t iono;        // I/O statement number, 0 for other rows
  uint8_t dbno;        // database-statement number, 0 for other rows
  int32_t kind;        // stmtkind
  int32_t f77note;     // conformance note at FORTRAN 77 level
  int32_t f90note;     // conformance note at Fortran 90 level
  uint8_t latest;      // the handler's statement-order pair: latest section it may follow
  uint8_t own;         // and the section it belongs to
};

extern const stmtkey stmtkeys[NSTMTKEYS + 1];
extern int keyindex[NKEYINDEX];

void indexkey();
const stmtkey *findkey();
bool freekeyend(int p); // free form: a keyword may end before position p
const stmtkey *kindkey(int kind); // the row of a kind, none for SK_NONE or an unknown kind

// The current statement.
extern const stmtkey *curstmt; // row of the statement being handled; none without keyword
extern int curkind;            // its kind, 0 when none
extern char *ctname;           // construct name given before the statement (pool "local")

// Set and asked on every statement, some many times: inline.
inline void clrstmt()
{
  curstmt = nullptr;
  curkind = SK_NONE;
}
inline void setstmt(const stmtkey *row)
{
  curstmt = row;
  curkind = row ? row->kind : SK_NONE;
}
inline int isstmt(int kind) { return kind != SK_NONE && kind == curkind; }
inline int nokeystmt() { return curstmt == nullptr; }
inline int isendunit(int kind)
{
  return kind == SK_END || (kind >= SK_ENDBLOCKDATA && kind <= SK_ENDSUBROUTINE) || kind == SK_ENDSUBMODULE ||
         kind == SK_ENDPROCEDURE;
}

// Statement labels of the current unit.
enum labeluse { LBL_BRANCH = 1, LBL_DEFINED = 2, LBL_ASSIGN = 4, LBL_DO = 8, LBL_FMTREF = 16, LBL_FORMAT = 32 };

struct labelref {        // a branch to a label not yet defined
  uint32_t nserials;     // open constructs at the branch, the unit level included
  uint32_t *serials;     // their block serials, innermost first
  labelref *next;
};

struct labelrec {
  int32_t kind;          // stmtkind of the defining statement, 0 until defined
  uint32_t number;       // 1..99999
  uint8_t use;           // labeluse bits
  uint32_t serial;       // block serial where the label was defined
  labelref *refs;        // pending forward references
  labelrec *next;        // next label of the unit, in order of first appearance
  void *flownode;        // set by the path analysis
};

constexpr uint32_t MAXLABEL = 99999; // largest statement label

extern labelrec *labelhead; // the unit's labels
extern labelrec *labeltail;

labelrec *getlabel();
void labelsreset();                // the unit's label list starts empty
labelrec *labelfor(uint32_t value); // the unit's label of that number, made when new
void uselabel(labelrec *label, int use);
void dotermlab(labelrec *label);

// Statement-order sections of a unit.
enum stmtsect {
  SECT_NONE = 0, SECT_OPTION = 1, SECT_HEAD = 2, SECT_USE = 3, SECT_IMPNONE = 4, SECT_IMPLICIT = 5,
  SECT_SPEC = 6, SECT_STMTFN = 7, SECT_EXEC = 8, SECT_CONTAINS = 9, SECT_END = 10
};

extern int stmt_section;      // the section reached
extern int sectline[SECT_END + 1]; // line of the first statement of each section reached, 0 none
extern int firstexecline;     // line of the unit's first executable statement
extern int execendline;       // line where the unit's executable part ends, 0 not yet known
extern int unitfirstline;     // line of the unit's first statement
extern int unitlastline;      // line of the unit's last statement so far

void stmtorderinit(); // per-unit reset of the sections, line markers and labels (unit begin)
int stmtorder(int latest, int own);
int stmtorderkind(int kind); // stmtorder with the kind's own pair from the keyword table
void implmain();

// ======================================================================================
// INCLUDE, preprocessor hand-off and dialect directives (cppopn.cpp, include.cpp,
// incsearch.cpp, dollardir.cpp, hpcond.cpp)
// ======================================================================================

constexpr int INCNAMEMAX = 255;  // characters of an include name
constexpr int INCDIRMAX = 512;   // an include's directory: a working directory and a name's own
constexpr int INCPATHMAX = 1024; // a directory and a name joined for opening
constexpr int CPPERRLINE = 255;  // characters of a preprocessor error line that are read
constexpr int HPIFMAX = 21;      // nested $IF levels; one more is refused with message 466

extern bool hollargs;  // OS/32 $HOLL: constant CHARACTER arguments are passed as Hollerith
extern int hpdepth;    // open $IF levels

int cppopn(const char *source); // the preprocessed source as a text stream, 0 on failure
// The sources the pass hands to cppopn from now on, in its order: their runs may start early.
void cppupcoming(const char *const *sources, int n);
// The reporting pass's turn of a preprocessed source whose statements are replayed: what the
// preprocessor said is told as cppopn tells it; false when the source is not analysed.
bool cppturn(const char *source);
int cpperrline(const char *line, const char *const *paths, int npaths); // 0 none, 1 error, 2 fatal
// Sources that share one run of the preprocessor (cppbatch.cpp).
constexpr long CPPBATCHBYTES = 4L << 20; // of the sources of one run: far within its bounds of time and output
constexpr int CPPBATCHFILES = 64;        // sources of one run, so that the runs side by side share the work
constexpr size_t CPPBATCHCMD = 64 << 10; // characters of its command: the shell takes a word of at most 128 KiB
long cppshareable(const char *source); // its bytes when it may share a run, -1 when it runs alone
bool cppsharing();                     // runs may be shared (learnt from a run of one source)
bool cppteaches(const char *source);   // the end of its run alone tells whether they may be
// From the output of a run of one source, ok when it ended well.
void cpplearn(const char *outname, const char *source, bool ok);
// The output of a shared run split into one file each for its sources, named in outs; false when
// it is not of the shape a shared run writes.
bool cppsplit(const char *outname, const std::vector<std::string> &members, std::vector<std::string> &outs);
void shinclude(int kind);       // SK_INCLUDE (also %INCLUDE), SK_DICTIONARY and SK_INVOKE
// Where an include was found: the directory it was looked up in, absolute (empty when unknown).
struct incfound {
  char where[INCDIRMAX];
  char path[INCPATHMAX]; // the name joined to its directory, as it was opened
  uint32_t mtime;
};

const char *vmsincspec(char *name); // module name of LIB(MODULE), else null; name rewritten in place
void increname(char *name);         // DEC forms, then the lower-case, logical-name and path switches
const char *incdir(const char *name); // absolute directory of a name, from the working directory
bool incdirin(const char *cwd, const char *name, char *out, int size); // the same from cwd
int incsearch(const char *name, bool usrinclude, incfound *found); // stream slot, 0 not found
int incopenin(const char *dir, const char *name, incfound *found); // dir/name opened, 0 not
void incsetpath(int depth, const char *name); // the frame's path: the name after its directory
bool incpush(int fp, const char *name, const incfound *found, int line, const char *saved); // false: refused

void dollardir(const char *line); // a line with '$' in column 1
// A message at the column of at in the directive line; line null: at the line.
void dirmsg(int number, const char *line, const char *at, const char *inserts = "");
void os32incl(const char *line, const char *args);
void dollarincl(const char *line, const char *args);

void hpifreset();                 // conditional compilation at the start of a file
void hpiffree();                  // and at its end
int hptoken(const char **text, const char **start); // the next token at *start; *text moves past it
void hpset(const char *line, const char *args);
void hpif(const char *line, const char *args);
void hpelse();
void hpendif();
bool hpswitch(const char *name, int len); // the newest setting of a switch, false when never set

// ======================================================================================
// Statement loop (parseunit.cpp)
// ======================================================================================

extern int blockunpaired; // BLOCK statements not yet closed by END BLOCK
extern int nmainprogs;    // main programs met so far
extern bool hostcontains; // the first statement of this turn ended a contained procedure of a host with CONTAINS
extern int fileeof;       // the statement loop met the end of the input (read by the driver)
extern bool allocguard;   // the statement allocates what its ASSOCIATED or ALLOCATED tests
extern labelrec *stmtlabel; // the label of the statement being handled, none without
extern int skipprocs;     // procedures refused past the scoping levels, passed over to their END

void parseunit();
void chkstmtseq(const stmtkey *row, int pendif, int pendwhere, int pendforall);
void seltype(const stmtkey *row);
void seluse(const stmtkey *row);
void selpointer();
void writesline(); // the "S" line of the data-export file for the current statement

// What a dispatched handler leaves the statement loop to do.
enum dispresult {
  DR_DONE = 0,         // the statement is handled
  DR_IFACTION = 1,     // a logical IF: its action statement follows in the buffer
  DR_WHEREACTION = 2,  // a WHERE statement: its assignment follows
  DR_FORALLACTION = 3, // a FORALL statement: its action follows
  DR_UNITEND = 4,      // an END or CONTAINS statement: only the last check follows
  DR_UNRECOGNISED = 5  // the kind has no handler: reported as an unrecognised statement
};

// Construct statements of later standards that the keyword table lacks (laterstmts.cpp).
void laterreset();                           // a unit's statements begin: no SELECT TYPE open
bool laterhead(int p);                       // ASSOCIATE(...) or SELECT TYPE(...) at p: no assignment
bool laterstmt(const stmtkey *row, int start); // the classified statement is one of them (unrecognised)
// In text passed over: a later opener or closer of a unit (the change of skipprocs in delta),
// or a later statement that is neither (delta 0); false for the others.
bool laterpass(const stmtkey *row, int start, int *delta);
bool seltypeend(const stmtkey *row);         // an END SELECT that closes a SELECT TYPE

int dispatch(const stmtkey *row); // the handler of the row's kind (dispatch.cpp)
int endstmt(bool fwdtypes);       // END statements; fwdtypes: forward types resolved first
int containsstmt();
