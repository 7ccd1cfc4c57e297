// Per-unit state of the specification statements until they land: the IMPLICIT flags, the open
// ENUM blocks and the SAVE without a list.
#include "statements.h"

bool implicit_none;
bool implistflag;
int enumdepth;

void specreset()
{
  implicit_none = implistflag = saveall = false;
  enumdepth = 0;
}
