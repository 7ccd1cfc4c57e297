// Whether a name is a module procedure of the module the current unit is contained in, already
// defined there: a reference to it as a function needs no message about a subroutine name.
#include "expr.h"

bool isdeclmod(const locsym *sym)
{
  if (scopelevel < 2 || !sym->owner || sym->owner->sclass != SC_MODULE || !(sym->usage & QB_SET))
    return false;
  // A generic name stands for the first specific of its first interface; the interface nodes
  // are not kept yet, so a generic name is never taken for one.
  if (sym->attrs & SA_SCOPE1) return false;
  return (sym->attrs & SA_SCOPE3) && sym->qual != SQ_CONTAINED;
}
