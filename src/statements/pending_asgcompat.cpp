// Assignment compatibility until the assignment handler lands: every pair is accepted.
#include "statements.h"

int asgcompat(int lcode, int rcode, int llen, int rlen, const locsym *lstruct, const locsym *rstruct,
              uint32_t lglo, uint32_t rglo)
{
  (void)lcode, (void)rcode, (void)llen, (void)rlen, (void)lstruct, (void)rstruct, (void)lglo, (void)rglo;
  return 1;
}
