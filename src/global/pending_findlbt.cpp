// On-demand import from input libraries until the library code lands: nothing is found.
#include "global.h"

uint32_t findlbt(locsym *sym)
{
  (void)sym;
  return 0;
}
