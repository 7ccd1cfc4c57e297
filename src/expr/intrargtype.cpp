// The type checks of intrinsic arguments after the first against the type their position
// requires (292, 293, 737, 892 to 894), and whether an unfolded reference is a constant expression.
#include "expr.h"

#include "../global/global.h"

static bool bothinteger(int a, int b) { return typgeneric(a) == DT_INT && typgeneric(b) == DT_INT; }

// 737 for a type of the same family, else 293.
static void wrongtype(const typedesc *type, int required, int samefamily)
{
  msgargs[0].settype(type);
  msgargs[1].setint(required);
  errmsg(typcommon(dfltcode(type->code), required) ? samefamily : 293, "qt");
}

// A known constant shift larger than the bits of the first argument's type.
static void shiftcheck(const actarg *arg)
{
  if (!arg->op.known || typgeneric(arg->op.type.code) != DT_INT) return;
  typedesc first{};
  first.code = int8_t(firstargtype);
  int64_t bits = int64_t(elembytes(&first)) * 8;
  if (bits <= 0 || arg->op.value.i <= bits) return;
  msgargs[0].setint(int32_t(arg->op.value.i));
  msgargs[1].setint(int32_t(bits));
  errmsg(894, "dd");
}

void intrargtype(const intrdesc *form, const actarg *arg, int required)
{
  if (!form || !arg || arg->index == 0) return;
  const typedesc *type = &arg->op.type;
  int code = dfltcode(type->code);
  uint32_t cls = form->cls;
  int first = dfltcode(firstargtype);
  // CMPLX takes Y of any integer or real kind beside an X that is not complex.
  bool anynumeric = cls == 39 || (cls == 18 && valclass(first) != 3);
  if ((cls == 89 || cls == 90 || cls == 92 || cls == 95) && arg->index == 1) {
    if (!selreported && code != first) wrongtype(type, first, cls == 89 ? 892 : 893);
  } else if (anynumeric && arg->index == 1) {
    int g = typgeneric(code);
    if (g != DT_INT && g != DT_REAL && g != DT_DBLE) {
      msgargs[0].settype(type);
      errmsg(292, "q");
    }
  } else if (required != DT_UNK && code != dfltcode(required) && !bothinteger(code, required)) {
    wrongtype(type, dfltcode(required), 737);
  }
  if ((cls == 91 && arg->index >= 1) || (cls == 90 && arg->index >= 2)) shiftcheck(arg);
}

int intriscon(const intrdesc *form, const typedesc *result, int allconst)
{
  if (!form) return 0;
  if (form->cls == 22 || form->cls == 36 || form->cls == 37 || form->cls == 84)
    return result && valclass(result->code) == 1;
  if (form->cls == 87) return 1; // of the argument's kind alone
  return allconst != 0;
}
