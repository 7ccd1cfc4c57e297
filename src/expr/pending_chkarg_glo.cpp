// Argument checks against a dummy of another unit's types until they land: nothing is compared.
#include "expr.h"

void chkarg_glo(actarg *arg, int isvalue, int isconst, const gloarg *dummy)
{
  (void)arg, (void)isvalue, (void)isconst, (void)dummy;
}
