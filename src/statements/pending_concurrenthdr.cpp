// The DO CONCURRENT header until FORALL lands: skipped to its ")".
#include "statements.h"

#include "../reader/reader.h"

int concurrenthdr()
{
  gettok();
  if (tokkind == TT_OTHER && tokchar == '(') skipparen();
  gettok();
  return !tokiseos();
}
