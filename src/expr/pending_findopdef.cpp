// Defined operators until their lookup lands: none applies.
#include "expr.h"

oprec *findopdef(int code, const char *name)
{
  (void)code;
  (void)name;
  return nullptr;
}
