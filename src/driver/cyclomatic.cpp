// The cyclomatic-complexity temporary file of -A: one line a program unit (path and name, kind,
// first line, line count, decisions), sorted in place by the system sort command at the end.
#include "driver.h"

#include "../expr/expr.h"
#include "../symbols/symbols.h"

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

char cyclotmp[CYCLOPATH];
int cyclomaxlen;
static FILE *cyclofp;

void cycloopen()
{
  snprintf(cyclotmp, sizeof cyclotmp, "%s", vtmpnam(0));
  cyclofp = fopen(cyclotmp, "w");
  if (!cyclofp) sysmsg("F-VGOPN", "can't create file %s\n", cyclotmp);
  regtemp(cyclotmp);
}

static const char *kindtext(int cls, char *buf, size_t size)
{
  switch (cls) {
  case SC_FUNC: return "FUN";
  case SC_SUB: return "SUB";
  case SC_PROG: return "PRG";
  case SC_VAR: return "FCN";
  default: snprintf(buf, size, "%d", cls); return buf;
  }
}

void cycloline(const locsym *unit)
{
  if (!cyclofp || !unit) return;
  const char *path = cursrc ? cursrc->path : "";
  const char *name = unit->name ? unit->name : "";
  char kind[16];
  long first = unit->firstline;
  long count = (long)unit->lastline - first + 1;
  fprintf(cyclofp, "%s::%s (%s) %ld %ld %d\n", path, name, kindtext(unit->sclass, kind, sizeof kind), first, count,
          decisions);
  int len = (int)(strlen(path) + strlen(name));
  if (len > cyclomaxlen) cyclomaxlen = len;
}

// Puts a text in single quotes for the shell, so that no character of it is special there.
static void shellquote(char *out, size_t size, const char *text)
{
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  put('\'');
  for (const char *p = text; *p; p++) {
    if (*p != '\'') put(*p);
    else
      for (const char *q = "'\\''"; *q; q++) put(*q);
  }
  put('\'');
  out[n] = 0;
}

void cyclosortfile()
{
  if (!cyclofp) return;
  if (fclose(cyclofp) != 0) sysmsg("@F-STMWRT", "\ncan't write to %s", cyclotmp);
  cyclofp = nullptr;
  const char *key = nullptr;
  switch (cyclosort) {
  case 1: key = "-k1"; break;
  case 2: key = "-k2"; break;
  case 4: key = "-rnk4"; break;
  case 5: key = "-rnk5"; break;
  default: return; // the order of analysis is kept
  }
  char quoted[4 * CYCLOPATH + 3];
  shellquote(quoted, sizeof quoted, cyclotmp);
  char cmd[2 * sizeof quoted + 64];
  snprintf(cmd, sizeof cmd, "LC_ALL=C sort %s -o %s %s", key, quoted, quoted);
  flushreport();
  fflush(stdout);
  int rc = system(cmd);
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0)
    sysmsg("W-VGSORT", "\nthe sort of %s failed; the table keeps the order of analysis\n", cyclotmp);
}
