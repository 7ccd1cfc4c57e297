// CYCLE and EXIT: the construct they leave, the innermost DO or the construct they name, found on
// the construct stack, with the flow event and the construct-name lines of the data-export file.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

static bool isdo(const nestent &e) { return e.kind == NEST_DO || e.kind == NEST_LABDO; }

// Fortran 2008 lets an EXIT that names its construct leave any construct, not only a DO.
static bool anyexit(int kind) { return kind == SK_EXIT && langlevel != 1 && f2003rules; }

// The named search: true when a DO construct of the name encloses the statement.
static bool nameddo(int kind)
{
  bool met = false;
  for (int d = nestdepth; d >= 1; d--) {
    const char *name = nesttab[d].ctname;
    if (!name || (int)strlen(name) != toklen || memcmp(name, stmtbuf + tokpos, (size_t)toklen) != 0) continue;
    met = true;
    zebprintf("L %s %d %d %s %d %d\n", getfnameWithDir(curfile), stmtline, kind, name, 1, d);
    if (isdo(nesttab[d]) || anyexit(kind)) return true;
  }
  char name[CTNAMELEN + 1];
  int n = toklen < CTNAMELEN ? toklen : CTNAMELEN;
  memcpy(name, stmtbuf + tokpos, (size_t)n);
  name[n] = 0;
  msgargs[0].setstr(name);
  errmsg(met ? 713 : 712, "s");
  return false;
}

static bool namefollows()
{
  int pos = stmtpos, start, len, type;
  peektok(&pos, &start, &len, &type);
  return type == TT_NAME;
}

static void leaveloop(int kind, int event)
{
  int at = curstmt ? stmtpos - (int)strlen(curstmt->keyword) : stmtpos;
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  if (local_checks_on) {
    int d = nestdepth;
    while (d >= 1 && !isdo(nesttab[d])) d--;
    if (d < 1 && !(anyexit(kind) && namefollows())) {
      msgloc(at);
      errmsg(711, "");
      return;
    }
  }
  gettok();
  if (tokiseos()) {
    if (local_checks_on) flow_event(event, nullptr);
    return;
  }
  if (tokkind == TT_NAME) {
    if (local_checks_on) {
      if (!nameddo(kind)) return;
      flow_event(event, nullptr);
    }
    gettok();
  }
  expeos(0);
}

void shcycle() { leaveloop(SK_CYCLE, FLOW_EV_CYCLE); }
void shexit() { leaveloop(SK_EXIT, FLOW_EV_EXIT); }
