// Page headers: the full header that heads the report (banner, title, run date and time, page
// number when paging) and the header of each report section.
#include "base.h"

#include "../global/global.h"

#include <cstring>

constexpr int HDRTITLE = RPTHDR - 120; // title characters kept, leaving room for the other fields

static void padfield(const char *text, int width) { strcatpad(hdrbuf, text, width > 0 ? width : 0); }

// The title as a header holds it: at most HDRTITLE characters.
static void cliptitle(char *t, const char *title)
{
  strncpy(t, title, HDRTITLE);
  t[HDRTITLE] = 0;
}

const char *mkpagehdr(const char *title)
{
  char t[HDRTITLE + 1];
  cliptitle(t, title);
  int w = pagewidth;
  bool paging = pagelen > 0;
  hdrbuf[0] = 0;
  if (ztestmode) {
    padfield(BANNER, w - 12);
    if (paging) strcat(hdrbuf, "Page 1");
  } else if (w < 46) {
    padfield(BANNER, 14), strcat(hdrbuf, t), strcat(hdrbuf, " ");
    padfield(rundate, 12), strcat(hdrbuf, runtime);
  } else if (w <= 50) {
    padfield(BANNER, 15), padfield(t, w - 37), strcat(hdrbuf, " ");
    padfield(rundate, 12), strcat(hdrbuf, runtime);
  } else if (!paging) {
    padfield(BANNER, 16), padfield(t, w - 39), strcat(hdrbuf, " ");
    padfield(rundate, 13), padfield(runtime, 9);
  } else if (w <= 56) {
    padfield(BANNER, 13), padfield(t, w - 42), strcat(hdrbuf, " ");
    padfield(rundate, 12), padfield(runtime, 10), strcat(hdrbuf, "Page 1");
  } else {
    padfield(BANNER, 16), padfield(t, w - 47), strcat(hdrbuf, " ");
    padfield(rundate, 13), padfield(runtime, 11), strcat(hdrbuf, "Page 1");
  }
  strcat(hdrbuf, "\n");
  hdrlen = (int)strlen(hdrbuf);
  return hdrbuf;
}

// With paging the header ends where the page writer puts the page number.
void mksecthdr(const char *title)
{
  char t[HDRTITLE + 1];
  cliptitle(t, title);
  int w = pagewidth;
  bool paging = pagelen > 0;
  hdrbuf[0] = 0;
  if (!paging) {
    padfield(BANNER, 16), padfield(t, w - 16), strcat(hdrbuf, "\n");
  } else {
    strcat(hdrbuf, "\f");
    if ((int)strlen(t) <= w - 30) padfield(BANNER, 16), padfield(t, w - 31), strcat(hdrbuf, "   Page ");
    else padfield(BANNER, 13), padfield(t, w - 26), strcat(hdrbuf, " Page ");
  }
  hdrlen = (int)strlen(hdrbuf);
  if (paging) outstr(" ");
}
