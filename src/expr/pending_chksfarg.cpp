// Statement-function argument checks until they land: nothing is compared.
#include "expr.h"

void chksfarg(const typedesc *type, const sftype *dummy, int isvalue, int isconst, int bodysets)
{
  (void)type, (void)dummy, (void)isvalue, (void)isconst, (void)bodysets;
}
