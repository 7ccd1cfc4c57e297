// Unit and format specifiers of the I/O statements: units (numbers, "*", internal files), formats
// (labels, "*", assigned formats, character expressions, namelist groups), the marks of the
// designators they name, and the customer-mode line of a list-directed READ.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cctype>

int listdirflag;


static bool intcode(int code)
{
  return code == DT_I1 || code == DT_I2 || code == DT_I4 || code == DT_I8 || code == DT_INT || code == DT_IC;
}

// The classes whose result is a designator the caller marks.
constexpr uint32_t DESIGCLASSES = EX_SCALAR | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT;

void iomarkdesig(uint32_t cls, uint64_t bits, int pos)
{
  if (!(cls & DESIGCLASSES) || !expres.sym) return;
  markdesig(&expres, bits, pos);
}

void ioreadline() { zebprintf("R %s %d\n", getfnameWithDir(curfile), stmtline); }

// A namelist group at the current name token: the group and its members are marked.
static int nmlgroup(int mode)
{
  locsym *g = loc_find((const char *)stmtbuf + tokpos, toklen, 0, SC_NML);
  if (!g || g->sclass != SC_NML) return 0;
  int pos = tokpos;
  markuse(g, QB_REF, pos);
  uint64_t bits = (mode & 4) ? QB_REF : QB_SET;
  for (symnode *m = g->members.list; m; m = m->next)
    if (m->sym) markuse(m->sym, bits, pos);
  return (mode & 4) ? 4 : 8;
}

int fmtspec(int mode)
{
  int pos = tokpos;
  if (tokkind == TT_NAME && (mode & 12)) {
    int r = nmlgroup(mode);
    if (r) return r;
  }
  // A digit string directly followed by "_" is the kind of a character literal, and one followed
  // by a dotted operator its operand: neither is a label.
  uint8_t after = nextchar(stmtpos);
  bool leadsexpr = tokkind == TT_INT && (after == '_' || (after == '.' && isalpha(nextchar(stmtpos + 1))));
  if (tokkind == TT_INT && !leadsexpr) {
    if (!(mode & 1)) {
      errmsg(156, "");
      return 0;
    }
    if (labelrec *label = getlabel()) uselabel(label, LBL_FMTREF);
    return 1;
  }
  if (tokis('*') && (mode & 2)) {
    listdirflag = 1;
    return 2;
  }
  // "(" opens a parenthesised format expression, as in READ ('(') // 'A)', V.
  if (tokkind != TT_NAME && tokkind != TT_CHAR && tokkind != TT_HOLL && !leadsexpr && !tokis('(')) {
    errmsg(156, "");
    return 0;
  }
  stmtpos = tokpos;
  uint32_t cls = expr(EX_VALUE | EX_SCALAR | EX_ARRAY | (langlevel != 1 ? EX_SECTION : 0));
  if (!cls) return 0;
  // A section of a CHARACTER array holds the format text as its elements run, like a whole one.
  if (cls == EX_VALUE || (cls == EX_SECTION && expres.type.code != DT_CHAR)) {
    if (expres.type.code == DT_CHAR) return 1;
    msgloc(pos);
    errmsg(154, "");
    return 0;
  }
  // A scalar INTEGER variable holds a format label given by ASSIGN; an INTEGER array holds the
  // format text itself, as FORTRAN 66 allowed.
  if ((mode & 1) && cls == EX_SCALAR && intcode(expres.type.code)) {
    iomarkdesig(cls, QB_REFLAB, pos);
    if (langlevel != 1) {
      msgloc(pos);
      errmsg(606, "");
    }
    return 1;
  }
  iomarkdesig(cls, QB_REF, pos);
  return 1;
}

int iounit(int mode)
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if ((mode & 2) && type == TT_OTHER && len == 1 && start < stmtlen && stmtbuf[start] == '*') {
    gettok();
    return 1;
  }
  int pos = start;
  // An internal file may be a section of a CHARACTER array, whose records its elements are.
  bool internal = (mode & 12) && langlevel != 1;
  uint32_t cls = expr(EX_VALUE | EX_SCALAR | EX_ARRAY | (internal ? EX_SECTION : 0));
  if (!cls) return 0;
  int code = expres.type.code;
  if (cls == EX_VALUE) {
    if (code == DT_CHAR && (mode & 16)) {
      msgloc(pos);
      condmsg(9098, "");
    }
  } else if (code == DT_CHAR && (mode & 12)) {
    iomarkdesig(cls, (mode & 8) ? QB_SET : QB_REF, pos);
  } else if (cls == EX_ARRAY || cls == EX_SECTION) {
    msgloc(pos);
    errmsg(156, "");
    return 0;
  } else {
    iomarkdesig(cls, QB_REF, pos);
  }
  int kw = typkwcode(code);
  if (kw == TK_LOGICAL || kw == TK_TYPE) {
    msgloc(pos);
    errmsg(82, "");
    return 0;
  }
  return 1;
}
