// The run summary of -+ on standard output: the page header, the most frequent messages, the
// counts of errors, warnings and FYIs, and the names of the output files.
#include "driver.h"

#include <cstdio>
#include <cstring>

constexpr int SUMMARYLINES = 18; // lines of the message-frequency summary in the run summary

static int counted(msgclass c) { return msgclasscnt[c] > 0 ? msgclasscnt[c] : 0; }

static void outputfiles()
{
  printf("Output file(s): %s", getfn(lntfp, 1));
  if (sttfp && sttfp != lntfp) fputs(",stt", stdout);
  if (trefp && trefp != lntfp) fputs(",tre", stdout);
  if (xrffp && xrffp != lntfp) fputs(",xrf", stdout);
  fputs("\n\n", stdout);
}

void prnsummary()
{
  // The summary is a detour on standard output: the listing's page state is put back after it.
  int width = pagewidth, length = pagelen, left = linesleft, page = pagenum, hlen = hdrlen;
  char header[RPTHDR];
  memcpy(header, hdrbuf, sizeof header);
  int out = openstdout();
  setoutfp(out);
  pagewidth = 79;
  pagelen = 0;
  linesleft = -1;
  mkpagehdr(REVISION);
  iwrite(out, hdrbuf, hdrlen);
  iwrite(out, "\n", 1);
  prnmsgsum(SUMMARYLINES);
  flushreport();
  setoutfp(lntfp);
  printf("\nERRORS: %d    WARNINGS: %d    FYIS: %d    ",
         counted(MC_UE) + counted(MC_IE) + counted(MC_SE) + counted(MC_PE) + counted(MC_ZE),
         counted(MC_UW) + counted(MC_IW) + counted(MC_SW) + counted(MC_PW),
         counted(MC_UF) + counted(MC_IF) + counted(MC_SF) + counted(MC_PF));
  if (noteson) printf("IMPLICIT TYPES: %d    ", counted(MC_SM));
  if (msgclasscnt[MC_OO] >= 1) printf("OVERFLOWS: %d\n", msgclasscnt[MC_OO]);
  else fputs("\n", stdout);
  outputfiles();
  fflush(stdout);
  pagewidth = width, pagelen = length, linesleft = left, pagenum = page;
  memcpy(hdrbuf, header, sizeof header);
  hdrlen = hlen;
}
