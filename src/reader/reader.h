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

// ======================================================================================
// Statement loop (parseunit.cpp)
// ======================================================================================

extern int blockunpaired; // BLOCK statements not yet closed by END BLOCK
extern int nmainprogs;    // main programs met so far
