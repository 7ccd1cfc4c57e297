// Stand-in until the patchable defaults are read.
#include "base.h"

const char *patchval(const char *patch)
{
  (void)patch;
  return "/lib/cpp";
}
