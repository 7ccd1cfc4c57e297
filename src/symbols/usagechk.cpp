// End-of-unit usage diagnostics: variables used but never set, set but never used, declared but
// never used, unused dummy arguments, label variables and INTENT violations, each at the use that
// tells; the implicitly typed names by type, the path analysis per variable, the statement labels
// referenced but not defined or defined but not referenced, and the PURE and ELEMENTAL rules.
#include "symbols.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <vector>

struct usagecheck {
  int32_t msg;
  uint8_t onlypointees;
  uint8_t skippointees;
  uint8_t skipcommon;   // for a pointee: when its Cray pointer is in COMMON
  uint8_t onlydummies;
  uint8_t skipuseassoc;
};

static const usagecheck usagechecks[] = {
  {125, 0, 1, 0, 0, 0},
  {126, 0, 1, 1, 0, 1},
  {480, 1, 0, 1, 0, 1},
  {127, 0, 1, 1, 0, 1},
  {482, 1, 0, 1, 0, 1},
  {128, 0, 1, 1, 0, 1},
  {124, 0, 1, 0, 1, 0},
  {192, 0, 1, 1, 0, 1},
  {193, 0, 1, 1, 0, 1},
  {194, 0, 1, 1, 0, 1},
  {195, 0, 1, 0, 1, 0},
  {739, 0, 1, 0, 1, 0},
  {740, 0, 1, 0, 1, 0},
};

constexpr uint64_t LABELBITS = QB_SETLAB | QB_REFLAB;
constexpr uint64_t ORDINARYBITS = QB_SET | QB_REF | QB_INDET;
constexpr uint8_t LBL_DEFINING = LBL_DEFINED | LBL_FORMAT;
constexpr uint8_t LBL_REFERENCING = LBL_BRANCH | LBL_ASSIGN | LBL_DO | LBL_FMTREF;

// Which rows run now: all of them, the rows of a host's CONTAINS, or those of its END.
enum rowset { ROWS_ALL, ROWS_CONTAINS, ROWS_HOSTEND };

static bool isvar(const locsym *s) { return s->sclass == SC_VAR || s->sclass == SC_REC || s->sclass == SC_REC90; }

static bool incommon(const locsym *s)
{
  if (s->flags & CP_PTRBASED) return s->link && (s->link->flags & CP_COMBLK);
  return s->flags & CP_COMBLK;
}

static bool wanted(int msg) { return errfilter(msg) || dbwrite; }

static bool ismodule() { return cur_unit && cur_unit->sclass == SC_MODULE; }

// The first (or the last) use entry whose bits hold one of the mask; the mask 0 takes any.
static const locxref *finduse(const locsym *s, uint64_t mask, bool last)
{
  const locxref *found = nullptr;
  for (const locxref *e = s->usehead; e; e = e->next) {
    if (mask && !(e->usage & mask)) continue;
    found = e;
    if (!last) break;
  }
  return found;
}

static int countuses(const locsym *s, uint64_t mask)
{
  int n = 0;
  for (const locxref *e = s->usehead; e; e = e->next)
    if (e->usage & mask) n++;
  return n;
}

// The remote location with a caret at a use; none without one.
static void useloc(const locxref *e, bool withcol)
{
  if (!e) {
    msgloc(LOC_NONE);
    return;
  }
  msgloc(LOC_CARET);
  msgline = msgxline = (int)e->line;
  msgxcol = withcol && e->col > 0 ? e->col - 1 : -1;
  msgfile = e->incpath ? e->incpath : curfile > 0 ? getfnameWithDir(curfile) : "";
}

static bool passes(const usagecheck &row, const locsym *s)
{
  bool pointee = s->flags & CP_PTRBASED;
  if (row.onlypointees && !pointee) return false;
  if (row.skippointees && pointee) return false;
  if (row.skipcommon && incommon(s)) return false;
  if (row.onlydummies && !(s->usage & QB_DUM)) return false;
  if (row.skipuseassoc && (s->attrs & SA_USEASSOC)) return false;
  return true;
}

// An INTENT(OUT) dummy of a type with default initialisation is defined on entry.
static bool initonentry(const locsym *s)
{
  if (s->type.code != DT_REC90 || !IsQStructsym(&s->type)) return false;
  const locsym *type = PGetQStructsym(&s->type);
  return type && (type->usage & QB_INIT);
}

// The use the row reports a symbol at, and whether the symbol is reported at all.
static bool rowtest(int msg, const locsym *s, const locxref **at)
{
  uint64_t u = s->usage;
  bool intentfree = !(s->attrs & (SA_INTFBODY | SA_POINTER | SA_TARGET));
  bool intentclass = s->sclass == SC_UNK || isvar(s);
  *at = nullptr;
  switch (msg) {
  case 126:
  case 480:
    // A name an interface body refers to without declaring it has had its own message there.
    if (!isvar(s) || (s->attrs & SA_INTFBODY) || (u & (QB_SET | QB_REF | QB_INDET | QB_DUM | QB_INIT | QB_INDINIT)) != QB_REF) return false;
    *at = finduse(s, QB_REF, false);
    return true;
  case 127:
  case 482:
    // An inquiry of what was set (its allocation, shape or association) uses it.
    if (!isvar(s) || (s->workflags & WF_RESULTVAR) || (u & (QB_SET | QB_REF | QB_INDET | QB_DUM | QB_INQUIRED)) != QB_SET) return false;
    *at = finduse(s, QB_SET, true);
    return true;
  case 128:
    if (!isvar(s) || (s->name[0] >= '0' && s->name[0] <= '9')) return false;
    // An interface body's RESULT variable says what the function returns: it has no uses.
    if ((s->workflags & WF_RESULTVAR) && (s->attrs & SA_INTFBODY)) return false;
    if (u & (ORDINARYBITS | QB_DUM | QB_SFD | LABELBITS | QB_ALLOC | QB_DEALLOC | QB_INQUIRED)) return false;
    *at = finduse(s, 0, true);
    return true;
  case 124:
    if (!(s->sclass == SC_UNK || isvar(s)) || (s->attrs & SA_INTFBODY)) return false;
    if (u & (ORDINARYBITS | LABELBITS | QB_ALLOC | QB_DEALLOC | QB_INQUIRED)) return false;
    *at = finduse(s, 0, true);
    return true;
  case 192:
    if (s->sclass != SC_VAR || !(u & QB_REFLAB) || (u & QB_SETLAB)) return false;
    *at = finduse(s, QB_REFLAB, false);
    return true;
  case 193:
    if (s->sclass != SC_VAR || !(u & QB_SETLAB) || (u & QB_REFLAB)) return false;
    *at = finduse(s, QB_SETLAB, true);
    return true;
  case 194: {
    if (s->sclass != SC_VAR || !(u & ORDINARYBITS) || !(u & LABELBITS)) return false;
    int ordinary = countuses(s, ORDINARYBITS);
    *at = ordinary == 0 || ordinary >= countuses(s, LABELBITS) ? finduse(s, LABELBITS, true) : finduse(s, ORDINARYBITS, true);
    return true;
  }
  case 195:
    if (s->sclass != SC_VAR || !(u & LABELBITS)) return false;
    *at = finduse(s, LABELBITS, false);
    return true;
  case 739:
    if (!intentclass || (s->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) != SA_INTENT_IN || !intentfree) return false;
    if (!(u & (QB_SET | QB_INIT | QB_INDINIT))) return false;
    *at = finduse(s, QB_SET | QB_INIT | QB_INDINIT, true);
    return true;
  case 740:
    if (!intentclass || (s->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) != SA_INTENT_OUT || !intentfree) return false;
    if ((u & (QB_SET | QB_INDET | QB_INIT | QB_INDINIT)) || initonentry(s)) return false;
    *at = finduse(s, QB_REF, false);
    return true;
  default: return false;
  }
}

static bool pointerlike(const locsym *s) { return (s->attrs & SA_POINTER) || (s->flags & CP_POINTER); }

static void report(int msg, locsym *s, const locxref *at, bool host)
{
  useloc(at, msg != 128);
  msgargs[0].setsym(s);
  if (msg == 126 || msg == 480) {
    if (pointerlike(s)) {
      errmsg(s->usage & QB_NULL ? 817 : 669, "y");
    } else if (host && msg == 126) {
      errmsg(824, "y");
    } else {
      msgargs[1].setstr(msg == 126 ? "variable" : "pointer based variable");
      errmsg(msg, "ys");
    }
  } else if (msg == 128) {
    msgargs[1].setstr(s->flags & CP_POINTER ? "pointer" : "variable");
    errmsg(msg, "ys");
  } else {
    errmsg(host && msg == 127 ? 825 : msg, "y");
  }
}

// The rows of a host whose contained procedures use its names wait for the host's END.
static bool rowinset(int msg, rowset set)
{
  bool atcontains = msg == 125;
  return set == ROWS_ALL || (set == ROWS_CONTAINS) == atcontains;
}

static bool rowskipped(int msg)
{
  if (msg == 125 && implicit_none) return true;
  if (!wanted(msg)) return true;
  if (msg == 128 && ismodule()) return true;
  return (msg == 739 || msg == 740) && langlevel == 1;
}

// Whether some row may report the symbol: what rowtest and the implicit-type row ask, without the
// details that only narrow it. Most names of a unit are variables both set and referenced, or
// procedures, which no row reports.
static bool reportable(const locsym *s)
{
  uint64_t u = s->usage;
  if ((s->attrs & (SA_INTENT_IN | SA_INTENT_OUT)) || (u & LABELBITS)) return true;
  if ((s->flags & CP_TYPIMP) && (s->sclass == SC_VAR || s->sclass == SC_FUNC)) return true;
  if (s->sclass != SC_UNK && !isvar(s)) return false;
  if ((u & (QB_SET | QB_REF | QB_INDET | QB_DUM | QB_INIT | QB_INDINIT)) == QB_REF) return true;
  if ((u & (QB_SET | QB_REF | QB_INDET | QB_DUM)) == QB_SET) return true;
  return !(u & (ORDINARYBITS | QB_ALLOC | QB_DEALLOC));
}

// The rows walk only the symbols some row may report, in the level's order; a report changes no
// symbol, so the set is taken once, for the first row that runs.
static void runrows(rowset set)
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE || !scopes[scopelevel].symhead) return;
  bool host = set == ROWS_HOSTEND;
  static std::vector<locsym *> asked;
  bool taken = false;
  for (const usagecheck &row : usagechecks) {
    if (!rowinset(row.msg, set) || rowskipped(row.msg)) continue;
    if (!taken) {
      asked.clear();
      for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext)
        if (reportable(s)) asked.push_back(s);
      if (asked.empty()) return;
      taken = true;
    }
    for (locsym *s : asked) {
      if (!passes(row, s)) continue;
      if (row.msg == 125) {
        if ((s->sclass == SC_VAR || s->sclass == SC_FUNC) && (s->flags & CP_TYPIMP)) {
          implicitrpt();
          break;
        }
        continue;
      }
      const locxref *at;
      if (rowtest(row.msg, s, &at)) report(row.msg, s, at, host);
    }
  }
}

// A SUBROUTINE, FUNCTION or PROGRAM with internal procedures has its usage rows checked at its END.
static bool deferredhost(const locsym *unit)
{
  return unit && (unit->attrs & SA_HASCONTAINS) &&
         (unit->sclass == SC_SUB || unit->sclass == SC_FUNC || unit->sclass == SC_PROG);
}

void unitusagechk()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  runrows(deferredhost(cur_unit) ? ROWS_CONTAINS : ROWS_ALL);
  unitflowchk();
  if (local_checks_on) labelrpt();
  chkpureelem(cur_unit);
}

void hostusagechk()
{
  laterprocs();
  if (scopelevel < 1 || scopelevel > MAXSCOPE || !deferredhost(cur_unit)) return;
  runrows(ROWS_HOSTEND);
}

void implicitrpt()
{
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return;
  for (int code = 0; code < NDTINFO; code++) {
    if (dtinfo[code].mask == 0) continue;
    bool first = true, printed = false;
    for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) {
      if (s->sclass != SC_VAR && s->sclass != SC_EXT && s->sclass != SC_FUNC) continue;
      if (s->type.code != code || !(s->flags & CP_TYPIMP)) continue;
      // An intrinsic's type is its own; a module's names were typed, and reported, in the module.
      if (s->qual == SQ_INTRINSIC || (s->attrs & SA_USEASSOC)) continue;
      if (s->usehead) {
        msgloc(LOC_REMOTE);
        msgline = msgxline = (int)s->usehead->line;
      } else {
        msgloc(LOC_NONE);
      }
      msgargs[0].settype(&s->type);
      msgargs[1].setsym(s);
      if (errmsg(125, first ? "qy" : "QY")) printed = true;
      first = false;
    }
    if (printed) outstr("\n");
  }
}

void unitflowchk()
{
  if (!flowon || scopelevel < 1 || scopelevel > MAXSCOPE) return;
  for (locsym *s = scopes[scopelevel].symhead; s; s = s->levelnext) {
    if (incommon(s) || !isvar(s)) continue;
    uint64_t u = s->usage;
    if ((u & (QB_DUM | QB_INIT | QB_INDINIT)) || !(u & (QB_SET | QB_INDET)) || !(u & QB_REF)) continue;
    flow_expr_debug(flowunit.expr, s);
    flow_detect(flowunit.expr, s);
  }
}

void labelrpt()
{
  if (!labelhead) return;
  static const int labelmsgs[] = {137, 138};
  for (int msg : labelmsgs) {
    if (!wanted(msg)) continue;
    bool first = true, printed = false;
    for (const labelrec *l = labelhead; l; l = l->next) {
      bool defined = l->use & LBL_DEFINING, referenced = l->use & LBL_REFERENCING;
      if (msg == 137 ? defined || !referenced : !defined || referenced) continue;
      msgargs[0].setint((int32_t)l->number);
      msgloc(LOC_NONE);
      if (errmsg(msg, first ? "d" : "D")) printed = true;
      first = false;
    }
    if (printed) outstr("\n");
  }
}
