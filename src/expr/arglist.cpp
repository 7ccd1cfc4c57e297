// Actual argument lists: one record per argument of a procedure reference, analysed by the kind
// of callee (statement function, intrinsic, or any other procedure), the texts of the arguments
// kept for the listings, and the result of an intrinsic reference with its folded value.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstdio>
#include <cstring>

callres callresult;
bool otherintrinsic;


actarg *newarg(callstate *cs, int pos)
{
  actarg *a = (actarg *)qcalloc(cs->pool, sizeof(actarg));
  a->pos = uint32_t(pos);
  a->kind = AC_NULL;
  a->index = cs->nread;
  if (cs->tail) cs->tail->next = a;
  else cs->head = a;
  cs->tail = a;
  return a;
}

int argkeyword(char *keyword)
{
  if (langlevel == 1) return 0;
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_NAME || p >= stmtlen || stmtbuf[p] != '=' || (p + 1 < stmtlen && stmtbuf[p + 1] == '=')) return 0;
  gettok();
  int n = len > MAXNAME ? MAXNAME : len;
  memcpy(keyword, stmtbuf + start, size_t(n));
  keyword[n] = 0;
  gettok(); // "="
  return start;
}

// The statement function's dummies, counted from its definition.
static uint32_t sfdummies(const locsym *sym)
{
  uint32_t n = 0;
  for (const sftype *t = sym->members.stmtfn ? sym->members.stmtfn->types : nullptr; t; t = t->next) n++;
  return n;
}

// The first available form of an intrinsic callee; a callee the table does not know cannot be one.
static void intrinsicsetup(callstate *cs)
{
  locsym *sym = cs->sym;
  const char *name = intrnameof(sym);
  const intrname *row = intrsearch(name);
  if (!row) interr("arglist (phantom intrinsic)");
  const intrdesc *form = intrfirst(row);
  while (!form && (row = intrsearch(name, row))) form = intrfirst(row);
  if (!form) interr("arglist (phantom generic)");
  cs->row = row;
  for (cs->entry = row->forms; *cs->entry != form; cs->entry++) {}
  cs->form = form;
  selreported = 0;
  movealloc_from = nullptr;
  if (!intrissub(form->cls) && sym->sclass == SC_SUB) {
    condmsg(9023, "");
    errmsg(140, "");
    sym->sclass = SC_FUNC;
  } else if (intrissub(form->cls) && (sym->sclass == SC_FUNC || sym->sclass == SC_VAR)) {
    errmsg(95, "");
    sym->sclass = SC_SUB;
  }
}

static void setup(callstate *cs, symbuf &buf)
{
  locsym *sym = cs->sym;
  uint32_t num = 0;
  // A generic binding's symbol stands for no procedure of the store: its specifics are resolved.
  bool bound = boundgeneric && boundgeneric->gensym == sym;
  cs->known = bound ? 0 : merdts(sym, buf, &num);
  cs->number = num;
  cs->glorec = cs->known ? buf.data() : nullptr;
  for (uint32_t i = 0; gloargat(cs->glorec, i); i++) cs->ndummies = i + 1;
  cs->checking = 1;
  cs->allconst = 1;
  cs->srkpos[0] = cs->srkpos[1] = cs->srkpos[2] = -1;
  if (sym->qual == SQ_INTRINSIC) intrinsicsetup(cs);
  if (sym == cur_unit && sym->sclass == SC_FUNC && sym->ext && sym->ext->unit.resultvar)
    sym->type = sym->ext->unit.resultvar->type;
  if (hpflevel && local_checks_on && nesttop(NEST_FORALL) && (sym->hpfbits & HPF_LOCAL)) errmsg(802, "");
  const glosym *g = cs->known ? gsym(buf) : nullptr;
  bool generic = reportpass && globalchk && (sym->attrs & SA_SCOPE1) && sym->qual != SQ_INTRINSIC;
  if (g && cs->checking && (g->attrs & SA_SCOPE1)) {
    genericsetup(cs);
  } else if (g && reportpass && globalchk && generictwin(sym)) {
    // A generic named like one of its specifics finds the specific's record by the name: the
    // reference is the generic's all the same, resolved among its specifics.
    cs->glorec = nullptr;
    cs->ndummies = 0;
    genericsetup(cs);
  } else if (g && reportpass && globalchk && !(g->attrs & SA_SCOPE1) && sym->qual != SQ_INTRINSIC &&
             genericlists(sym, num)) {
    // A generic named like a procedure another module gives: the name's record is the procedure's,
    // one of the generic's specifics (the name may have come by USE of both modules).
    cs->glorec = nullptr;
    cs->ndummies = 0;
    genericsetup(cs);
  } else if (!g && generic) {
    // A module's generic of MODULE PROCEDURE lists is merged before its specifics have a class,
    // so the store may lack its record: its interface still names the specifics.
    genericsetup(cs);
  } else if (g && g->sclass == SC_FUNC && (g->qual == SQ_CONTAINED || (g->attrs & (SA_SCOPE2 | SA_SCOPE3)))) {
    // An internal or module procedure, or an interface body, is the reference's own interface;
    // an external function's type is compared with the reference's, not taken.
    setfntype(sym, cs->glorec);
  }
  boundgeneric = nullptr; // taken by this reference or by none
  // The call records serve the listings, which only the reporting pass makes.
  cs->call = reportpass ? newcallrec() : nullptr;
  cs->hasext = cs->call ? keepcallrec(cs) : getsymext(sym) != nullptr;
  cs->nflags = sym->qual == SQ_INTRINSIC ? INTRFLAGS : sym->qual == SQ_STATFUN ? sfdummies(sym) : cs->ndummies;
  cs->flags = (uint8_t *)qcalloc(cs->pool, cs->nflags ? cs->nflags : 1);
  if (hpflevel && cs->known && cs->checking) cs->hpfmap = 1;
}

// One argument by the kind of callee; -1 abandons the list.
static int oneargument(callstate *cs)
{
  int start = stmtpos;
  actarg *a = newarg(cs, start);
  int r = cs->sym->qual == SQ_STATFUN ? sfargument(cs, a)
        : cs->form                    ? intrargument(cs, a)
                                      : plainargument(cs, a);
  if (r < 0) return -1;
  cs->nread++;
  gettok();
  if (cs->call) addargtext(cs, start, tokpos);
  return 0;
}

passedobj pendingpass;

// The dummy a passed object is bound to: the one its PASS names, else the first.
static uint32_t passindex(const callstate *cs, const char *name)
{
  for (uint32_t i = 0; name && gloargat(cs->glorec, i); i++)
    if (strncmp(gloargat(cs->glorec, i)->name, name, MAXNAME) == 0) return i;
  return 0;
}

// The passed object of a type-bound reference as the argument at the dummy it is bound to: its
// designator, which stands before the binding's name, is read as any argument is, the statement
// cut at its end; the scan comes back to where it was. -1 abandons the list.
static int passedargument(callstate *cs, passedobj *p, uint32_t index)
{
  if (!p->pending) return 0;
  p->pending = false;
  int savepos = stmtpos, savelen = stmtlen;
  int tp = tokpos, tl = toklen, tc = tokclen;
  uint8_t tk = tokkind, tch = tokchar;
  const uint8_t *tt = tokctext;
  // The statement image ends in a newline, which the scan stops at: one stands at the cut too.
  uint8_t kept[2] = {stmtbuf[p->to], stmtbuf[p->to + 1]};
  stmtpos = p->from;
  stmtlen = p->to;
  stmtbuf[p->to] = stmtbuf[p->to + 1] = '\n';
  actarg *a = newarg(cs, p->from);
  a->index = index;
  if (index < cs->nflags) cs->flags[index] = 1;
  int r = plainargument(cs, a);
  stmtbuf[p->to] = kept[0];
  stmtbuf[p->to + 1] = kept[1];
  stmtlen = savelen;
  stmtpos = savepos;
  tokpos = tp, toklen = tl, tokclen = tc, tokkind = tk, tokchar = tch, tokctext = tt;
  if (r < 0) return -1;
  cs->nread++;
  if (cs->call) addargtext(cs, p->from, p->to);
  return 0;
}

// The list from "(" on, which ends at its ")"; 0 when it was abandoned. A type-bound reference
// has its passed object put in at its dummy's place.
static int readlist(callstate *cs)
{
  passedobj pass = pendingpass;
  pendingpass = passedobj{};
  uint32_t passat = pass.pending ? passindex(cs, pass.passarg) : 0;
  if (pass.pending && passat == 0 && passedargument(cs, &pass, 0) < 0) return 0;
  if (stmtpos >= stmtlen || stmtbuf[stmtpos] != '(') return passedargument(cs, &pass, passat) < 0 ? 0 : 1;
  gettok();
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ')') {
    gettok();
    return passedargument(cs, &pass, passat) < 0 ? 0 : 1;
  }
  if (cs->form && cs->form->cls == 94) besselform(cs);
  do {
    if (pass.pending && cs->nread == passat && passedargument(cs, &pass, passat) < 0) return 0;
    if (oneargument(cs) < 0) return 0;
  } while (tokis(','));
  if (tokis(')')) return passedargument(cs, &pass, passat) < 0 ? 0 : 1;
  if (tokiseos()) errmsg(7, "");
  else errmsg(cs->sym->sclass == SC_FUNC ? 107 : cs->sym->sclass == SC_SUB ? 108 : 25, "");
  return 0;
}

// The routines that start processes, for the data-export file: exact names first, then parts.
static const struct spawner {
  const char *name;
  char letter;
} spawners[] = {
  {"EXECL", 'e'}, {"EXECLP", 'f'}, {"EXECV", 'g'}, {"EXECVE", 'h'}, {"EXECVP", 'i'},
  {"LIB$SPAWN", 'j'}, {"RUNQQ", 'k'}, {"SYSTEMQQ", 'l'}, {"CISSUE", 'm'}, {"SYS$", 'n'},
};
constexpr int NEXACTSPAWNERS = 8; // the first eight match by the whole name

static void spawnline(const locsym *sym)
{
  if (!veldamode || !reportpass || !zebfp) return;
  const char *name = symname(sym);
  int code = 0;
  for (int i = 0; i < int(sizeof spawners / sizeof spawners[0]) && !code; i++) {
    bool hit = i < NEXACTSPAWNERS ? strcmp(name, spawners[i].name) == 0 : strstr(name, spawners[i].name) != nullptr;
    if (hit) code = -(101 + (spawners[i].letter - 'e'));
  }
  if (code) zebcommand(code);
}

void zebcommand(int code)
{
  if (!veldamode || !reportpass || !zebfp) return;
  char line[1200];
  int n = snprintf(line, sizeof line, "Z %s %d %d\n", getfnameWithDir(curfile), stmtline, code);
  iwrite(zebfp, line, n < int(sizeof line) ? n : int(sizeof line) - 1);
}

// The statement function's dummies without an argument.
static void sfmissing(callstate *cs)
{
  if (cs->checking && cs->nread < cs->nflags) errmsg(56, "");
}

static int finishlist(callstate *cs)
{
  if (cs->form) {
    uint32_t cls = cs->form->cls;
    if ((cls == 81 && cs->nread == 0) || ((cls == 82 || cls == 83) && cs->nread == 1)) {
      msgargs[0].setint(cls == 81 ? 1 : 2);
      errmsg(867, "d");
      return 0;
    }
    if (!strcmp(cs->row->name, "SELECTED_REAL_KIND")) srkpadding(cs);
  }
  return cs->hasext;
}

// The store record and the argument records of a reference: one buffer and one pool a nesting
// depth, kept for the run (the pool emptied after each reference), since a buffer of a whole
// record or a pool made for every reference costs more than the reference's own checks.
constexpr int LISTBUFS = 8; // nesting depths with a kept buffer and pool; deeper ones make their own
static symbuf listbufs[LISTBUFS];
static qlist *listpools[LISTBUFS];
static int listdepth;

// The result rank of a reference of a function that is no intrinsic: the dimensions the function
// carries here (an interface body's, a module procedure's through USE, its result's inside it),
// else those its definition gave the store, else for an elemental function the largest rank of
// its arguments.
static int32_t plainrank(const callstate *cs)
{
  const locsym *sym = cs->sym;
  if (sym->sclass != SC_FUNC && sym->qual != SQ_FUNCVAR) return 0;
  bool generic = sym->attrs & SA_SCOPE1;
  const locsym *res = sym == cur_unit && sym->ext && sym->ext->unit.resultvar ? sym->ext->unit.resultvar : sym;
  if (!generic && res->dims) return symrank(res);
  if (int32_t r = resultrank(cs->chosen ? cs->chosen->globalnum : generic ? 0 : cs->number)) return r;
  const glosym *g = (const glosym *)cs->glorec;
  if (!(sym->attrs & SA_ELEMENTAL) && !(g && (g->attrs & SA_ELEMENTAL))) return 0;
  int32_t rank = 0;
  for (const actarg *a = cs->head; a; a = a->next)
    if (isarrclass(a->cls) && a->op.rank > rank) rank = a->op.rank;
  return rank;
}

static int runlist(callstate *cs, symbuf &buf)
{
  setup(cs, buf);
  if (!readlist(cs) || !finishlist(cs)) return 0;
  callresult = callres{}; // only an intrinsic reference has a value
  if (cs->sym->qual == SQ_STATFUN) {
    sfmissing(cs);
    return 1;
  }
  if (cs->form) return intrfinish(cs);
  if (cs->sym->name && intrsearch(cs->sym->name)) otherintrinsic = true;
  spawnline(cs->sym);
  if (cs->known && cs->checking) cs->cands ? genericfinish(cs) : plainmissing(cs);
  callresult.rank = plainrank(cs);
  return callresult.rank > 0 ? 3 : 1;
}

int arglist(locsym *sym, uint32_t opts, locsym **subst)
{
  *subst = nullptr;
  callstate cs{};
  cs.sym = sym;
  cs.opts = opts;
  bool kept = listdepth < LISTBUFS;
  if (kept && !listpools[listdepth]) listpools[listdepth] = qcreate(0, "actargs");
  cs.pool = kept ? listpools[listdepth] : qcreate(0, "actargs");
  symbuf own;
  symbuf &buf = kept ? listbufs[listdepth] : own;
  listdepth++;
  int r = runlist(&cs, buf);
  listdepth--;
  if (cs.sym != sym) *subst = cs.sym;
  if (r == 0) {
    if (cs.form) intrabandon(&cs);
    callresult.known = callresult.isconst = 0;
    callresult.rank = 0;
  }
  if (kept) qflush(cs.pool);
  else qdelete(cs.pool);
  return r;
}
