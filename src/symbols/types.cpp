// Data types: the type table, types built from a type keyword with a size or kind, type names for
// messages and listings, constant conversion between value classes and the type families.
#include "symbols.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static_assert(DT_REC90 == 26 && DT_I1 == 25, "the codes are numbered by their rows");
static_assert(sizeof(cvalue) == 16, "a constant value is two 64-bit words");

const dtrow dtinfo[NDTINFO] = {
#define DTYPE(id, shortname, longname, size, rank, vclass, mask) {shortname, longname, size, rank, vclass, mask},
#include "dtinfo.def"
#undef DTYPE
  {"", "", 0, 0, 0, 0}, // never indexed
};

constexpr int LASTDT = DT_REC90;   // the highest type code
constexpr int NSIZES = 6;          // sizes of the size-to-code tables: 1, 2, 4, 8, 16 and 32 bytes
constexpr int NSIZEKW = 7;         // their rows: type-statement codes 1 to 7 (1 stays empty)
constexpr int MASK_INTLIKE = 2 | 512; // integer and typeless bits of the compatibility mask

// DT_ code by type-statement code and size, indexed (code - 1) * NSIZES + log2(size).
static const uint8_t normalcodes[NSIZEKW * NSIZES] = {
  0,     0,     0,     0,     0,      0,      // CHARACTER
  DT_L1, DT_L2, DT_L4, 0,     0,      0,      // LOGICAL
  DT_I1, DT_I2, DT_I4, DT_I8, 0,      0,      // INTEGER
  0,     0,     DT_R4, DT_R8, DT_R16, 0,      // REAL
  0,     0,     0,     DT_C8, DT_C16, DT_C32, // COMPLEX
  0,     0,     0,     DT_R8, 0,      0,      // DOUBLE PRECISION
  0,     0,     0,     0,     DT_C16, 0,      // DOUBLE COMPLEX
};
static const uint8_t craycodes[NSIZEKW * NSIZES] = {
  0,     0,     0,      0,      0,      0,    // CHARACTER
  0,     DT_L8, DT_L8,  DT_L8,  0,      0,    // LOGICAL
  0,     DT_I8, DT_I8,  DT_I8,  0,      0,    // INTEGER
  0,     0,     DT_R8,  DT_R8,  DT_R16, 0,    // REAL
  0,     0,     DT_C16, DT_C16, DT_C16, 0,    // COMPLEX
  0,     0,     0,      0,      DT_R16, 0,    // DOUBLE PRECISION
  0,     0,     0,      0,      DT_C16, 0,    // DOUBLE COMPLEX
};

static int vclassof(int code) { return code >= 0 && code <= LASTDT ? dtinfo[code].vclass : 0; }

// ------------------------------------------------------------------ types from keywords

static int refuse(int number)
{
  errmsg(number, "");
  return 0;
}

// log2 of a size of 1 to 32 bytes, -1 for any other size.
static int sizeslot(int size)
{
  for (int k = 0; k < NSIZES; k++)
    if (size == 1 << k) return k;
  return -1;
}

int settypekw(typedesc *t, int kw, int size, int8_t kind)
{
  if (!t) return 0;
  *t = typedesc{};
  t->kind = kind < 0 ? 0 : (uint8_t)kind;
  bool known = (kw >= TK_CHARACTER && kw <= TK_BYTE) || kw == TK_UNDEFINED || kw == TK_TYPE;
  if (!known) return refuse(12);
  if (kw == TK_TYPE) {
    if (size == 0) return refuse(12);
    t->code = DT_REC90;
    return 1;
  }
  if (size == SIZE_STAR) errmsg(283, "");
  if (kw == TK_UNDEFINED) return 1;
  if (size == SIZE_DEFAULT) size = (int)defsizetbl()[kw];
  if (kw == TK_BYTE) {
    t->code = DT_B;
    return 1;
  }
  if (kw == TK_CHARACTER) {
    if (size < 0) return refuse(12);
    t->code = DT_CHAR;
    PSetQCharsize(t, size);
    return 1;
  }
  if (langlevel >= 2 && kind >= 1) {
    int code = kindtype(kw, kind);
    if (code > 0) {
      t->code = (int8_t)code;
      return 1;
    }
  }
  int k = sizeslot(size);
  if (k < 0) return refuse(12);
  const uint8_t *codes = dialect & DIA_CRAY ? craycodes : normalcodes;
  int code = codes[(kw - 1) * NSIZES + k];
  if (code == 0) return refuse(12);
  t->code = (int8_t)code;
  return 1;
}

// ------------------------------------------------------------------ type names

constexpr int TYPNAMEMAX = 96; // longest type name: "structure/", a 63-character name and "/"

static char typnambuf[TYPNAMEMAX];

// The name of a global structure record; "???" for number 0 or a number the store lacks.
static const char *globalname(uint32_t n)
{
  static unsigned char rec[SYMTREC];
  const char *name = n && n <= (uint32_t)glocount ? readsymhdr(n, rec) : nullptr;
  return name ? name : "???";
}

// Appends the structure part of a STRUCTURE or derived-type name after its short or long name.
static void structname(const typedesc *t, int flags, size_t used)
{
  bool islong = flags & TN_LONG, withname = flags & TN_STRUCTNAME;
  const char *name = nullptr;
  if (IsQStructsym(t)) name = withname ? symname(PGetQStructsym(t)) : nullptr;
  else if (IsQGlostruct(t)) name = globalname(PGetQGlostruct(t));
  char *end = typnambuf + used;
  size_t room = TYPNAMEMAX - used;
  char sep = islong ? '/' : ' ';
  if (name) snprintf(end, room, "%c%.63s%s", sep, name, islong ? "/" : "");
  else snprintf(end, room, "%c", sep);
  if (funglo && IsQStructsym(t)) {
    if (withname) fprintf(stderr, "Function2:%s.\n", name);
    else fprintf(stderr, "Function1:%s.\n", typnambuf);
  }
}

const char *gettypname(const typedesc *t, int flags)
{
  if (!t) interr("gettypname");
  int code = t->code;
  if (code < 1 || code > LASTDT) {
    snprintf(typnambuf, TYPNAMEMAX, "(**%d**)", code);
    return typnambuf;
  }
  const char *base = flags & TN_LONG ? dtinfo[code].longname : dtinfo[code].shortname;
  int used = snprintf(typnambuf, TYPNAMEMAX, "%s", base);
  if (code == DT_CHAR) {
    int32_t len = PGetQCharsize(t);
    if (len == 0) snprintf(typnambuf + used, TYPNAMEMAX - used, "*(*)");
    else snprintf(typnambuf + used, TYPNAMEMAX - used, "*%d", (int)len);
  } else if (code == DT_REC || code == DT_REC90) {
    structname(t, flags, (size_t)used);
  }
  return typnambuf;
}

const char *typshortname(int code) { return code >= 0 && code <= LASTDT ? dtinfo[code].shortname : nullptr; }

// ------------------------------------------------------------------ constant values

// The byte count of characters packed into an integer of this type: the type's size, or for a
// generic or sizeless type its family's default size; at most the 8 bytes of the value.
static int packsize(int code)
{
  int n = dtinfo[code].size;
  if (n <= 0) {
    int kw = typkwcode(code);
    n = (int)defsizetbl()[kw >= TK_LOGICAL && kw <= TK_INTEGER ? kw : TK_INTEGER];
  }
  return n < 1 ? 1 : n > 8 ? 8 : n;
}

// A real truncated toward zero, when the result fits a 64-bit integer.
static bool realtoint(double r, int64_t *out)
{
  constexpr double TWO63 = 9223372036854775808.0; // 2 to the power 63, exact in a double
  if (!(r >= -TWO63 && r < TWO63)) return false;    // also NaN and the infinities
  *out = (int64_t)r;
  return true;
}

static int toint(cvalue *v, int from, const typedesc *src, int tocode)
{
  if (from == 2 || from == 3) return realtoint(v->r[0], &v->i) ? 1 : 0;
  if (from != 4) return 0;
  int n = packsize(tocode);
  int32_t len = v->text ? PGetQCharsize(src) : 0;
  uint64_t packed = 0;
  for (int i = 0; i < n; i++) packed = packed << 8 | (i < len ? (unsigned char)v->text[i] : ' ');
  v->i = (int64_t)packed;
  return 1;
}

static int tochar(cvalue *v, int from, const typedesc *src, int32_t len)
{
  if (len < 1 || len > CHARVALUEMAX || !localpool || (from != 1 && from != 4)) return 0;
  int32_t srclen = from == 4 ? PGetQCharsize(src) : 0;
  if (from == 4 && len <= srclen) return 1;
  char *text = (char *)qmalloc(localpool, (size_t)len);
  if (from == 1) {
    int64_t n = v->i;
    for (int32_t i = len - 1; i >= 0; i--, n >>= 8) text[i] = (char)(n & 0xFF);
  } else {
    memset(text, ' ', (size_t)len);
    if (v->text && srclen > 0) memcpy(text, v->text, (size_t)srclen);
  }
  v->text = text;
  return 1;
}

int cvtconst(cvalue *v, const typedesc *from, const typedesc *to)
{
  if (!v || !from || !to) return 0;
  int fc = vclassof(from->code), tc = vclassof(to->code);
  if (fc == tc && fc != 4) return 1;
  switch (tc) {
  case 1: return toint(v, fc, from, to->code);
  case 2:
    if (fc == 1) v->r[0] = (double)v->i;
    return fc == 1 || fc == 3;
  case 3:
    if (fc != 1 && fc != 2) return 0;
    if (fc == 1) v->r[0] = (double)v->i;
    v->r[1] = 0.0;
    return 1;
  case 4: return tochar(v, fc, from, PGetQCharsize(to));
  default: return 0;
  }
}

int intvalr(const typedesc *t, const cvalue *v, int64_t *out)
{
  if (!t || !v || !out) return 0;
  int cls = vclassof(t->code);
  if (cls == 2) {
    if (!(v->r[0] > -1e9 && v->r[0] < 1e9)) return 0;
    *out = (int64_t)v->r[0];
    return 1;
  }
  if (cls == 1 && (dtinfo[t->code].mask & MASK_INTLIKE)) {
    *out = v->i;
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------------ type families

int typkwcode(int code)
{
  switch (code) {
  case DT_THOL: case DT_CHAR: return TK_CHARACTER;
  case DT_L1: case DT_L2: case DT_L4: case DT_L8: case DT_LOG: return TK_LOGICAL;
  case DT_I1: case DT_I2: case DT_I4: case DT_I8: case DT_INT: return TK_INTEGER;
  case DT_R4: case DT_R8: case DT_R16: case DT_REAL: case DT_DBLE: return TK_REAL;
  case DT_C8: case DT_C16: case DT_C32: case DT_CPX: return TK_COMPLEX;
  case DT_B: return TK_BYTE;
  case DT_REC: case DT_REC90: return TK_TYPE;
  default: return 0;
  }
}

int typgeneric(int code)
{
  if (code < 1 || code > NDTINFO - 1) return 0;
  switch (typkwcode(code)) {
  case TK_CHARACTER: return DT_CHAR;
  case TK_LOGICAL: return DT_LOG;
  case TK_INTEGER: return DT_INT;
  case TK_REAL: return DT_REAL;
  case TK_COMPLEX: return DT_CPX;
  default: return code;
  }
}

int typcommon(int a, int b)
{
  auto usable = [](int c) { return c >= 1 && c <= NDTINFO - 1 && c != DT_REC && c != DT_REC90; };
  if (!usable(a) || !usable(b)) return 0;
  if (a == b) return a;
  int g = typgeneric(a);
  return g == typgeneric(b) ? g : 0;
}

int typnumeric(int code)
{
  int kw = typkwcode(code);
  return kw == TK_INTEGER || kw == TK_REAL || kw == TK_COMPLEX ? code : 0;
}
