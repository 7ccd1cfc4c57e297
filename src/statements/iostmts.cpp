// The I/O statements: the forms without and with a parenthesised control list, the control list
// checked against the keyword table of the dialect and language level, and the value each keyword
// takes; the lists of DEFINE FILE and the ENCODE and DECODE buffers.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// I/O statement numbers of the keyword table.
enum iono { IO_ACCEPT = 1, IO_DECODE = 4, IO_ENCODE = 6, IO_INQUIRE = 9, IO_READ = 12, IO_WRITE = 17 };



static bool tokword(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

// The token at the scan position is a name followed by "=" (not "==").
static bool keywordahead()
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  return type == TT_NAME && nextchar(p) == '=' && nextchar(p + 1) != '=';
}

// ======================================================================================
// Control-list values
// ======================================================================================

static int exprmark(uint32_t classes, uint64_t bits)
{
  int pos = stmtpos;
  uint32_t cls = expr(classes);
  if (!cls) return 0;
  if (bits) iomarkdesig(cls, bits, pos);
  return 1;
}

static int labelval()
{
  gettok();
  if (tokkind != TT_INT) {
    errmsg(26, "");
    return 0;
  }
  labelrec *label = getlabel();
  if (local_checks_on && label) {
    uselabel(label, LBL_BRANCH);
    flow_cond_jump(label);
  }
  return 1;
}

// INTEGER or CHARACTER, then ASCENDING or DESCENDING, after the bounds of a KEY field.
static int keyword2(const char *a, const char *b)
{
  gettok();
  if (!tokword(a) && !tokword(b)) {
    errmsg(58, "");
    return 0;
  }
  gettok();
  return 1;
}

// KEY = (start:end[:type[:order]], ...).
static int keyval()
{
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return 0;
  }
  do {
    if (!expr(EX_VALUE)) return 0;
    gettok();
    if (!tokis(':')) {
      errmsg(87, "");
      return 0;
    }
    if (!expr(EX_VALUE)) return 0;
    gettok();
    if (tokis(':') && !keyword2("INTEGER", "CHARACTER")) return 0;
    if (tokis(':') && !keyword2("ASCENDING", "DESCENDING")) return 0;
  } while (tokis(','));
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  return 1;
}

int ioctlval(char letter)
{
  switch (letter) {
  case 'C': case 'E': case 'I': case 'L': case 'R': case 'Y': case 'Z': return exprmark(EX_VALUE, 0);
  case 'c': case 'i': case 'l': case 'v': return exprmark(EX_SCALAR, QB_SET);
  case '?': return exprmark(EX_VALUE | EX_SCALAR | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR, QB_INDET);
  case 'W': return exprmark(EX_VALUE | EX_SCALAR | EX_ARRAY, QB_REF);
  case 'P': return exprmark(EX_PROC, QB_REF);
  case 'F': gettok(); return fmtspec(1 | 2) != 0;
  case 'f': gettok(); return fmtspec(1) != 0;
  case 'N': gettok(); return fmtspec(4) != 0;
  case 'n': gettok(); return fmtspec(8) != 0;
  case 'S': return labelval();
  case 'J': return iounit(3);
  case 'U': return iounit(11);
  case 'O': return iounit(27);
  case 'u': return iounit(7);
  case 'o': return iounit(23);
  case 'K': return keyval();
  case 'X': return 1;
  default: interr("ioctlval");
  }
  return 0;
}

// ======================================================================================
// The control list
// ======================================================================================

// The keywords of the current control list so far, to find one given twice; the unit and the
// format given by position count as UNIT= and FMT=.
constexpr int MAXCTLKW = 40; // far more than any list holds; past it no more repeats are found
static const char *ctlseen[MAXCTLKW];
static int ctlseencnt;

static void ctlclear() { ctlseencnt = 0; }

// Notes a keyword of the list; 860 when it was given before.
static void ctlnote(const char *keyword)
{
  for (int i = 0; i < ctlseencnt; i++)
    if (strcmp(ctlseen[i], keyword) == 0) {
      errmsg(860, "");
      return;
    }
  if (ctlseencnt < MAXCTLKW) ctlseen[ctlseencnt++] = keyword;
}

int ioctllist(const stmtkey *row, int positional)
{
  int io = row ? row->iono : 0;
  for (bool first = positional != 0;; first = false) {
    int p = stmtpos, start, len, type;
    peektok(&p, &start, &len, &type);
    bool eq = nextchar(p) == '=' && nextchar(p + 1) != '=';
    const uint8_t *name = stmtbuf + start;
    const iokw *kw = type == TT_NAME ? iokwfind(io, name, len) : nullptr;
    if (first && (type != TT_NAME || !eq) && !(kw && kw->code[io - 1] == 'X')) return 1;
    gettok();
    if (type != TT_NAME) {
      errmsg(532, "");
      return 2;
    }
    char letter = kw ? kw->code[io - 1] : eq ? '?' : 'X';
    if (!kw) {
      msgargs[0].settext((const char *)name, len);
      errmsg(232, "f");
    } else if (eq) {
      ctlnote(kw->keyword);
    }
    if (letter != 'X') {
      if (!eq) {
        msgargs[0].settext((const char *)name, len);
        errmsg(231, "f");
        return 2;
      }
      gettok();
      listdirflag = 0;
      if (!ioctlval(letter)) return 2;
      if (listdirflag && io == IO_READ) ioreadline();
    }
    gettok();
    if (tokis(',')) continue;
    if (tokis(')')) return 0;
    errmsg(tokiseos() ? 7 : 25, "");
    return 2;
  }
}

// After a positional item: ")" ends the control list, a comma continues it with keyword items.
static int ctlrest(const stmtkey *row)
{
  gettok();
  if (tokis(')')) return 1;
  if (tokis(',')) return ioctllist(row, 0) == 0;
  errmsg(tokiseos() ? 7 : 25, "");
  return 0;
}

// ======================================================================================
// Statement forms
// ======================================================================================

static void endlist(uint32_t mode)
{
  if (iolistopt(mode)) expeos(1);
}

// READ f, list and the like: the format, then a comma and the list.
static void noparen(int kind, int fmode, uint32_t mode)
{
  gettok();
  int r = fmtspec(fmode);
  if (!r) return;
  if (r == 2 && (kind == SK_READ || kind == SK_ACCEPT)) ioreadline();
  if (r == 8) {
    expeos(1);
    return;
  }
  gettok();
  if (tokiseos()) return;
  if (!tokis(',')) {
    errmsg(36, "");
    return;
  }
  endlist(mode);
}

// DEFINE FILE u(m, n, U, v), ...
static void definefile()
{
  for (;;) {
    if (!iounit(1)) return;
    if (explpar(1)) return;
    for (int i = 0; i < 2; i++) {
      int pos = stmtpos;
      if (!expr(EX_VALUE)) return;
      if (expres.type.code != DT_UNK && !typnumeric(expres.type.code)) {
        msgloc(pos);
        errmsg(82, "");
        return;
      }
      gettok();
      if (!tokis(',')) {
        errmsg(36, "");
        return;
      }
    }
    gettok();
    if (!tokword("U")) {
      errmsg(156, "");
      return;
    }
    gettok();
    if (!tokis(',')) {
      errmsg(36, "");
      return;
    }
    int pos = stmtpos;
    if (!expr(EX_SCALAR) || expres.sym->sclass != SC_VAR) {
      msgloc(pos);
      errmsg(156, "");
      return;
    }
    markuse(expres.sym, QB_SET, pos);
    if (exprpar(1)) return;
    gettok();
    if (!tokis(',')) break;
  }
  expeos(0);
}

// ENCODE and DECODE: OS/32 (buffer, format); elsewhere (count, format, buffer[, keywords]).
static void encodedecode(const stmtkey *row, bool encode)
{
  gettok();
  uint64_t bufbits = encode ? QB_SET : QB_REF;
  if (dialect & DIA_OS32) {
    if (!exprmark(EX_SCALAR | EX_ARRAY, bufbits)) return;
    gettok();
    if (!tokis(',')) {
      errmsg(36, "");
      return;
    }
    gettok();
    if (!fmtspec(1) || exprpar(1)) return;
  } else {
    if (!expr(EX_VALUE)) return;
    gettok();
    if (!tokis(',')) {
      errmsg(36, "");
      return;
    }
    gettok();
    if (!fmtspec(1)) return;
    gettok();
    if (!tokis(',')) {
      errmsg(36, "");
      return;
    }
    if (!exprmark(encode ? EX_SCALAR | EX_ARRAY : EX_VALUE | EX_SCALAR | EX_ARRAY, bufbits)) return;
    gettok();
    if (tokis(',')) {
      if (ioctllist(row, 0)) return;
    } else if (!tokis(')')) {
      errmsg(7, "");
      return;
    }
  }
  endlist(encode ? IOL_OUTPUT : IOL_INPUT);
}

// BACKSPACE, CLOSE, ENDFILE, INQUIRE, OPEN, REWIND, UNLOCK with "(".
static void auxctl(const stmtkey *row, int kind)
{
  gettok();
  if (kind == SK_INQUIRE && langlevel != 1 && stmtpos + 8 <= stmtlen &&
      memcmp(stmtbuf + stmtpos, "IOLENGTH", 8) == 0 && nextchar(stmtpos + 8) == '=') {
    gettok();
    gettok();
    if (!exprmark(EX_SCALAR, QB_SET) || exprpar(1)) return;
    endlist(IOL_OUTPUT);
    return;
  }
  int r = ioctllist(row, 1);
  if (r == 2) return;
  if (r == 1) ctlnote("UNIT");
  if (r == 1 && (!iounit(1) || !ctlrest(row))) return;
  expeos(1);
}

// DELETE, FIND, READ, REWRITE, WRITE with "(".
static void dataxfer(const stmtkey *row, int kind)
{
  bool read = kind == SK_READ, write = kind == SK_WRITE;
  int umode = read ? 7 : write ? 11 : 3;
  int fmode = read ? 11 : write ? 7 : 3;
  gettok();
  int r = ioctllist(row, 1);
  if (r == 2) return;
  if (r == 1) {
    ctlnote("UNIT");
    if (!iounit(umode)) return;
    if (kind != SK_REWRITE && nextchar(stmtpos) == 'r') {
      gettok();
      if (!expr(EX_VALUE)) return;
    }
    bool ctlonly = kind == SK_DELETE || kind == SK_FIND;
    gettok();
    if (tokis(',') && !ctlonly && !keywordahead()) {
      gettok();
      ctlnote("FMT");
      int f = fmtspec(fmode);
      if (!f) return;
      if (f == 2 && read) ioreadline();
      gettok();
    }
    if (tokis(',')) {
      if (ioctllist(row, 0)) return;
    } else if (!tokis(')')) {
      errmsg(tokiseos() ? 7 : 25, "");
      return;
    }
  }
  if (kind == SK_DELETE || kind == SK_FIND) expeos(1);
  else endlist(read ? IOL_INPUT : IOL_OUTPUT);
}

static void withparen(const stmtkey *row, int kind)
{
  switch (kind) {
  case SK_ACCEPT: case SK_DEFINEFILE: case SK_PRINT: case SK_PUNCH: case SK_TYPE:
    gettok();
    errmsg(6, "");
    return;
  case SK_BACKSPACE: case SK_CLOSE: case SK_ENDFILE: case SK_INQUIRE: case SK_OPEN: case SK_REWIND:
  case SK_UNLOCK:
    auxctl(row, kind);
    return;
  case SK_DECODE: case SK_ENCODE:
    encodedecode(row, kind == SK_ENCODE);
    return;
  case SK_DELETE: case SK_FIND: case SK_READ: case SK_REWRITE: case SK_WRITE:
    dataxfer(row, kind);
    return;
  default: return;
  }
}

static void withoutparen(int kind)
{
  switch (kind) {
  case SK_ACCEPT: case SK_READ: noparen(kind, 1 | 2 | 8, IOL_INPUT); return;
  case SK_PRINT: case SK_PUNCH: case SK_TYPE: noparen(kind, 1 | 2 | 4, IOL_OUTPUT); return;
  case SK_WRITE:
    condmsg(9099, "");
    noparen(kind, 1 | 2, IOL_OUTPUT);
    return;
  case SK_BACKSPACE: case SK_ENDFILE: case SK_REWIND: case SK_UNLOCK:
    if (iounit(1)) expeos(1);
    return;
  case SK_CLOSE: case SK_DECODE: case SK_ENCODE: case SK_FIND: case SK_INQUIRE: case SK_OPEN: case SK_REWRITE:
    gettok();
    errmsg(17, "");
    return;
  case SK_DEFINEFILE: definefile(); return;
  case SK_DELETE:
    // DELETE UNIT=u names the unit by its keyword.
    if (keywordahead() && stmtpos + 4 <= stmtlen && memcmp(stmtbuf + stmtpos, "UNIT", 4) == 0) {
      gettok();
      gettok();
    }
    if (iounit(1 | 2 | 8)) expeos(1);
    return;
  default: return;
  }
}

// The "(" after READ, ACCEPT, PRINT, PUNCH or TYPE opens a format expression, not a control list,
// when its ")" is followed by the comma before the list or by a concatenation.
static bool formatparen(int kind)
{
  if (kind != SK_READ && kind != SK_ACCEPT && kind != SK_PRINT && kind != SK_PUNCH && kind != SK_TYPE) return false;
  int close = matchparen(stmtpos);
  if (!close) return false;
  uint8_t c = nextchar(close + 1);
  return c == ',' || (c == '/' && nextchar(close + 2) == '/');
}

void shiolt(const stmtkey *row)
{
  // TYPE as an output statement is executable, whatever its declaration row says.
  if (!stmtorder(SECT_EXEC, SECT_EXEC) || passno == 0) return;
  int kind = row ? row->kind : curkind;
  ctlclear();
  if (nextchar(stmtpos) == '(' && !formatparen(kind)) withparen(row, kind);
  else withoutparen(kind);
}
