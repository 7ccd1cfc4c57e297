// Numbered stream slots over files and standard output. This first form keeps only the report's
// slot on standard output; the buffered text, binary and fixed-record streams fill it in.
#include "base.h"

static FILE *slotfp[MAXFPNO + 1];

int openstdout()
{
  slotfp[1] = stdout;
  return 1;
}

FILE *myfpno(int slot) { return slot >= 1 && slot <= MAXFPNO ? slotfp[slot] : nullptr; }

void iclose(int slot)
{
  if (slot < 1 || slot > MAXFPNO || !slotfp[slot]) return;
  if (slotfp[slot] != stdout) fclose(slotfp[slot]);
  slotfp[slot] = nullptr;
}

void iflushall()
{
  for (FILE *fp : slotfp)
    if (fp) fflush(fp);
}

void removetempdir() {}
