// Argument checks against a dummy until they land: nothing is compared.
#include "expr.h"

void chkarg(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int elemental)
{
  (void)arg, (void)isvalue, (void)isconst, (void)dummy, (void)elemental;
}
