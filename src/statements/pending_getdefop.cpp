// Defined operators and assignment until INTERFACE blocks land: no level has an operator record.
#include "statements.h"

oprec *getdefop(int kind, int code, locsym *gensym)
{
  (void)kind;
  (void)code;
  (void)gensym;
  return nullptr;
}
