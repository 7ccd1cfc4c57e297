// Array constructors until their analysis lands: the constructor is skipped to its balanced end
// and stands for one element of unknown type.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

int arraycons(locsym *entity, int mode, initlist **list, typedesc *type, int64_t *count)
{
  (void)entity;
  (void)mode;
  *list = nullptr;
  *type = typedesc{};
  *count = 1;
  gettok();
  bool bracket = tokchar == '[';
  int depth = 1;
  for (;;) {
    gettok();
    if (tokiseos()) return -2;
    if (tokkind != TT_OTHER) continue;
    if (tokchar == (bracket ? '[' : '(')) depth++;
    else if (tokchar == (bracket ? ']' : ')') && --depth == 0) return 0;
  }
}
