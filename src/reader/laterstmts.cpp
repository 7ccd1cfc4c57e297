// Statements of later Fortran standards that the keyword table does not hold: they are reported
// as unrecognised like any other, but none of them may be taken for a statement the table does
// hold: END ASSOCIATE and END CRITICAL are no END of the unit, TYPE IS inside SELECT TYPE is no
// TYPE statement, and the END SELECT of a SELECT TYPE closes it without a message. In text
// passed over, a MODULE PROCEDURE body counts as a procedure that its END PROCEDURE closes.
#include "reader.h"

#include "../statements/statements.h"

#include <cstring>

// SELECT TYPE constructs open in the unit, each with the SELECT CASE depth it was opened at.
constexpr int MAXSELTYPE = 64; // nesting beyond it: the END SELECT is judged as SELECT CASE's
static int seltypecase[MAXSELTYPE];
static int nseltype;

// The buffer text at p begins with kw.
static bool laterat(int p, const char *kw)
{
  for (int i = 0; kw[i]; i++, p++)
    if (p >= stmtlen || stmtbuf[p] != (uint8_t)kw[i]) return false;
  return true;
}

static bool namech(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The position after a leading construct name and its ':', else p.
static int pastctname(int p)
{
  int q = p;
  while (q < stmtlen && namech(stmtbuf[q])) q++;
  if (q == p || q >= stmtlen || stmtbuf[q] != ':' || (q + 1 < stmtlen && stmtbuf[q + 1] == ':')) return p;
  return q + 1;
}

// The text at p is a construct name or nothing up to the end of the statement.
static bool nameonly(int p)
{
  while (p < stmtlen && namech(stmtbuf[p])) p++;
  return p >= stmtlen;
}

void laterreset() { nseltype = 0; }

bool laterhead(int p)
{
  // A construct name ends at a lone ':' outside parentheses, which the statement assembly
  // counts: most statements have none, and their leading name is not read here.
  if (firstcolon) p = pastctname(p);
  if (p >= stmtlen || (stmtbuf[p] != 'A' && stmtbuf[p] != 'S')) return false; // most statements
  int open = laterat(p, "ASSOCIATE(") ? p + 9 : laterat(p, "SELECTTYPE(") ? p + 10 : 0;
  if (!open) return false;
  int close = matchparen(open);
  return close && close + 1 >= stmtlen;
}

// END followed by kw and at most a name.
static bool endof(const stmtkey *row, const char *kw)
{
  return row->kind == SK_END && laterat(stmtpos, kw) && nameonly(stmtpos);
}

static bool laterend(const stmtkey *row) { return endof(row, "ASSOCIATE") || endof(row, "CRITICAL"); }

// MODULE PROCEDURE with one name, outside an INTERFACE block: the body of a separate module
// procedure, closed by END PROCEDURE.
static bool modprocbody(const stmtkey *row, bool inintf)
{
  return row->kind == SK_MODULEPROCEDURE && !inintf && stmtpos < stmtlen && nameonly(stmtpos);
}

// The kinds of keyword a later statement may be taken for; every other statement is asked no
// more.
static bool laterkind(int kind)
{
  switch (kind) {
  case SK_END: case SK_TYPE:
    return true;
  default:
    return false;
  }
}

// The statements that laterstmt asks more of: kept out of line, so that the common statement
// passes through with nothing to save.
[[gnu::noinline]] static bool laterask(const stmtkey *row, int start)
{
  if (!row) {
    if (laterat(pastctname(start), "SELECTTYPE(") && nseltype < MAXSELTYPE) seltypecase[nseltype++] = casedepth;
    return false;
  }
  return laterend(row) || (row->kind == SK_TYPE && nseltype > 0 && laterat(stmtpos, "IS("));
}

bool laterstmt(const stmtkey *row, int start)
{
  if (row && !laterkind(row->kind)) return false;
  return laterask(row, start);
}

// INTERFACE blocks open in the text passed over, where MODULE PROCEDURE opens no body.
static int passintf;

bool laterpass(const stmtkey *row, int start, int *delta)
{
  *delta = 0;
  (void)start;
  if (!row) return true;
  if (row->kind == SK_INTERFACE || row->kind == SK_ABSTRACTINTERFACE) passintf++;
  if (row->kind == SK_ENDINTERFACE && passintf > 0) passintf--;
  if (modprocbody(row, passintf > 0)) *delta = 1;
  else if (!laterend(row)) return false;
  if (skipprocs + *delta == 0) passintf = 0;
  return true;
}

bool seltypeend(const stmtkey *row)
{
  if (row->kind != SK_ENDSELECT || nseltype == 0 || seltypecase[nseltype - 1] != casedepth) return false;
  nseltype--;
  return true;
}
