// Generic candidates until generic resolution lands: none, so a generic call is not checked.
#include "expr.h"

gencand *gencands(locsym *gen, const unsigned char *glorec, qlist *pool)
{
  (void)gen, (void)glorec, (void)pool;
  return nullptr;
}
