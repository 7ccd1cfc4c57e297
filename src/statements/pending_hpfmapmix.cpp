// HPF operand mapping until the mapping checks land: no mixing is reported.
#include "statements.h"

int hpfmapmix(const expentry *left, const expentry *right)
{
  (void)left;
  (void)right;
  return 0;
}
