// Stand-in until the type table gives type names.
#include "symbols.h"

const char *gettypname(const typedesc *t, int flags)
{
  (void)t;
  (void)flags;
  return nullptr;
}
