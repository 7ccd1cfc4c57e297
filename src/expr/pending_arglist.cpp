// Argument lists until their analysis lands: the parenthesised list is skipped and the call is
// taken as analysed, its value not known.
#include "expr.h"

#include "../reader/reader.h"

int arglist(locsym *sym, uint32_t opts, locsym **subst)
{
  (void)sym;
  (void)opts;
  *subst = nullptr;
  callresult = callres{};
  gettok();
  if (tokkind == TT_OTHER && tokchar == '(') skipparen();
  return 1;
}
