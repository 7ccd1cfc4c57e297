// The PURE rule for a defined object until the assignment handler lands: everything is allowed.
#include "statements.h"

int purelhs(const locsym *sym)
{
  (void)sym;
  return 0;
}
