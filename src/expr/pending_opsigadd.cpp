// Operand signatures until defined operators land: none is recorded.
#include "expr.h"

opsig *opsigadd(oprec *op, const sigslot *s1, const sigslot *s2, const sigslot *s3)
{
  (void)op;
  (void)s1;
  (void)s2;
  (void)s3;
  return nullptr;
}
