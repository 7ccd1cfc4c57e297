// The message records of the analysis database: every message raised in the reporting pass,
// filtered or not, appended to an anonymous temporary stream with its file, unit, context names,
// line, column and the texts of its inserts.
#include "base.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

constexpr int CTXNAME = 64;  // a context name: 63 characters and the NUL
constexpr int UNIT_FUNCTION = 5, UNIT_SUBROUTINE = 6; // unit classes that have context names

int msgrecfp;
uint32_t msgreccount;
int64_t msgrecend;

void errctx(const locsym *unit, int unitclass, const char **c1, const char **c2)
{
  static char host1[CTXNAME], host2[CTXNAME];
  *c1 = *c2 = nullptr;
  if (langlevel == 1 || !unit || (unitclass != UNIT_FUNCTION && unitclass != UNIT_SUBROUTINE)) return;
  const locsym *host = symhost(unit);
  if (!host || !symname(host)) return;
  snprintf(host1, sizeof host1, "%s", symname(host));
  *c1 = host1;
  // Only a module procedure contains procedures that have a host of their own.
  const locsym *outer = symhost(host);
  if (outer && symname(outer)) {
    snprintf(host2, sizeof host2, "%s", symname(outer));
    *c2 = host2;
  }
}

static void putu16(unsigned v)
{
  uint16_t x = (uint16_t)v;
  iwrite(msgrecfp, &x, sizeof x);
}

static void putu32(uint32_t v) { iwrite(msgrecfp, &v, sizeof v); }

static void putstr(const char *s, int n)
{
  if (n > 65535) n = 65535;
  putu16((unsigned)n);
  if (n > 0) iwrite(msgrecfp, s, n);
}

static void putstr(const char *s) { putstr(s ? s : "", s ? (int)strlen(s) : 0); }

void puterrrec(int number, const char *inserts)
{
  if (!msgrecfp) msgrecfp = iopen(nullptr, IO_UPDATE, nullptr, 0);
  const char *path = "", *unit = "", *c1 = " ", *c2 = " ";
  uint32_t line = 0;
  unsigned col = 0;
  if (msgloccode != -30002 && curfile > 0) {
    path = getfnameWithDir(curfile);
    unit = cur_unit ? symname(cur_unit) : "(outside)";
    if (cur_unit) {
      const char *a, *b;
      errctx(cur_unit, cur_unit_kind, &a, &b);
      if (a) c1 = a;
      if (b) c2 = b;
    }
  }
  if (msgloccode == -30001 || msgloccode == -30002 || msgloccode == -30003) {
    line = (uint32_t)msgxline;
    col = (unsigned)msgxcol;
    if (msgloccode == -30002 && curfile > 0) path = getfnameWithDir(curfile);
    if (msgfile && msgfile[0]) path = msgfile;
  } else if (msgloccode == -30000) {
    line = (uint32_t)incparentline();
  } else if (msgloccode > 0) {
    int c = 0, l = 0;
    poslincol(msgloccode, &c, &l);
    line = (uint32_t)(l + stmtcurline - 1);
    col = (unsigned)c;
  } else if (msgloccode < 0) {
    line = (uint32_t)msgline;
    col = (unsigned)(-1 - msgloccode);
  }
  putu16((unsigned)number);
  putstr(path);
  putstr(unit);
  putstr(c1);
  putstr(c2);
  putu32(line);
  putu16(col);
  int n = (int)strlen(inserts);
  putu16((unsigned)n);
  for (int i = 0; i < n; i++) {
    char text[MSGWRAPBUF + 2];
    bool sym = (inserts[i] | 32) == 'y';
    if (sym) text[0] = '@';
    int len = insertext(i, inserts[i], text + sym, MSGWRAPBUF + 1);
    putstr(text, len + sym);
  }
  msgreccount++;
  msgrecend = itell(msgrecfp);
}
