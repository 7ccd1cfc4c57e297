// Stand-in until the kind tables land: no kind names a type, so callers keep the default type.
#include "statements.h"

int kindtype(int code, int kind)
{
  (void)code;
  (void)kind;
  return 0;
}
