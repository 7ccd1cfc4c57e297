// Stand-in until the constructors land: the parenthesised values after the type name are skipped
// and the constructor is taken as analysed.
#include "statements.h"

#include "../reader/reader.h"

int structcons(locsym *def, int mode, void **list)
{
  (void)def, (void)mode;
  if (list) *list = nullptr;
  gettok();
  skipparen();
  return 0;
}
