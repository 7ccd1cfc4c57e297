// The stack of open derived-type and STRUCTURE definitions. Its depth counts every open
// definition, so that the END statements balance however deep they nest; entries are kept for
// the first TYPEDEFMAX of them only.
#include "statements.h"

#include "../base/base.h"
#include "../driver/driver.h"

typedefent typedefstack[TYPEDEFMAX];
int typedefdepth;

static bool typedefovfl; // the overflow line was printed for this unit

void typedefreset()
{
  typedefdepth = 0;
  typedefovfl = false;
}

void typedefpush(locsym *type)
{
  if (typedefdepth < TYPEDEFMAX) {
    typedefstack[typedefdepth] = typedefent{};
    typedefstack[typedefdepth].type = type;
  } else if (!typedefovfl) {
    outstr("INTERNAL OVERFLOW - exceeded TYPEDEF max of ");
    outint(TYPEDEFMAX);
    outstr("\n");
    intovflcnt++;
    typedefovfl = true;
  }
  typedefdepth++;
}

void typedefpop()
{
  if (typedefdepth > 0) typedefdepth--;
}

typedefent *typedefat(int level)
{
  if (level < 1 || level > typedefdepth || level > TYPEDEFMAX) return nullptr;
  typedefent *e = &typedefstack[level - 1];
  return e->type ? e : nullptr;
}

typedefent *typedeftop() { return typedefat(typedefdepth); }
