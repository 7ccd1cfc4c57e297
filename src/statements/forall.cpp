// FORALL statements and constructs, END FORALL, and the DO CONCURRENT header of the same form:
// the index triplets with their types, the scalar mask, the construct entries with their names,
// and indices that an enclosing FORALL already uses.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <vector>

// The index names of the open FORALL entries, by construct depth; entries at or above a depth
// being pushed again belong to closed constructs and are dropped then.
struct forallidx {
  int depth;
  locsym *sym;
};
static std::vector<forallidx> openidx;
static std::vector<locsym *> hdridx; // the indices of the header being read


static bool isforall(int depth)
{
  int k = nesttab[depth].kind;
  return k == NEST_FORALL || k == NEST_FORALLSTMT;
}

// 768 for an index that an enclosing FORALL or an earlier triplet of this header uses.
static void reusecheck(locsym *sym, int pos)
{
  bool reused = false;
  for (const forallidx &e : openidx)
    if (e.depth <= nestdepth && isforall(e.depth) && e.sym == sym) reused = true;
  for (locsym *s : hdridx)
    if (s == sym) reused = true;
  if (reused) {
    msgloc(pos);
    errmsg(768, "");
  }
  hdridx.push_back(sym);
}

// A bound or stride: integer type (646); its constant value when it has one.
static bool tripletpart(opvalue *v)
{
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  *v = opvalue{expres.rank, expres.type, expres.known, expres.isconst, expres.value, expres.sym};
  isinttype(v->type.code);
  return true;
}

int forallindex()
{
  int at = stmtpos;
  if (!expr(EX_SCALAR) || !expres.sym) return -2;
  locsym *sym = expres.sym;
  markuse(sym, QB_SET | QB_REF | QB_LOOPCTR, at);
  msgloc(at);
  isinttype(sym->type.code);
  if (local_checks_on) reusecheck(sym, at);
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return -2;
  }
  opvalue lo{}, hi{}, stride{};
  if (!tripletpart(&lo)) return -2;
  gettok();
  if (!tokis(':')) {
    errmsg(87, "");
    return -2;
  }
  if (!tripletpart(&hi)) return -2;
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
    gettok();
    int pos = stmtpos;
    if (!tripletpart(&stride)) return -2;
    int64_t v = 0;
    if (local_checks_on && stride.isconst && stride.known && intvalr(&stride.type, &stride.value, &v) && v == 0) {
      msgloc(pos);
      errmsg(747, "");
    }
  }
  return 0;
}

// The header from "(" to ")": 1 read whole, 0 after a message, -1 a triplet or the mask failed.
static int header(int *close)
{
  if (!hpflevel) condmsg(9144, "");
  msgloc(tokpos);
  if (explpar(1)) return 0;
  int open = tokpos;
  hdridx.clear();
  for (;;) {
    if (forallindex()) return (*close = matchparen(open)) ? -1 : 0;
    gettok();
    if (!tokis(',')) break;
    int pos = stmtpos, start, len, type;
    peektok(&pos, &start, &len, &type);
    bool triplet = type == TT_NAME && pos < stmtlen && stmtbuf[pos] == '=' && stmtbuf[pos + 1] != '=';
    if (triplet) continue;
    int at = stmtpos;
    if (!expr(EX_VALUE | EX_ARRAYEXPR)) return (*close = matchparen(open)) ? -1 : 0;
    maskcheck(at);
    gettok();
    break;
  }
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  *close = tokpos;
  return 1;
}

static void pushforall(int kind, const char *name, int start, int close)
{
  if (!local_checks_on || !nestpush()) return;
  nestopen(kind, BLK_FORALL, nullptr);
  nesttab[nestdepth].ctname = name;
  while (!openidx.empty() && openidx.back().depth >= nestdepth) openidx.pop_back();
  for (locsym *s : hdridx) openidx.push_back(forallidx{nestdepth, s});
  if (name) zebprintf("L %s %d %d %s %d %d\n", getfnameWithDir(curfile), stmtline, SK_FORALL, name, 2, nestdepth);
  flow_event(FLOW_EV_FORALL, stmttext(start, close));
}

int shforall()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return 0;
  int start = stmtpos + 1, close = 0;
  int r = header(&close);
  if (r == 0) return 0;
  stmtpos = close + 1;
  // A header that failed opens its construct all the same, so that END FORALL finds it.
  if (stmtpos < stmtlen) {
    pushforall(NEST_FORALLSTMT, nullptr, start, close);
    return 1;
  }
  expeos(1);
  pushforall(NEST_FORALL, r > 0 ? ctname : nullptr, start, close);
  return 0;
}

int concurrenthdr()
{
  int close = 0;
  if (header(&close) <= 0) return 0;
  stmtpos = close + 1;
  if (stmtpos < stmtlen) return 1;
  expeos(1);
  return 0;
}

void shendforall()
{
  if (!hpflevel) condmsg(9144, "");
  if (!stmtorder(SECT_EXEC, SECT_EXEC) || !local_checks_on) return;
  if (!nesttop(NEST_FORALL)) {
    errmsg(553, "");
    return;
  }
  int gpos = 0, glen = 0;
  gettok();
  if (tokkind == TT_NAME) {
    gpos = tokpos;
    glen = toklen;
    gettok();
  }
  expeos(0);
  ctnamecheck(SK_ENDFORALL, gpos, glen, nestdepth - 1, true, true);
  flow_event(FLOW_EV_ENDFORALL, nullptr);
  nestpop();
}

void popforall()
{
  if (!local_checks_on || !nesttop(NEST_FORALLSTMT)) return;
  flow_event(FLOW_EV_ENDFORALL, nullptr);
  nestpop();
}
