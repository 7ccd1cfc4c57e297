// HPF mapping checks of an argument until they land: nothing to compare.
#include "expr.h"

int chkargmap(locsym *sym, const gloarg *dummy, int explicitintf)
{
  (void)sym, (void)dummy, (void)explicitintf;
  return 0;
}
