// Scoping levels until the local symbol table lands: the level number and each level's unit
// and merged flag.
#include "symbols.h"

#include "../statements/statements.h"

int scopelevel;
scoping_level scopes[MAXSCOPE + 1];

void increase_scoping_level()
{
  if (scopelevel >= MAXSCOPE) interr("increase_scoping_level");
  scopes[++scopelevel] = scoping_level{};
}

void decrease_scoping_level()
{
  if (scopelevel <= 0) interr("decrease_scoping_level");
  scopelevel--;
  ProcFwdTypes(scopelevel == 0);
}

void setlevelunit(locsym *unit)
{
  if (scopelevel > 0) scopes[scopelevel].unit = unit;
}

bool levelmerged() { return scopelevel > 0 && scopes[scopelevel].merged; }

void setlevelmerged()
{
  if (scopelevel > 0) scopes[scopelevel].merged = true;
}
