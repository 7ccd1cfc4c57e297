// The report writer: text gathered into lines, lines passed on through the heading mode (a
// heading is held back until a line follows it) to the page writer, which starts pages with
// their header and page number when a page length is set.
#include "base.h"

#include <cstring>

int outfpno;
FILE *outfp;
int pagewidth = 79;
int pagelen;
int linesleft;
int pagenum;
char hdrbuf[RPTHDR];
int hdrlen;
char linebuf[RPTLINE + 1];
int linelen;
bool ztestmode;

static bool hdmode;              // the next finished line is a heading, held back
static char pendhd[RPTLINE + 1]; // the heading held back
static int pendlen;              // its length; 0 when none is pending

void outstr(const char *text) { outstrn(text, (long)strlen(text)); }

void outstrn(const char *text, long n)
{
  if (n < 0) interr("outstrn");
  if (n == 0) return;
  bool endsline = text[n - 1] == '\n';
  long room = RPTLINE - linelen;
  if (n <= room) {
    memcpy(linebuf + linelen, text, (size_t)n);
    linelen += (int)n;
  } else {
    memcpy(linebuf + linelen, text, (size_t)room);
    linelen = RPTLINE;
    // A line cut short still ends the line it completes.
    if (endsline) linebuf[RPTLINE - 1] = '\n';
  }
  if (endsline) {
    int len = linelen;
    linelen = 0;
    emitline(linebuf, len);
  }
}

// In runs of one piece: a run that passes the line's room is cut just as single blanks would be.
void outblanks(int n)
{
  static const char blanks[] = "                                ";
  constexpr int RUN = (int)sizeof blanks - 1;
  for (; n > 0; n -= RUN) outstrn(blanks, n < RUN ? n : RUN);
}

void outint(int64_t value) { outstr(itoas(value)); }

void outintw(uint64_t value, int width)
{
  char buf[32];
  if (width < 1) return;
  if (width > (int)sizeof buf - 1) width = (int)sizeof buf - 1;
  outstrn(utoaw(value, width, buf), width);
}

// The rule of a section banner: as long as the page width, at most 79 '*', and a newline.
static void writerule()
{
  static char rule[RULEMAX + 1];
  int n = pagewidth < RULEMAX ? pagewidth : RULEMAX;
  memset(rule, '*', (size_t)n);
  rule[n] = '\n';
  pagewrite(rule, n + 1);
}

void emitline(const char *line, int length)
{
  if (hdmode) {
    memcpy(pendhd, line, (size_t)length);
    pendlen = length;
  } else if (pendlen == 0) {
    pagewrite(line, length);
  } else {
    pagewrite("\n", 1);
    writerule();
    if (linesleft >= 0 && linesleft < 5) {
      linesleft = 0;
      writerule();
    }
    int n = pendlen;
    pendlen = 0;
    pagewrite(pendhd, n);
    pagewrite(line, length);
  }
  hdmode = false;
}

// Start a page: with paging the header carries the page number and is followed by an empty line;
// without paging the header is written once, as it stands, and pages never end.
static void startpage()
{
  linesleft = pagelen - 1;
  pagenum++;
  if (pagelen <= 0) {
    if (hdrlen > 0) iwrite(outfpno, hdrbuf, hdrlen);
    return;
  }
  if (hdrlen == 0) return;
  int at = pagewidth - 6;
  if (at > RPTHDR - 24) at = RPTHDR - 24;
  while (hdrlen < at) hdrbuf[hdrlen++] = ' ';
  const char *num = itoas(pagenum);
  size_t nl = strlen(num);
  memcpy(hdrbuf + at, num, nl);
  hdrlen = at + (int)nl;
  hdrbuf[hdrlen++] = '\n';
  // The form feed that separates pages is not wanted before the first one.
  int skip = pagenum == 1 && hdrbuf[0] == '\f' ? 1 : 0;
  iwrite(outfpno, hdrbuf + skip, hdrlen - skip);
  iwrite(outfpno, "\n", 1);
  linesleft--;
}

// Each line of the bytes counts against the page, so that no page outgrows its length.
void pagewrite(const char *bytes, int n)
{
  int from = 0;
  while (from < n) {
    const char *nl = (const char *)memchr(bytes + from, '\n', (size_t)(n - from));
    int to = nl ? (int)(nl - bytes) + 1 : n;
    if (linesleft == 0 || (pagelen > 0 && linesleft < 0)) startpage();
    iwrite(outfpno, bytes + from, to - from);
    if (pagelen > 0 && (nl || from == 0)) linesleft--;
    from = to;
  }
}

void sethdmode(int flag) { hdmode = flag != 0; }

void dropheading() { pendlen = 0; }

void setoutfp(int slot)
{
  if (slot != outfpno) pagenum = 0;
  outfpno = slot;
  setmsgfp(slot);
  outfp = myfpno(slot);
}

void flushreport()
{
  if (outfp) fflush(outfp);
}
