// Type compatibility of intrinsic assignment, shared by assignments, pointer assignments, statement
// functions and initial values: one rule table over the types' compatibility masks, first match
// wins, with the derived-type mismatch report.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"

#include <cstring>

constexpr int M_LOGICAL = 1, M_CHAR = 128, M_TYPELESS = 512;
constexpr int M_NUMERIC = 2 | 4 | 8 | 16 | 32 | 64 | 1024;

static int maskof(int code) { return code > 0 && code < NDTINFO ? dtinfo[code].mask : 0; }
static bool isstructcode(int code) { return code == DT_REC || code == DT_REC90; }

void dtmismatch(const char *inserts)
{
  if (globalchk) {
    errmsg(538, inserts);
    return;
  }
  untyped_seen = true;
  errmsg(873, inserts);
}

// The two sides as the rules see them; their descriptors are only built for a message.
struct asgsides {
  int lcode, rcode, llen, rlen;
  const locsym *lst, *rst;
  uint32_t lglo, rglo;
};

// The descriptor shown for one side: a CHARACTER length, a global or a local structure.
static typedesc sidetype(int code, int len, const locsym *st, uint32_t glo)
{
  typedesc t{};
  t.code = (int8_t)code;
  if (len >= 1) PSetQCharsize(&t, len);
  else if (glo) PSetQGlostruct(&t, glo);
  else if (st) PSetQStructsym(&t, const_cast<locsym *>(st));
  return t;
}

static int mismatch(const asgsides &a, const char *inserts)
{
  typedesc l = sidetype(a.lcode, a.llen, a.lst, a.lglo), r = sidetype(a.rcode, a.rlen, a.rst, a.rglo);
  msgargs[0].settype(&r);
  msgargs[1].settype(&l);
  dtmismatch(inserts);
  return 0;
}

static int twotypes(int number, int first, int second)
{
  msgargs[0].setint(first);
  msgargs[1].setint(second);
  errmsg(number, "tt");
  return 1;
}

// Two SEQUENCE types of one name whose components agree are one type, wherever each is defined
// and under whatever local name a USE gives it.
static bool seqtwins(const locsym *a, const locsym *b)
{
  if (a->sclass != SC_STRUCT90 || b->sclass != SC_STRUCT90) return false;
  if (!(a->attrs & SA_SEQUENCE) || !(b->attrs & SA_SEQUENCE)) return false;
  return strcmp(storename(a), storename(b)) == 0 && samestruct_LL(a, b);
}

// Both types share a mask bit.
static int intersecting(const asgsides &a)
{
  if (maskof(a.lcode) & M_CHAR) {
    if (fyion && a.llen > 0 && a.rlen > 0 && a.llen < a.rlen) {
      msgargs[0].setint(a.rlen);
      msgargs[1].setint(a.llen);
      errmsg(105, "dd");
    }
    return 1;
  }
  if (isstructcode(a.lcode) && a.lglo && a.rglo) return a.lglo == a.rglo ? 1 : mismatch(a, "gg");
  if (!isstructcode(a.lcode) || !a.lst || !a.rst || sametypedef(a.lst, a.rst) || seqtwins(a.lst, a.rst)) return 1;
  return mismatch(a, "qq");
}

// A structure on one side of a disjoint pair; the letters name the right side first.
static int structside(bool left, const asgsides &a)
{
  uint32_t own = left ? a.lglo : a.rglo, other = left ? a.rglo : a.lglo;
  const locsym *ownst = left ? a.lst : a.rst;
  if (!own && !ownst) return -1;
  char ownl = own ? 'g' : 'q', otherl = other ? 'g' : 'q';
  char letters[3] = {left ? otherl : ownl, left ? ownl : otherl, 0};
  return mismatch(a, letters);
}

bool polytakes(uint8_t lpoly, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo, uint32_t rglo)
{
  if (lpoly & TP_UNLIMITED) return true;
  if (!(lpoly & TP_CLASS) || !isstructcode(rcode)) return false;
  if (lstruct && rstruct) return extendstype(rstruct, lstruct);
  // A side known by its global record on one side and its local definition on the other.
  uint32_t l = lglo ? lglo : lstruct ? lstruct->globalnum : 0, r = rglo ? rglo : rstruct ? rstruct->globalnum : 0;
  return l && r && gloextends(r, l);
}

int asgcompat(int lcode, int rcode, int llen, int rlen, const locsym *lstruct, const locsym *rstruct,
              uint32_t lglo, uint32_t rglo)
{
  int lmask = maskof(lcode), rmask = maskof(rcode);
  const asgsides a{lcode, rcode, llen, rlen, lstruct, rstruct, lglo, rglo};
  if (lmask & rmask) return intersecting(a);
  if ((lmask | rmask) & M_TYPELESS) return 1;
  if ((lmask & M_NUMERIC) && (rmask & M_NUMERIC)) return twotypes(276, lcode, rcode);
  if (lmask & M_CHAR) {
    msgargs[0].setint(rcode);
    errmsg(161, "t");
    return 0;
  }
  if (rmask & M_CHAR) {
    // The right side is the value just analysed.
    if (!expres.isconst) {
      msgargs[0].setint(lcode);
      errmsg(162, "t");
      return 0;
    }
    condmsg(lmask == M_LOGICAL ? 9107 : 9029, "");
    errmsg(lmask == M_LOGICAL ? 881 : 882, "");
    return 1;
  }
  if (lmask == M_LOGICAL) {
    msgargs[0].setint(rcode);
    msgargs[1].setint(lcode);
    condmsg(9025, "tt");
    return twotypes(877, rcode, lcode);
  }
  if (rmask & M_LOGICAL) {
    msgargs[0].setint(rcode);
    msgargs[1].setint(lcode);
    condmsg(9026, "tt");
    return twotypes(878, rcode, lcode);
  }
  if (isstructcode(lcode)) {
    int res = structside(true, a);
    if (res >= 0) return res;
  }
  if (isstructcode(rcode)) {
    int res = structside(false, a);
    if (res >= 0) return res;
  }
  return 1;
}
