// The module USE statement: the optional module nature and the module name; in the dependency
// scan the use is recorded for the ordering of the files. The import of the module's entities
// waits for the module table.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

constexpr int USEMODLEN = 63; // characters of a module name that count

static bool tokisword(const char *word)
{
  int n = 0;
  while (word[n]) n++;
  if (tokkind != TT_NAME || toklen != n) return false;
  for (int i = 0; i < n; i++)
    if (stmtbuf[tokpos + i] != (uint8_t)word[i]) return false;
  return true;
}

// ", INTRINSIC ::" or ", NON_INTRINSIC ::" after the keyword; -2 when reported.
static int usenature()
{
  gettok();
  if (!tokisword("INTRINSIC") && !tokisword("NON_INTRINSIC")) {
    errmsg(863, "");
    return -2;
  }
  return expdcolon(1);
}

void shuse(const stmtkey *row)
{
  (void)row;
  if (!stmtorderkind(curkind)) return;
  gettok();
  if (tokkind == TT_OTHER && tokchar == ',') {
    if (usenature() != 0) return;
    gettok();
  }
  if (tokkind != TT_NAME) {
    errmsg(609, "");
    return;
  }
  char name[USEMODLEN + 1];
  int n = toklen < USEMODLEN ? toklen : USEMODLEN;
  for (int i = 0; i < n; i++) name[i] = (char)stmtbuf[tokpos + i];
  name[n] = 0;
  if (depscan) mkdepuse(name);
}
