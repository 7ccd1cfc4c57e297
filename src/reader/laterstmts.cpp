// Construct statements of later Fortran standards that the keyword table does not hold: they are
// reported as unrecognised like any other, but none of them may be taken for a statement the
// table does hold: END ASSOCIATE and END CRITICAL are no END of the unit, TYPE IS inside SELECT
// TYPE is no TYPE statement, and the END SELECT of a SELECT TYPE closes it without a message.
#include "reader.h"

#include "../statements/statements.h"

// SELECT TYPE constructs open in the unit, each with the SELECT CASE depth it was opened at.
constexpr int MAXSELTYPE = 64; // nesting beyond it: the END SELECT is judged as SELECT CASE's
static int seltypecase[MAXSELTYPE];
static int nseltype;

// The buffer text at p is kw (whole: to the end of the statement when whole is set).
static bool laterat(int p, const char *kw, bool whole)
{
  for (int i = 0; kw[i]; i++, p++)
    if (p >= stmtlen || stmtbuf[p] != (uint8_t)kw[i]) return false;
  return !whole || p >= stmtlen;
}

// The position after a leading construct name and its ':', else p.
static int pastctname(int p)
{
  int q = p;
  while (q < stmtlen && ((stmtbuf[q] >= 'A' && stmtbuf[q] <= 'Z') || (stmtbuf[q] >= '0' && stmtbuf[q] <= '9') ||
                         stmtbuf[q] == '_'))
    q++;
  if (q == p || q >= stmtlen || stmtbuf[q] != ':' || (q + 1 < stmtlen && stmtbuf[q + 1] == ':')) return p;
  return q + 1;
}

// The text at p is a construct name or nothing up to the end of the statement.
static bool nameonly(int p)
{
  for (; p < stmtlen; p++) {
    uint8_t c = stmtbuf[p];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

void laterreset() { nseltype = 0; }

bool laterhead(int p)
{
  p = pastctname(p);
  int open = laterat(p, "ASSOCIATE(", false) ? p + 9 : laterat(p, "SELECTTYPE(", false) ? p + 10 : 0;
  if (!open) return false;
  int close = matchparen(open);
  return close && close + 1 >= stmtlen;
}

bool laterstmt(const stmtkey *row, int start)
{
  if (!row) {
    if (laterat(pastctname(start), "SELECTTYPE(", false) && nseltype < MAXSELTYPE) seltypecase[nseltype++] = casedepth;
    return false;
  }
  if (row->kind == SK_END)
    return (laterat(stmtpos, "ASSOCIATE", false) || laterat(stmtpos, "CRITICAL", false)) && nameonly(stmtpos);
  return row->kind == SK_TYPE && nseltype > 0 && laterat(stmtpos, "IS(", false);
}

bool seltypeend(const stmtkey *row)
{
  if (row->kind != SK_ENDSELECT || nseltype == 0 || seltypecase[nseltype - 1] != casedepth) return false;
  nseltype--;
  return true;
}
