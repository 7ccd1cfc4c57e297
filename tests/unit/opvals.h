// Test helper: operand values of constant arithmetic and folding, built by type and value.
#pragma once

#include "expr/expr.h"

// Every helper starts from an empty-initialised opvalue and returns it by value. The typed ones
// mark it known and constant, while unknown sets just the type code.
inline opvalue ival(int64_t v, int code = DT_INT)
{
  opvalue o{};
  o.type.code = (int8_t)code;
  o.known = o.isconst = 1;
  o.value.i = v;
  return o;
}

inline opvalue rval(double v, int code = DT_REAL)
{
  opvalue o{};
  o.type.code = (int8_t)code;
  o.known = o.isconst = 1;
  o.value.r[0] = v;
  return o;
}

inline opvalue cval(double re, double im, int code = DT_CPX)
{
  opvalue o = rval(re, code);
  o.value.r[1] = im;
  return o;
}

inline opvalue sval(const char *text, int len)
{
  opvalue o{};
  o.type.code = DT_CHAR;
  PSetQCharsize(&o.type, len);
  o.known = o.isconst = 1;
  // Stores the pointer, not the characters, so the text must outlive the operand.
  o.value.text = text;
  return o;
}

inline opvalue unknown(int code)
{
  opvalue o{};
  o.type.code = (int8_t)code;
  return o;
}
