// Operand signatures until defined operators land: none is recorded.
#include "expr.h"

opsig *olopd1(oprec *op, locsym *proc, int kind)
{
  (void)op;
  (void)proc;
  (void)kind;
  return nullptr;
}
