// WHERE and SELECT CASE: the mask and selector checks, the construct entries and their names, the
// flow events of the branches, and the stack of open SELECT CASE constructs whose case values are
// checked for their types and for overlaps.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <vector>

int casedepth;

// Grows with the nesting, so that no depth of SELECT CASE stops the run.
static std::vector<caseent> casestack;

void casereset() { casedepth = 0; }

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }

int matchparen(int open)
{
  int depth = 0, pos = open;
  while (pos < stmtlen) {
    int start, len, type;
    peektok(&pos, &start, &len, &type);
    if (type != TT_OTHER || len != 1) continue;
    if (stmtbuf[start] == '(') depth++;
    else if (stmtbuf[start] == ')' && --depth == 0) return start;
  }
  return 0;
}

void maskcheck(int pos)
{
  int code = expres.type.code;
  // A function value's type is only as good as the call analysis: it is not judged here.
  if (expres.opflags || code == DT_UNK) return;
  int mask = dtinfo[code].mask;
  if (mask & 1) return;
  msgargs[0].setint(code);
  msgloc(pos);
  if (mask & 2) {
    condmsg(9020, "");
    errmsg(879, "t");
  } else if (!(mask & 512)) {
    errmsg(80, "t");
  }
}

// A wrong name does not stop the construct work, so that the stack stays in step with the source.
void ctnamecheck(int kind, int gpos, int glen, int depth, bool need, bool exportline)
{
  const char *top = nesttab[nestdepth].ctname;
  if (glen) {
    int n = glen < CTNAMELEN ? glen : CTNAMELEN;
    if (!top || (int)strlen(top) != n || memcmp(top, stmtbuf + gpos, (size_t)n) != 0) {
      msgloc(gpos);
      errmsg(707, "");
    } else if (exportline) {
      zebnameline(kind, top, depth);
    }
  } else if (top && need) {
    errmsg(708, "");
  }
}

// An optional construct name at the current token; the token after it is read.
static void takename(int *gpos, int *glen)
{
  *gpos = *glen = 0;
  if (tokkind != TT_NAME) return;
  *gpos = tokpos;
  *glen = toklen;
  gettok();
}

// ======================================================================================
// WHERE, ELSEWHERE, END WHERE
// ======================================================================================

static bool wheretop() { return nesttop(NEST_WHERE) || nesttop(NEST_ELSEWHERE); }

static void pushwhere(int kind, const char *name, bool cont, const char *mask)
{
  if (!nestpush()) return;
  nestopen(kind, BLK_WHERE, nullptr);
  nesttab[nestdepth].ctname = name;
  nesttab[nestdepth].cont = cont;
  flow_event(FLOW_EV_WHERE, mask);
}

// END WHERE closes the branches its construct opened: the entries pushed by masked ELSEWHERE
// statements carry the continuation flag.
static void endwhere(int gpos, int glen)
{
  if (!wheretop()) {
    errmsg(652, "");
    return;
  }
  ctnamecheck(SK_ENDWHERE, gpos, glen, nestdepth - 1, true, true);
  bool cont;
  do {
    cont = nesttab[nestdepth].cont;
    flow_event(FLOW_EV_ENDWHERE, nullptr);
    nestpop();
  } while (cont && nestdepth > 0);
}

static void plainelsewhere(int gpos, int glen)
{
  if (!wheretop()) {
    errmsg(651, "");
    return;
  }
  ctnamecheck(SK_ELSEWHERE, gpos, glen, nestdepth, false, true);
  flow_event(FLOW_EV_ELSEWHERE, nullptr);
  newbranch(NEST_ELSEWHERE, BLK_WHERE);
}

static void maskedelsewhere(int gpos, int glen, const char *mask)
{
  if (!wheretop()) {
    errmsg(651, "");
    return;
  }
  ctnamecheck(SK_ELSEWHERE, gpos, glen, nestdepth, false, true);
  const char *name = nesttab[nestdepth].ctname;
  newbranch(NEST_ELSEWHERE, BLK_WHERE);
  pushwhere(NEST_WHERE, name, true, mask);
}

int pn90exp1(int kind)
{
  if (kind == SK_WHERE && !stmtorderkind(curkind)) return 0;
  gettok();
  int gpos = 0, glen = 0;
  if (kind == SK_ENDWHERE) {
    takename(&gpos, &glen);
    expeos(0);
    if (local_checks_on) endwhere(gpos, glen);
    return 0;
  }
  if (kind == SK_ELSEWHERE && (tokkind == TT_NAME || tokiseos())) {
    takename(&gpos, &glen);
    expeos(0);
    if (local_checks_on) plainelsewhere(gpos, glen);
    return 0;
  }
  if (explpar(0)) return 0;
  int open = tokpos, start = stmtpos;
  if (kind == SK_ELSEWHERE && local_checks_on && wheretop()) flow_event(FLOW_EV_ELSEWHERE, nullptr);
  int close;
  if (expr(EX_VALUE | EX_ARRAYEXPR)) {
    maskcheck(start);
    gettok();
    if (!tokis(')')) {
      errmsg(7, "");
      return 0;
    }
    close = tokpos;
  } else if (!(close = matchparen(open))) {
    return 0;
  }
  stmtpos = close + 1;
  const char *mask = stmttext(start, close);
  if (kind == SK_WHERE && stmtpos < stmtlen) {
    if (local_checks_on) pushwhere(NEST_WHERESTMT, nullptr, false, mask);
    return 1;
  }
  gettok();
  if (kind == SK_ELSEWHERE) takename(&gpos, &glen);
  expeos(0);
  if (!local_checks_on) return 0;
  if (kind == SK_WHERE) pushwhere(NEST_WHERE, ctname, false, mask);
  else maskedelsewhere(gpos, glen, mask);
  return 0;
}

void popwhere()
{
  while (local_checks_on && nesttop(NEST_WHERESTMT)) {
    flow_event(FLOW_EV_ENDWHERE, nullptr);
    nestpop();
  }
}

// ======================================================================================
// SELECT CASE, CASE, END SELECT
// ======================================================================================

static caseent &casetop() { return casestack[(size_t)casedepth - 1]; }

static void casepush(uint32_t family, int code)
{
  if ((size_t)casedepth == casestack.size()) casestack.push_back(caseent{});
  casestack[(size_t)casedepth++] = caseent{family, (uint8_t)code, 0, nullptr, nullptr};
}

void shselectcase()
{
  if (!stmtorderkind(curkind)) return;
  if (explpar(1)) return;
  int open = tokpos, start = stmtpos, close;
  uint32_t family = 0;
  int code = 0;
  if (expr(EX_VALUE | EXO_CONSTVAL)) {
    int mask = dtinfo[expres.type.code].mask;
    code = expres.type.code;
    if (mask == 2 || mask == 1 || mask == 128) {
      family = (uint32_t)mask;
    } else if (!expres.opflags && code != DT_UNK) {
      // A function value's type is only as good as the call analysis: it is not judged here.
      msgloc(open);
      errmsg(657, "");
    }
    gettok();
    if (!tokis(')')) {
      errmsg(7, "");
      return;
    }
    close = tokpos;
  } else if (!(close = matchparen(open))) {
    return;
  }
  stmtpos = close + 1;
  casepush(family, family ? code : 0);
  expeos(1);
  if (local_checks_on && nestpush()) {
    nestopen(NEST_SELECT, BLK_SELECT, nullptr);
    flow_event(FLOW_EV_SELECT, stmttext(start, close));
  }
}

static int valcmp(const cvalue &a, int la, const cvalue &b, int lb, uint32_t family)
{
  if (family == 128) return blankcmp(a.text, b.text, la, lb);
  return a.i < b.i ? -1 : a.i > b.i;
}

// The type of a known case value against the construct's family, which the first value fixes
// when the selector gave none. False after a message.
static bool casetype(const opvalue *v, int pos)
{
  caseent &e = casetop();
  uint32_t mask = (uint32_t)dtinfo[v->type.code].mask;
  if (!e.family) {
    bool fits = mask == 2 || mask == 1 || mask == 128;
    e.family = fits ? mask : 2;
    e.code = fits ? (uint8_t)v->type.code : (uint8_t)DT_INT;
  } else if (mask != e.family) {
    msgloc(pos);
    errmsg(658, "");
    return false;
  }
  return true;
}

// Two values overlap when each one's low end lies at or below the other's high end; missing ends
// reach as far as they can.
static bool overlaps(const casevalue *a, const casevalue *b, uint32_t family)
{
  bool alow = a->flags != CV_NOLOW, ahigh = a->flags != CV_NOHIGH;
  bool blow = b->flags != CV_NOLOW, bhigh = b->flags != CV_NOHIGH;
  if (alow && bhigh && valcmp(a->low, a->lowlen, b->high, b->highlen, family) > 0) return false;
  if (blow && ahigh && valcmp(b->low, b->lowlen, a->high, a->highlen, family) > 0) return false;
  return true;
}

static int32_t textlen(const opvalue *v) { return v->type.code == DT_CHAR ? PGetQCharsize(&v->type) : 0; }

// The node of one case value from its known bounds, checked: 0 filled, -1 skipped.
static int casenode(casevalue *out, uint8_t form, const opvalue *lo, const opvalue *hi, int pos)
{
  if (!casetype(lo, pos) || (form == CV_RANGE && !casetype(hi, pos))) return -1;
  caseent &e = casetop();
  if (e.family == 1 && form != CV_SINGLE) {
    msgloc(pos);
    errmsg(659, "");
    return -1;
  }
  *out = casevalue{form, lo->value, hi->value, textlen(lo), textlen(hi), nullptr};
  // A range whose low end lies above its high end holds no value.
  if (form == CV_RANGE && valcmp(out->low, out->lowlen, out->high, out->highlen, e.family) > 0) return -1;
  for (const casevalue *v = e.first; v; v = v->next) {
    if (overlaps(out, v, e.family)) {
      msgloc(pos);
      errmsg(656, "");
      return -1;
    }
  }
  return 0;
}

static bool caseexpr(opvalue *v)
{
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  *v = opvalue{expres.rank, expres.type, expres.known && expres.isconst, expres.isconst, expres.value, expres.sym};
  return true;
}

int caseitem(casevalue *out)
{
  int at = stmtpos;
  bool nolow = nextis(':');
  if (nolow) {
    gettok();
    if (casetop().family == 1) {
      msgloc(at);
      errmsg(659, "");
      return -2;
    }
  }
  opvalue a{}, b{};
  if (!caseexpr(&a)) return -2;
  gettok();
  if (nolow || !tokis(':')) {
    if (!a.known) return -1;
    return casenode(out, nolow ? CV_NOLOW : CV_SINGLE, &a, &a, at);
  }
  if (nextis(',') || nextis(')')) {
    gettok();
    if (!a.known) return -1;
    return casenode(out, CV_NOHIGH, &a, &a, at);
  }
  if (!caseexpr(&b)) return -2;
  gettok();
  if (a.known && b.known) return casenode(out, CV_RANGE, &a, &b, at);
  if (b.known) return casenode(out, CV_SINGLE, &b, &b, at);
  if (a.known) return casenode(out, CV_SINGLE, &a, &a, at);
  return -1;
}

void caseadd(const casevalue *node)
{
  caseent &e = casetop();
  casevalue *copy = (casevalue *)qmalloc(localpool, sizeof(casevalue));
  *copy = *node;
  copy->next = nullptr;
  if (e.last) e.last->next = copy;
  else e.first = copy;
  e.last = copy;
  e.flags |= node->flags & (CV_NOLOW | CV_NOHIGH);
}

// The value list after "(": false when the statement ends with a message.
static bool caselist()
{
  for (;;) {
    casevalue node;
    int r = caseitem(&node);
    if (r == -2) return false;
    if (r == 0) caseadd(&node);
    if (tokis(')')) return true;
    if (!tokis(',')) {
      errmsg(6, "");
      return false;
    }
  }
}

static bool tokisword(const char *word)
{
  int n = (int)strlen(word);
  return tokkind == TT_NAME && toklen == n && memcmp(stmtbuf + tokpos, word, (size_t)n) == 0;
}

void shcase()
{
  if (!stmtorderkind(curkind)) return;
  if (casedepth == 0) {
    errmsg(653, "");
    return;
  }
  decisions++;
  gettok();
  bool wellformed = true;
  if (tokis('(')) {
    wellformed = caselist();
  } else if (tokisword("DEFAULT")) {
    caseent &e = casetop();
    if (e.flags & CE_DEFAULT) errmsg(655, "");
    e.flags |= CE_DEFAULT;
  } else {
    errmsg(6, "");
    wellformed = false;
  }
  if (!local_checks_on) return;
  if (!nesttop(NEST_SELECT) && !nesttop(NEST_CASE)) {
    msgloc(stmtbody);
    errmsg(653, "");
    return;
  }
  // A CASE whose values failed still begins its branch, so that labels and paths stay in step.
  if (wellformed) {
    int gpos, glen;
    gettok();
    takename(&gpos, &glen);
    ctnamecheck(SK_CASE, gpos, glen, nestdepth, false, reportpass);
    expeos(0);
  }
  flow_event(FLOW_EV_CASE, nullptr);
  newbranch(NEST_CASE, BLK_SELECT);
}

void shendselect()
{
  if (!stmtorderkind(curkind) || endselecttype()) return;
  if (casedepth == 0) {
    errmsg(654, "");
    return;
  }
  casedepth--;
  int gpos, glen;
  gettok();
  takename(&gpos, &glen);
  expeos(0);
  if (!local_checks_on) return;
  if (!nesttop(NEST_SELECT) && !nesttop(NEST_CASE)) {
    errmsg(654, "");
    return;
  }
  ctnamecheck(SK_ENDSELECT, gpos, glen, nestdepth - 1, true, reportpass);
  flow_event(FLOW_EV_ENDSELECT, nullptr);
  nestpop();
}
