// Stand-in until the designators land: the substring range is skipped, its length not known.
#include "expr.h"

#include "../reader/reader.h"

int substrflag;
int substrlen;

int substring(locsym *sym)
{
  (void)sym;
  gettok();
  skipparen();
  substrflag = 1;
  substrlen = 0;
  return 0;
}
