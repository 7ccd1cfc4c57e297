// Kinds of the intrinsic types on each target: which kind numbers exist, the type code of each and
// the range and precision limits the kind inquiries fold with; the default kinds of each target;
// the named CHARACTER kinds; and the type a kind gives.
#include "statements.h"

#include "../driver/driver.h"
#include "../symbols/symbols.h"

#include <cstring>

// Answers kind questions for the intrinsic types by table look-up, with vendorset choosing the
// target afresh on every call. Most look-ups go through kindtable, which picks one table by target
// and type-statement code, and findkind, which walks it to the row whose kind is 0. On top of
// these, kindtype turns a kind into a type code and chkkind accepts or refuses one. Default kinds
// take another path: kindvec prefers the vector in dfltkindvec_p and falls back on the target's
// own. A kind of 0 means "none" throughout, so no real row may use it.
bool inselector;
uint8_t kindfamily;
// Null means that the target's own vector applies. A vector installed here is indexed by
// type-statement code, so it needs the same layout as dfltkindvec_common.
const uint8_t *dfltkindvec_p;

// Kind tables by target. A range limit of 1 is the value 1.0 itself (the folds use it as such).
// The INTEGER limits are written in full; 2^63 - 1 is exact in the 64-bit mantissa of a long double.

static const kindrow charkinds_all[] = {
  {1, 0.0L, 0.0, DT_CHAR},
  {2, 0.0L, 0.0, DT_CHAR2},
  {0, 0.0L, 0.0, 0},
};

static const kindrow logkinds_dflt[] = {
  {1, 0.0L, 0.0, DT_L1},
  {2, 0.0L, 0.0, DT_L2},
  {4, 0.0L, 0.0, DT_L4},
  {8, 0.0L, 0.0, DT_L8},
  {0, 0.0L, 0.0, 0},
};
// Four kind numbers are accepted but all give DT_L8, so the kind cannot be recovered from the type
// code here.
static const kindrow logkinds_cray[] = {
  {1, 0.0L, 0.0, DT_L8},
  {2, 0.0L, 0.0, DT_L8},
  {4, 0.0L, 0.0, DT_L8},
  {8, 0.0L, 0.0, DT_L8},
  {0, 0.0L, 0.0, 0},
};
static const kindrow logkinds_sun[] = {
  {1, 0.0L, 0.0, DT_L4},
  {2, 0.0L, 0.0, DT_L4},
  {4, 0.0L, 0.0, DT_L4},
  {8, 0.0L, 0.0, DT_L8},
  {0, 0.0L, 0.0, 0},
};
// Kind 2 has no row, so chkkind refuses LOGICAL kind 2 on this target, while INTEGER kind 2 stays
// valid through intkinds_dflt.
static const kindrow logkinds_lahey[] = {
  {1, 0.0L, 0.0, DT_L1},
  {4, 0.0L, 0.0, DT_L4},
  {8, 0.0L, 0.0, DT_L8},
  {0, 0.0L, 0.0, 0},
};

static const kindrow intkinds_dflt[] = {
  {1, 127.0L,                 0.0, DT_I1},
  {2, 32767.0L,               0.0, DT_I2},
  {4, 2147483647.0L,          0.0, DT_I4},
  {8, 9223372036854775807.0L, 0.0, DT_I8},
  {0, 0.0L,                   0.0, 0},
};
// Every kind is stored as DT_I8, yet the range limits differ: kinds 1, 2 and 4 stop at 2147483647.
// The limit must therefore be read from the row and not worked out from the type code.
static const kindrow intkinds_cray[] = {
  {1, 2147483647.0L,          0.0, DT_I8},
  {2, 2147483647.0L,          0.0, DT_I8},
  {4, 2147483647.0L,          0.0, DT_I8},
  {6, 35184372090000.0L,      0.0, DT_I8},
  {8, 9223372036854775807.0L, 0.0, DT_I8},
  {0, 0.0L,                   0.0, 0},
};
static const kindrow intkinds_sun[] = {
  {1, 2147483647.0L,          0.0, DT_I4},
  {2, 2147483647.0L,          0.0, DT_I4},
  {4, 2147483647.0L,          0.0, DT_I4},
  {8, 9223372036854775807.0L, 0.0, DT_I8},
  {0, 0.0L,                   0.0, 0},
};

static const kindrow realkinds_dflt[] = {
  { 4, 3.40282347E38L,          8388608.0,      DT_R4},
  { 8, 1.797693134862315E308L,  4.503599627E15, DT_R8},
  {16, 1.797693134862315E308L,  5.192296859E33, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow realkinds_cvf[] = {
  { 4, 3.40282347E38L,          8388608.0,      DT_R4},
  { 8, 1.797693134862315E308L,  4.503599627E15, DT_R8},
  {16, 1.0L,                    3.402823669E38, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};
// The precision limits of kinds 4 and 8 are twice the default ones, 16777216 (2^24) against
// 8388608 (2^23) for kind 4; the range limits are the same.
static const kindrow realkinds_sgi[] = {
  { 4, 3.40282347E38L,          16777216.0,     DT_R4},
  { 8, 1.797693134862315E308L,  9.007199255E15, DT_R8},
  {16, 1.797693134862315E308L,  1.622592768E32, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow realkinds_lahey[] = {
  { 4, 3.40282347E38L,          16777216.0,     DT_R4},
  { 8, 1.797693134862315E308L,  9.007199255E15, DT_R8},
  {16, 1.0L,                    3.402823669E38, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow realkinds_sun[] = {
  { 4, 1.701411835E38L,         4294967296.0,   DT_R4},
  { 8, 8.988465674E307L,        1.844674407E19, DT_R8},
  {16, 1.0L,                    3.402823669E38, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};
// Kinds 4 and 8 share DT_R8 and the same limits; only kind 16 has a type of its own.
static const kindrow realkinds_cray[] = {
  { 4, 1.0L,                    1.844674407E19, DT_R8},
  { 8, 1.0L,                    1.844674407E19, DT_R8},
  {16, 1.0L,                    3.402823669E38, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};

// COMPLEX carries the REAL limits of its kind, but for the default kind 16.
static const kindrow cpxkinds_dflt[] = {
  { 4, 3.40282347E38L,          8388608.0,      DT_C8},
  { 8, 1.797693134862315E308L,  4.503599627E15, DT_C16},
  {16, 1.0L,                    3.402823669E38, DT_C32},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow cpxkinds_sgi[] = {
  { 4, 3.40282347E38L,          16777216.0,     DT_C8},
  { 8, 1.797693134862315E308L,  9.007199255E15, DT_C16},
  {16, 1.797693134862315E308L,  1.622592768E32, DT_C32},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow cpxkinds_lahey[] = {
  { 4, 3.40282347E38L,          16777216.0,     DT_C8},
  { 8, 1.797693134862315E308L,  9.007199255E15, DT_C16},
  {16, 1.0L,                    3.402823669E38, DT_C32},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow cpxkinds_sun[] = {
  { 4, 1.701411835E38L,         4294967296.0,   DT_C8},
  { 8, 8.988465674E307L,        1.844674407E19, DT_C16},
  {16, 1.0L,                    3.402823669E38, DT_C32},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow cpxkinds_cray[] = {
  { 4, 1.0L,                    1.844674407E19, DT_C16},
  { 8, 1.0L,                    1.844674407E19, DT_C16},
  {16, 1.0L,                    3.402823669E38, DT_C32},
  { 0, 0.0L,                    0.0,            0},
};

// DOUBLE PRECISION: the one kind of the target, with the REAL limits of that kind.
static const kindrow dblkinds_dflt[] = {
  { 8, 1.797693134862315E308L,  4.503599627E15, DT_R8},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow dblkinds_sgi[] = {
  { 8, 1.797693134862315E308L,  9.007199255E15, DT_R8},
  { 0, 0.0L,                    0.0,            0},
};
static const kindrow dblkinds_sun[] = {
  { 8, 8.988465674E307L,        1.844674407E19, DT_R8},
  { 0, 0.0L,                    0.0,            0},
};
// The kind here must agree with the DOUBLE PRECISION entry of dfltkindvec_cray, also 16, because
// chkkind tests that type against the vector and not against this table.
static const kindrow dblkinds_cray[] = {
  {16, 1.0L,                    3.402823669E38, DT_R16},
  { 0, 0.0L,                    0.0,            0},
};

// The order is that of the rows of kindtables, which these values index; a new target needs its
// row at the same position, before NKINDTARGETS.
enum kindtarget { KT_DEFAULT, KT_CRAY, KT_SUN, KT_SGI, KT_LAHEY, KT_CVF, NKINDTARGETS };

constexpr int NKINDCODES = 6; // type-statement codes with a table: CHARACTER .. DOUBLE PRECISION

// The tables of each target, by type-statement code 1 to 6.
static const kindrow *const kindtables[NKINDTARGETS][NKINDCODES] = {
  {charkinds_all, logkinds_dflt,  intkinds_dflt, realkinds_dflt,  cpxkinds_dflt,  dblkinds_dflt}, // default
  {charkinds_all, logkinds_cray,  intkinds_cray, realkinds_cray,  cpxkinds_cray,  dblkinds_cray}, // Cray
  {charkinds_all, logkinds_sun,   intkinds_sun,  realkinds_sun,   cpxkinds_sun,   dblkinds_sun},  // Sun
  {charkinds_all, logkinds_dflt,  intkinds_dflt, realkinds_sgi,   cpxkinds_sgi,   dblkinds_sgi},  // SGI
  {charkinds_all, logkinds_lahey, intkinds_dflt, realkinds_lahey, cpxkinds_lahey, dblkinds_sgi},  // Lahey
  {charkinds_all, logkinds_dflt,  intkinds_dflt, realkinds_cvf,   cpxkinds_dflt,  dblkinds_dflt}, // CVF
};

// Default kind by type-statement code 0 to 8.
static const uint8_t dfltkindvec_cray[NTYPEKW]   = {0, 1, 4, 6, 8, 8, 16, 16, 1};
// Differs from the Cray vector in INTEGER (4, not 6), REAL and COMPLEX (4, not 8) and the two
// double types (8, not 16).
static const uint8_t dfltkindvec_common[NTYPEKW] = {0, 1, 4, 4, 4, 4, 8, 8, 1};

// The null name ends the walk in kindname, so it must stay last.
const charkind charkinds[] = {
  {"ASCII",    1},
  {"CYRILLIC", 2},
  {"HINDI",    3},
  {"MAGYAR",   4},
  {"NIHONGO",  5},
  {"UCS4",     6},
  {nullptr,    0},
};

// The target in force; of several vendor bits the first of Cray, Sun, SGI, Lahey, CVF wins.
static int kindtargetof()
{
  // The order of these tests is the precedence: a vendorset of 6 has both the 4 and the 2 bit and
  // gives KT_CRAY. Cray has to stay first, since dfltkinds looks at that bit alone and would
  // otherwise pair Cray defaults with another target's tables.
  if (vendorset & 4) return KT_CRAY;
  if (vendorset & 2) return KT_SUN;
  if (vendorset & 16) return KT_SGI;
  if (vendorset & 32) return KT_LAHEY;
  if (vendorset & 64) return KT_CVF;
  return KT_DEFAULT;
}

const kindrow *kindtable(int code)
{
  // Codes above NKINDCODES have no column, so callers must be ready for a null table.
  if (code < TK_CHARACTER || code > NKINDCODES) return nullptr;
  return kindtables[kindtargetof()][code - 1];
}

// Compares in 64 bits, so a large kind cannot wrap round to a valid one. Kind 0 finds nothing,
// because the loop stops at the closing row before comparing.
static const kindrow *findkind(int code, int64_t kind)
{
  const kindrow *row = kindtable(code);
  if (!row) return nullptr;
  for (; row->kind; row++)
    if ((int64_t)row->kind == kind) return row;
  return nullptr;
}

const uint8_t *dfltkinds() { return vendorset & 4 ? dfltkindvec_cray : dfltkindvec_common; }

// The vector in force: the one unit begin installed, else the target's.
static const uint8_t *kindvec() { return dfltkindvec_p ? dfltkindvec_p : dfltkinds(); }

// Gives the type code for a kind, or 0 when the target lacks it. With INTEGER kind 2 the default
// table gives DT_I2, the Sun table DT_I4.
int kindtype(int code, int kind)
{
  // The kind argument is ignored for these two; their type comes from default_types.
  if (code == TK_DOUBLE || code == TK_DBLECOMPLEX) return default_types[code];
  // Narrowed to a signed byte before the look-up: 200 becomes -56 and answers 0. Check a kind from
  // source text with chkkind first, which compares its full value.
  int8_t k = (int8_t)kind;
  if (k < 1) return 0;
  const kindrow *row = findkind(code, k);
  return row ? row->code : 0;
}

// Returns the kind itself when the target has it, else 0; a message is given only if report is
// set, so a caller can probe silently.
int chkkind(int code, int64_t kind, int report)
{
  if (code < TK_CHARACTER || code > TK_BYTE) return 0;
  // The double types accept just their default kind in force, which an installed vector can
  // change; the others are looked up in the tables.
  bool found = code == TK_DOUBLE || code == TK_DBLECOMPLEX ? kind == kindvec()[code] : findkind(code, kind) != nullptr;
  if (found) return (int)kind;
  if (report) errmsg(kind >= 0 ? 732 : 638, "");
  return 0;
}

// Takes a type code, not a type-statement code, and uses only its family: DT_R8 answers the
// default REAL kind, 4 in the common vector, and not 8. Codes outside the listed families answer
// 0.
int dfltkind(int code)
{
  const uint8_t *vec = kindvec();
  switch (code) {
  case DT_DBLE: return vec[TK_DOUBLE];
  case DT_R4: case DT_R8: case DT_R16: case DT_REAL: return vec[TK_REAL];
  case DT_C8: case DT_C16: case DT_C32: case DT_CPX: return vec[TK_COMPLEX];
  case DT_CHAR: case DT_THOL: return vec[TK_CHARACTER];
  case DT_L1: case DT_L2: case DT_L4: case DT_L8: case DT_LOG: return vec[TK_LOGICAL];
  case DT_I1: case DT_I2: case DT_I4: case DT_I8: case DT_INT: case DT_B: case DT_BHOL: return vec[TK_INTEGER];
  default: return 0;
  }
}

// The match is exact, case included, and text needs no terminator because the lengths are compared
// before the bytes. "UCS4" with length 4 gives 6; with length 3 it gives 0.
int kindname(const char *text, int len)
{
  for (const charkind *k = charkinds; k->name; k++)
    if ((int)strlen(k->name) == len && memcmp(k->name, text, (size_t)len) == 0) return k->kind;
  return 0;
}
