// Assignment, ASSIGN, CALL and CONTINUE in the form the statement loop needs until their
// analysis is built: the statement-order check, with a statement-function definition told from
// an assignment by its form while the executable part has not begun and handed to its handler.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

// name(dummy, ...) = at the scan position, the dummies plain names.
static bool stmtfuncform()
{
  int p = stmtpos;
  if (p >= stmtlen || !(stmtbuf[p] >= 'A' && stmtbuf[p] <= 'Z')) return false;
  while (p < stmtlen && isnamechar(stmtbuf[p])) p++;
  if (p >= stmtlen || stmtbuf[p] != '(') return false;
  p++;
  if (p < stmtlen && stmtbuf[p] == ')') return p + 1 < stmtlen && stmtbuf[p + 1] == '=';
  for (;;) {
    if (p >= stmtlen || !(stmtbuf[p] >= 'A' && stmtbuf[p] <= 'Z')) return false;
    while (p < stmtlen && isnamechar(stmtbuf[p])) p++;
    if (p >= stmtlen) return false;
    if (stmtbuf[p] == ')') return p + 1 < stmtlen && stmtbuf[p + 1] == '=';
    if (stmtbuf[p] != ',') return false;
    p++;
  }
}

void shassignment()
{
  if (passno == 0) return;
  if (stmt_section > SECT_STMTFN || !stmtfuncform()) {
    stmtorder(SECT_EXEC, SECT_EXEC);
    return;
  }
  if (!stmtorder(SECT_STMTFN, SECT_STMTFN)) return;
  gettok();
  locsym *fn = loc_lookup((const char *)stmtbuf + tokpos, toklen, LK_INSERT, 0);
  gettok();
  if (fn) shstmtfunc(fn);
}

void shassign()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  gettok();
  if (tokkind == TT_INT && local_checks_on) uselabel(getlabel(), LBL_ASSIGN);
}

void shcall() { stmtorderkind(curkind); }
void shcontinue() { stmtorderkind(curkind); }
