// Defined operators until their resolution lands: no defined operator applies.
#include "expr.h"

int opresolve(expentry *left, expentry *right, const char *name)
{
  (void)left;
  (void)right;
  (void)name;
  return -2;
}
