// The heading of a program unit above its first diagnostic: kind, name, file and line, and for a
// contained unit the line naming its host. It is held back until a diagnostic follows.
#include "base.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstring>

constexpr int UNITNAMEMAX = 24; // characters of the unit's name shown in its heading
constexpr int CTXMAX = 300;     // the host line: three names of at most 63 and the words
constexpr uint32_t SCOPE2BIT = 0x2000000; // attribute of a procedure declared by an interface body

// Unit classes that have a kind word of their own.
constexpr int UC_FUNC = 5, UC_SUB = 6, UC_PROG = 7, UC_BLKD = 8, UC_MODULE = 12;

static const char *kindword(int cls)
{
  switch (cls) {
  case UC_FUNC: return "     Function";
  case UC_SUB: return "   Subroutine";
  case UC_PROG: return "      Program";
  case UC_BLKD: return "   Block data";
  case UC_MODULE: return "       Module";
  default: return "   <outside of subprogram>";
  }
}

namespace {
// The heading text, built whole so that it is held back as one heading.
struct hdtext {
  char buf[2 * RPTLINE];
  int len = 0;
  int col; // output column at the end of the text
  // Every unit gets a heading, though few show one: a piece is copied whole, not by the byte.
  void put(const char *s, int n = -1)
  {
    if (n < 0) n = (int)strlen(s);
    int room = (int)sizeof buf - 1 - len;
    if (n > room) n = room;
    if (n <= 0) return;
    memcpy(buf + len, s, (size_t)n);
    len += n;
    const char *nl = (const char *)memrchr(s, '\n', (size_t)n);
    col = nl ? (int)(s + n - nl - 1) : col + n;
  }
  void blanks(int n)
  {
    int room = (int)sizeof buf - 1 - len;
    if (n > room) n = room;
    if (n <= 0) return;
    memset(buf + len, ' ', (size_t)n);
    len += n;
    col += n;
  }
  void padto(int c) { blanks(c - col); }
};
} // namespace

void prnunitlines(int cls, const char *name, const char *file, long line, const char *ctx)
{
  hdtext h;
  h.col = linelen;
  int w = pagewidth;
  h.put(kindword(cls));
  int c0 = h.col + 1;
  if (name) {
    h.put(" ");
    h.put(name, (int)strnlen(name, UNITNAMEMAX));
  }
  h.put("  ");
  char f[RPTLINE];
  static constexpr char fileword[] = "File ";
  constexpr int FILEWORD = (int)sizeof fileword - 1;
  int fl = FILEWORD + (int)strnlen(file, sizeof f - 1 - FILEWORD);
  memcpy(f, fileword, FILEWORD);
  memcpy(f + FILEWORD, file, (size_t)(fl - FILEWORD));
  f[fl] = 0;
  int room = w - h.col;
  if (room < fl) {
    h.put("\n");
    h.blanks(9);
    h.put(f, fl), h.put("  ");
    if (w - h.col > 13) h.padto(w - 13);
  } else if (room >= fl + 14) {
    if (w >= 77) {
      h.padto(40), h.put(f, fl), h.put("  "), h.padto(65);
    } else {
      if (fl + 14 + 40 > w) h.blanks(room - fl - 14);
      else h.padto(40);
      h.put(f, fl), h.put("  "), h.padto(w - 12);
    }
  } else {
    if (fl + 40 <= w && w > 51) h.padto(40);
    else if (fl <= 11 && room >= 12) h.blanks(room - 12);
    else h.blanks(room - fl);
    int fcol = h.col;
    h.put(f, fl), h.put("\n");
    h.blanks(fl < 12 && room < 12 ? w - 13 : fcol - 1);
  }
  h.put(" Line "), h.put(itoas(line)), h.put("\n");
  if (ctx) {
    if (c0 + (int)strlen(ctx) <= w) h.blanks(c0);
    h.put(ctx), h.put("\n\n");
  }
  outstrn(h.buf, h.len);
}

// The host line of a contained unit or an interface body, or null for none.
static const char *hostline(const locsym *unit, char *out, size_t size)
{
  const locsym *host = host_unit;
  if (unit_depth < 2 || !host) return nullptr;
  const locsym *outer = symhost(host);
  if (symattrs(unit) & SCOPE2BIT) {
    const char *intf = curintfname();
    if (!intf || !intf[0]) return nullptr;
    snprintf(out, size, "<Interface body of %s%s%s::%s>", outer ? symname(outer) : "", outer ? "::" : "",
             symname(host), intf);
  } else if (symclass(host) == UC_MODULE) {
    snprintf(out, size, "<Module subprog of %s>", symname(host));
  } else if (outer && symclass(outer) == UC_MODULE) {
    snprintf(out, size, "<Internal subprog of %s::%s>", symname(outer), symname(host));
  } else {
    snprintf(out, size, "<Internal subprog of %s>", symname(host));
  }
  return out;
}

static void unitheading(int cls, const locsym *unit, long line)
{
  if (!reportpass) return;
  if (liston && !globalchk) return;
  const char *name = unit ? symname(unit) : nullptr;
  // The units of the intrinsic modules' helper sources get no heading.
  if (curfile > 0 && helpersource(curfile)) return;
  char ctx[CTXMAX];
  const char *hl = unit ? hostline(unit, ctx, sizeof ctx) : nullptr;
  sethdmode(1);
  prnunitlines(cls, name, curfile > 0 ? getfname(curfile) : "", line, hl);
}

void prnunithdr(int cls, const locsym *unit) { unitheading(cls, unit, (long)stmtline); }

// The messages of a host's END come after its internal procedures' headings: its own heading,
// with its first line, is held back for them again.
void prnhostend(const locsym *unit)
{
  if (unit) unitheading(unit->sclass, unit, (long)unit->firstline);
}
