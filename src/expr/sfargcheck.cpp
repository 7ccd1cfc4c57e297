// The type of a statement function's actual argument against its dummy, and a value passed for a
// dummy that the body assigns.
#include "expr.h"

#include "../global/global.h"
#include "../statements/statements.h"

static bool family(int code, int bit) { return code > DT_UNK && code < NDTINFO && (dtinfo[code].mask & bit); }

void chksfarg(const typedesc *type, const sftype *dummy, int isvalue, int isconst, int bodysets)
{
  if (!type || !dummy) return;
  if (isvalue && bodysets) {
    if (isconst) errmsg(59, "");
    else errmsg(63, "");
  }
  int at = dfltcode(type->code), dt = dfltcode(dummy->type.code); // generic codes at their default kind
  if (at == dt || ((at == DT_THOL || at == DT_BHOL) && dt != DT_CHAR)) return;
  bool constant = isvalue && isconst;
  bool smaller = at > DT_UNK && at < NDTINFO && dt > DT_UNK && dt < NDTINFO && dtinfo[at].size < dtinfo[dt].size;
  msgargs[0].settype(type);
  msgargs[1].settype(&dummy->type);
  if (family(at, 2) && family(dt, 2) && smaller && constant) condmsg(9074, "qq");
  else if (family(at, 1) && family(dt, 1) && smaller && constant) condmsg(9081, "qq");
  else if (constant && at == DT_CHAR) condmsg(9077, "qq");
  else if (typcommon(at, dt)) errmsg(736, "qq");
  else errmsg(55, "qq");
}
