// The report title: the full page header with the revision, then the options summary.
#include "base.h"

#include "../driver/driver.h"

void prntitle()
{
  pagenum = 1;
  mkpagehdr(REVISION);
  if (pagelen > 0) linesleft = pagelen - 1;
  iwrite(outfpno, hdrbuf, hdrlen);
  iwrite(outfpno, "\n", 1);
  linesleft--;
  prnopts(optarray);
  if (pagelen > 0 && linesleft < 2) linesleft = 0;
  else outstr("\n\n");
}
