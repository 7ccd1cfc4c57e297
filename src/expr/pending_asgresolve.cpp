// Defined assignment until its resolution lands: every assignment is intrinsic.
#include "expr.h"

int asgresolve(int lcode, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo,
               uint32_t rglo, int32_t lrank, int32_t rrank, int pos)
{
  (void)lcode, (void)rcode, (void)lstruct, (void)rstruct, (void)lglo, (void)rglo;
  (void)lrank, (void)rrank, (void)pos;
  return 0;
}
