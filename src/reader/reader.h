// Source reader and statement recognition: the preprocessor hand-off, source lines and statement
// assembly, INCLUDE and directives, the tokenizer, the keyword classifier and the statement loop.
#pragma once

#include "../base/base.h"

// ======================================================================================
// Source reader and statement assembly (precharb.cpp)
// ======================================================================================

constexpr int STMTBUFSIZE = 32031; // statement buffer positions 1..32031 (0 holds nothing)
constexpr int MAXSTMTLINES = 999;  // source lines of one statement
constexpr int MAXSTMTBYTES = 31851;// bytes of those lines together, below this

// The assembled statement: upper case outside constants, blanks dropped, constants encoded as
// marker, two length bytes, end column, end line, characters, closing byte. Not a C string.
extern uint8_t stmtbuf[STMTBUFSIZE + 3];
extern uint8_t stmtflg[STMTBUFSIZE + 3];  // 1 blank before, 2 line break before
extern uint16_t stmtcol[STMTBUFSIZE + 3]; // 0-based column in its line (outside constants)
extern uint16_t stmtlin[STMTBUFSIZE + 3]; // 0-based statement line (outside constants)
extern int stmtbody; // first position of the statement text (after the label digits)
extern int stmtlen;  // position just after the text; stmtlen and stmtlen + 1 hold newlines
extern int stmtpos;  // scan position of the tokenizer
extern int stmtline; // first line of the statement in the main source file

// Recognition counts of the current statement, at nesting level 0.
extern int eqcount;
extern int arrowcount;
extern int dcoloncount;
extern int firstcolon;
extern int lvl0comma;
extern uint32_t hpfstmt;

enum prechret { PRE_LABEL = 1, PRE_EOF = -1, PRE_NOLABEL = -2, PRE_PINCLUDE = -3, PRE_PLIST = -4, PRE_PBAD = -5 };

extern int stmtcurline; // line of the statement's first line in its file

// The 0-based column and 1-based statement line index of a stmtbuf position.
void poslincol(int pos, int *col, int *line);
// The line of the INCLUDE statement of the innermost open include file; 0 outside include files.
int incparentline();

// The file and line being read, for the location of fatal messages; false when none.
bool srcposition(const char **path, int *line);

// ======================================================================================
// Source line reading: the statement's lines and the form in force (owned by the line reader)
// ======================================================================================

extern int freeform;    // 1 while free form is in force
extern int stmtcurline; // first line of the statement in the file being read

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
extern bool ctnameprobe;      // set by the classifier while it probes for a construct name

void gettok();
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
bool tokiseos();            // the current token is the end of the statement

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

constexpr int NSTMTKEYS = 159; // rows of the keyword table; one blank row follows them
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
const stmtkey *kindkey(int kind); // the row of a kind, none for SK_NONE or an unknown kind

// The current statement.
extern const stmtkey *curstmt; // row of the statement being handled; none without keyword
extern int curkind;            // its kind, 0 when none
extern char *ctname;           // construct name given before the statement (pool "local")

void clrstmt();
void setstmt(const stmtkey *row);
int isstmt(int kind);
int nokeystmt();
int isendunit(int kind);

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
extern int unitfirstline;     // line of the unit's first statement
extern int unitlastline;      // line of the unit's last statement so far

void stmtorderinit(); // per-unit reset of the sections, line markers and labels (unit begin)
int stmtorder(int latest, int own);
int stmtorderkind(int kind); // stmtorder with the kind's own pair from the keyword table
void implmain();

// ======================================================================================
// Statement loop (parseunit.cpp)
// ======================================================================================

extern int blockunpaired; // BLOCK statements not yet closed by END BLOCK
extern int nmainprogs;    // main programs met so far
extern bool hostcontains; // the first statement of this turn ended a contained procedure of a host with CONTAINS
