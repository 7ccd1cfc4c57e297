// The argument-kind matrix: which kind of actual argument a dummy of each kind accepts, the kind
// names and articles of message 250, and the first steps every argument check shares (null
// records, unchecked dummies, OS/32 Hollerith arguments, the matrix itself).
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"

// Rows: dummy kinds; columns: actual kinds; both in AC_ order SCALAR, ARRAY, SUBPROGRAM, ARRAY
// MEMBER, ALT RETURN, RECORD, IMMEDIATE VALUE, NULL. No dummy is an array member, a record or null.
static constexpr uint8_t kindmatrix[NARGKINDS][NARGKINDS] = {
  {AP_CHECK, AP_CHECK, AP_NO,    AP_CHECK, AP_NO,    AP_NO,    AP_NO,    AP_OMITTED},
  {AP_CHECK, AP_CHECK, AP_NO,    AP_CHECK, AP_NO,    AP_NO,    AP_NO,    AP_OMITTED},
  {AP_NO,    AP_NO,    AP_YES,   AP_NO,    AP_NO,    AP_NO,    AP_NO,    AP_OMITTED},
  {AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER},
  {AP_NO,    AP_NO,    AP_NO,    AP_NO,    AP_YES,   AP_NO,    AP_NO,    AP_OMITTED},
  {AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER},
  {AP_NO,    AP_NO,    AP_NO,    AP_NO,    AP_NO,    AP_NO,    AP_YES,   AP_OMITTED},
  {AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER, AP_NEVER},
};

static const struct kindtext {
  const char *name;
  const char *article;
} kindtexts[NARGKINDS] = {
  {"SCALAR",          "a"},
  {"ARRAY",           "an"},
  {"SUBPROGRAM",      "a"},
  {"ARRAY MEMBER",    "an"},
  {"ALT RETURN",      "an"},
  {"RECORD",          "a"},
  {"IMMEDIATE VALUE", "an"},
  {"",                "an"},
};

// Message 250 names the actual kind: an omitted argument must never be refused outright.
static constexpr bool nullnevernamed()
{
  for (int d = 0; d < NARGKINDS; d++)
    if (kindmatrix[d][AC_NULL] == AP_NO) return false;
  return true;
}
static_assert(nullnevernamed(), "an omitted argument is accepted, counted as omitted or impossible");

constexpr uint64_t DUM_UNCHECKED = 0x1000; // usage bit: the dummy is not checked at all
constexpr uint64_t DUM_BYVALUE = 0x800;    // usage bit: passed by value, the IMMEDIATE VALUE kind
constexpr uint64_t DUM_MAYOMIT = 0x600;    // usage bits: either lets the argument be omitted

static bool inrange(int kind) { return kind >= 0 && kind < NARGKINDS; }

int argmatrix(int dummykind, int actualkind)
{
  if (!inrange(dummykind) || !inrange(actualkind)) return -1;
  return kindmatrix[dummykind][actualkind];
}

const char *argkindname(int kind) { return inrange(kind) ? kindtexts[kind].name : ""; }

const char *argkindarticle(int kind) { return inrange(kind) ? kindtexts[kind].article : "an"; }

bool argkindcheck(actarg *arg, int isvalue, int isconst, const gloarg *dummy, int *dummykind)
{
  if (!arg || !dummy || (dummy->usage & DUM_UNCHECKED)) return false;
  if (arg->pos != ARGSUPPLIED) msgloc(int(arg->pos));
  int dk = (dummy->usage & DUM_BYVALUE) ? int(AC_VAL) : int(dummy->argclass);
  *dummykind = dk;
  if ((dialect & DIA_OS32) && hollargs && isvalue && isconst && arg->op.type.code == DT_CHAR)
    arg->op.type.code = DT_THOL;
  // A kind outside the matrix (an unused entry, a generic's specific, a byte from a library
  // file) leaves nothing to compare.
  switch (argmatrix(dk, arg->kind)) {
  case AP_CHECK: return true;
  case AP_NO:
    msgargs[0].setstr(argkindname(arg->kind));
    msgargs[1].setstr(argkindarticle(dk));
    msgargs[2].setstr(argkindname(dk));
    errmsg(250, "sss");
    return false;
  case AP_OMITTED:
    if (!(dummy->usage & DUM_MAYOMIT)) errmsg(258, "");
    return false;
  case AP_NEVER: interr("chkarg"); return false;
  default: return false;
  }
}
