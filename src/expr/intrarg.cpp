// One argument of an intrinsic reference: the expressions its class and position accept, whether
// it must be a designator, and the type and rank it brings.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <initializer_list>

constexpr uint32_t GENERAL90 = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION |
                               EX_STRUCTSECT | EX_ARRAYEXPR | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;
constexpr uint32_t GENERAL77 = EX_VALUE | EX_ARRAYEXPR;
constexpr uint32_t DATAOBJ = EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR;

struct accepted {
  uint32_t set;
  bool desig;     // a designator is required
  bool ownvalue;  // a value keeps the expression's type
};

static accepted general(bool constval)
{
  uint32_t set = langlevel == 1 ? GENERAL77 : GENERAL90;
  return {set | (constval ? EXO_CONSTVAL : 0), false, false};
}

// The HPF inquiry subroutines: the object at index 0, scalars where given, arrays elsewhere.
static accepted hpfinquiry(int index, std::initializer_list<int> scalars)
{
  if (index == 0) return {DATAOBJ, true, false};
  for (int s : scalars)
    if (s == index) return {EX_SCALAR, true, false};
  return {EX_ARRAY, true, false};
}

static accepted acceptedset(uint32_t cls, int index)
{
  switch (cls) {
  case 3: case 75: case 76: return {EX_SCALAR | EX_ARRAY, true, false};
  case 4: return {EX_VALUE | DATAOBJ, false, true};
  case 93:
    if (index == 0) return {EX_VALUE | DATAOBJ, false, true};
    return {EX_VALUE | EX_SCALAR, false, false};
  case 5: case 71: case 72: case 73: case 79: return {DATAOBJ | EX_PROC, true, false};
  case 6: case 7: case 70: return index == 0 ? accepted{EX_VALUE, false, false} : accepted{EX_SCALAR, true, false};
  case 8: return {EX_SCALAR | EX_ARRAY, true, false};
  case 9: case 39: case 47: case 51: case 52: case 65: case 67: case 68: case 77: case 78:
    return {EX_SCALAR, true, false};
  case 17: return {DATAOBJ | EX_SECTION | EX_STRUCTSECT | EX_PROC, true, false}; // procedure pointers too
  case 19: return index <= 2 ? accepted{EX_SCALAR, true, false} : accepted{EX_ARRAY | EX_SECTION, true, false};
  case 20: case 37: case 43: {
    int dim = cls == 43 ? 2 : cls == 20 ? 3 : 1;
    if (index == 0)
      return {EX_VALUE | EX_ARRAY | EX_STRUCT | EX_STRUCTARR | EX_SECTION | EX_STRUCTSECT | EX_ARRAYEXPR, false, false};
    if (index == dim) return {EX_VALUE | EX_SCALAR, false, false};
    return {GENERAL90 & ~EX_STRUCTCONS, false, false};
  }
  case 30: return {DATAOBJ | EX_PROC, true, false}; // an optional dummy procedure too
  case 31:
    if (index == 0) return {EX_SCALAR, false, false};
    if (index == 1) return {EX_ARRAY | EX_SECTION | EX_ARRAYEXPR, false, false};
    return {EX_ARRAY | EX_SECTION, false, false};
  case 38: return index == 0 ? general(false) : accepted{EX_VALUE | EX_SCALAR, false, false};
  case 45: return {EX_SCALAR | EX_ARRAY | EX_SECTION, true, false};
  case 48: return {EX_VALUE, false, false};
  case 49: case 50: return {EX_SCALAR | EX_ARRAY, true, false};
  case 58: return hpfinquiry(index, {5, 6, 7});
  case 59: return hpfinquiry(index, {3, 5, 6, 7});
  case 60: return hpfinquiry(index, {1, 5, 6, 7});
  case 69: return index == 0 ? accepted{EX_ARRAY | EX_SECTION, true, false} : accepted{EX_VALUE, false, false};
  case 74: return index == 0 ? accepted{EX_VALUE, false, false} : accepted{EX_SCALAR, true, false};
  case 85: // WAIT is only read, and may be any logical expression
    if (index == 0) return {EX_VALUE, false, false};
    if (index == 1) return {EX_VALUE | EX_SCALAR, false, false};
    return {EX_SCALAR, true, false};
  default: return general(true);
  }
}

// A function reference alone as the argument, up to its "," or ")": ASSOCIATED takes one for its
// pointer or target, whose result is then that pointer (the argument checks tell whether it is).
static bool lonereference()
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_NAME || p >= stmtlen || stmtbuf[p] != '(') return false;
  int close = matchparen(p);
  uint8_t c = close ? nextchar(close + 1) : 0;
  return c == ',' || c == ')';
}

uint32_t intrarg(int index, int pos, const intrdesc *form, typedesc *type, int32_t *rank, int *typeknown)
{
  *typeknown = 0;
  *rank = 0;
  if (index < 0 || !form) return 0;
  accepted a = acceptedset(form->cls, index);
  if (form->cls == 17 && lonereference()) a.set |= EX_VALUE | EX_ARRAYEXPR;
  if ((form->cls == 74 || form->cls == 85) && index == 0) zebcommand(-int(form->cls));
  uint32_t cls = expr(a.set);
  if (!cls) return 0;
  if (a.desig && !expres.sym) {
    msgloc(pos);
    errmsg(8, "");
    return 0;
  }
  *type = a.desig ? expres.sym->type : expres.type;
  if (a.desig && substrflag && type->code == DT_CHAR) PSetQCharsize(type, substrlen);
  if (form->cls == 8) markuse(expres.sym, QB_SET | QB_REF, pos);
  if (type->code == DT_THOL || type->code == DT_BHOL) type->code = int8_t(dfltcode(DT_INT));
  *typeknown = type->code != DT_UNK;
  *rank = isarrclass(cls) ? expres.rank : 0;
  return cls;
}
