// The kind suffix of a literal constant: after the "_", an integer or an INTEGER named constant
// whose kind the literal's own type must have on the target.
#include "statements.h"

#include "../expr/expr.h"
#include "../reader/reader.h"

// The family hint a SELECTED_*_KIND value carries never changes the literal's type: the kind is
// checked against the type it was written with, *code stays as given.
int litkind(int *code, int report)
{
  gettok();
  int at = tokpos;
  if (tokkind != TT_NAME && tokkind != TT_INT) {
    errmsg(69, "");
    return -2;
  }
  typedesc t;
  cvalue v;
  uint32_t known;
  int cat = getmeta(GM_REPORT | GM_VALUE | GM_TOKREAD | GM_KINDERR, &t, &v, &known);
  if (cat != LIT_PARAM && cat != LIT_INT) {
    msgloc(at);
    errmsg(69, "");
    return -2;
  }
  if (cat == LIT_PARAM && !known) return 0; // a named constant whose value is not worked out
  if (!known || valclass(t.code) != 1 || v.i < 0) {
    msgloc(at);
    errmsg(638, "");
    return -2;
  }
  return chkkind(*code, v.i, report);
}
