// The report writer: output lines gathered in a buffer and passed to the selected stream slot.
#include "base.h"

static int outslot;
int pagewidth = 79;
int pagelen;

void setoutfp(int slot)
{
  outslot = slot;
  setmsgfp(slot);
}

void sethdmode(int flag) { (void)flag; }

void outstrn(const char *text, long n)
{
  if (n < 0) interr("outstrn");
  FILE *fp = myfpno(outslot);
  if (fp) fwrite(text, 1, (size_t)n, fp);
}

void outstr(const char *text)
{
  size_t n = 0;
  while (text[n]) n++;
  outstrn(text, (long)n);
}

void flushreport()
{
  if (FILE *fp = myfpno(outslot)) fflush(fp);
}
