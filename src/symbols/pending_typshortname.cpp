// Stand-in until the type table gives type names.
#include "symbols.h"

const char *typshortname(int code)
{
  (void)code;
  return nullptr;
}
