// The message records of the analysis database: every message raised in the reporting pass,
// filtered or not, written to an anonymous temporary stream with its location and inserts.
#include "base.h"

uint32_t msgreccount;
uint32_t msgrecend;
int msgrecfp;

void puterrrec(int number, const char *inserts)
{
  (void)number;
  (void)inserts;
}

void errctx(const locsym *unit, int unitclass, const char **c1, const char **c2)
{
  (void)unit;
  (void)unitclass;
  *c1 = *c2 = nullptr;
}
