// The arguments of an intrinsic reference: keywords against the form's list, each argument by
// the accepted set of its position, the selection of the form and the required types, the
// semantic checks, and at the end the result type, rank and folded value.
#include "expr.h"

#include "../global/global.h"
#include "../reader/reader.h"

#include <cstring>
#include <initializer_list>

static bool hascls(uint32_t cls, std::initializer_list<uint32_t> list)
{
  for (uint32_t c : list)
    if (c == cls) return true;
  return false;
}

// Interface messages of intrinsic references pass the filter without global checking.
static void intrmsg(int number)
{
  int saved = argcheckmode;
  if (argcheckmode != -1) argcheckmode = 1;
  errmsg(number, "");
  argcheckmode = saved;
}

static const intrkw besselnx[] = {{"N", 0}, {"X", 0}, {nullptr, 0}};

// One comma at depth 0 inside the parentheses: the two-argument form BESSEL_JN(N, X); the commas
// of an array constructor's brackets are inside it.
void besselform(callstate *cs)
{
  int commas = 0, depth = 0, p = stmtpos, start, len, type;
  while (p < stmtlen) {
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER) continue;
    uint8_t c = stmtbuf[start];
    if (c == '(' || c == '[') depth++;
    else if (c == ']') depth--;
    else if (c == ')' && depth-- == 0) break;
    else if (c == ',' && depth == 0) commas++;
    else if (c == '\n') break;
  }
  cs->bessel = *cs->form;
  if (commas == 1) {
    cs->bessel.nargs = 2;
    cs->bessel.keywords = besselnx;
  }
  cs->form = &cs->bessel;
}

// BESSEL_JN and BESSEL_YN take their real kind from X, and so does their result.
static void besselkind(callstate *cs, const typedesc *type)
{
  int code = dfltcode(type->code);
  const intrdesc *fit = nullptr;
  for (const intrdesc *const *e = cs->row->forms; *e && !fit; e++)
    if (intravail(*e) && dfltcode((*e)->argtype) == code) fit = *e;
  if (!fit) return;
  cs->bessel.argtype = fit->argtype;
  cs->bessel.restype = fit->argtype;
}

// Arguments past the form's count that the class allows.
static bool extraallowed(const callstate *cs)
{
  uint32_t cls = cs->form->cls;
  if (cls == 1) return true;
  if (cls != 54 && cls != 56 && cls != 63) return false;
  actarg *a1 = argbyidx(cs->head, 1);
  int32_t rank1 = a1 ? a1->op.rank : 0;
  return int32_t(cs->nread + 1) <= rank1 + (cls == 54 ? 2 : 3);
}

static void srknote(callstate *cs, uint32_t index, int pos)
{
  // Asked for every argument of every intrinsic: the first letter spares most the comparison.
  if (index < 3 && cs->row->name[0] == 'S' && !strcmp(cs->row->name, "SELECTED_REAL_KIND")) cs->srkpos[index] = pos;
}

// The argument is a BOZ constant (B'...', O'...', Z'...') and nothing more.
static bool bozarg(const actarg *a)
{
  int p = int(a->pos), start, len, type;
  peektok(&p, &start, &len, &type);
  if (type != TT_NAME || len != 1 || !strchr("BOZ", stmtbuf[start])) return false;
  peektok(&p, &start, &len, &type);
  if (type != TT_CHAR) return false;
  uint8_t c = nextchar(p);
  return c == ',' || c == ')';
}

static bool firstboz; // the reference's first argument is a BOZ constant

// The bit comparisons and shifts and MERGE_BITS take a BOZ constant for I or J, and MERGE_BITS
// for MASK too: the constant has the other argument's type and kind.
static bool bozbits(uint32_t cls, const actarg *a)
{
  if (cls == 92 && a->index == 2) return bozarg(a);
  return (cls == 89 || cls == 90 || cls == 92) && a->index == 1 && (firstboz || bozarg(a));
}

// The type rules of one argument: the form selected by the first, the required types of the others.
static void typerules(callstate *cs, actarg *a)
{
  int saved = argcheckmode;
  if (argcheckmode != -1) argcheckmode = 1;
  int required = 0;
  msgloc(int(a->pos));
  intrsel(1, a->index, cs->head, &a->op.type, &cs->row, &cs->entry, &cs->form, &required);
  uint32_t cls = cs->form->cls;
  if (a->index == 0) {
    firstargtype = a->op.type.code;
    firstboz = hascls(cls, {89, 90, 92}) && bozarg(a);
    if (hascls(cls, {20, 37, 43, 61}) && a->op.rank == 0) errmsg(738, "");
  } else {
    if (!bozbits(cls, a)) intrargtype(cs->form, a, required);
    if (cls == 28 && (a->index == 1 || a->index == 2 || a->index == 4) && a->op.known &&
        typgeneric(a->op.type.code) == DT_INT && a->op.value.i < 0)
      errmsg(638, "");
  }
  argcheckmode = saved;
}

static bool haskeyword(const intrdesc *form, const char *kw)
{
  for (const intrkw *k = form->keywords; k->keyword; k++)
    if (!strcmp(k->keyword, kw)) return true;
  return false;
}

// A vendor's sized form, which the first argument's exact type selects, may lack an argument that
// the standard form of the name for the same family has (INT (A, KIND) of an INTEGER*2): the
// reference that gives it (at index, or by the keyword kw) is of the standard form.
static void widerform(callstate *cs, uint32_t index, const char *kw)
{
  if (cs->sym->qual != SQ_INTRINSIC || cs->form == &cs->bessel || !cs->row) return;
  if (kw ? haskeyword(cs->form, kw) : int(index) < cs->form->nargs) return;
  const actarg *first = argbyidx(cs->head, 0);
  if (!first || first->op.type.code == DT_UNK) return;
  int code = dfltcode(first->op.type.code);
  for (const intrdesc *const *e = cs->row->forms; *e; e++) {
    const intrdesc *f = *e;
    if (f == cs->form || !intravail(f) || !typcommon(dfltcode(f->argtype), code)) continue;
    if (kw ? !haskeyword(f, kw) : int(index) >= f->nargs) continue;
    cs->entry = e;
    cs->form = f;
    return;
  }
}

// Where the keyword or the position puts the argument; -1 after message 718.
static int placearg(callstate *cs, actarg *a, uint32_t *index)
{
  char kw[MAXNAME + 1];
  int kwpos = argkeyword(kw);
  *index = cs->nread + cs->posshift;
  widerform(cs, *index, kwpos ? kw : nullptr);
  if (kwpos) {
    int k = intrkeyidx(kw, kwpos, cs->flags, cs->form);
    if (k < 0) return -1;
    cs->kwseen = 1;
    *index = uint32_t(k);
    if (cs->flags[k]) {
      msgloc(kwpos);
      msgargs[0].setstr(kw);
      errmsg(716, "s");
    }
  } else if (cs->kwseen) {
    msgloc(int(a->pos));
    errmsg(705, "");
  }
  a->pos = uint32_t(stmtpos);
  return 0;
}

constexpr int64_t SHAPEMAX = 19; // a SHAPE argument's element count still taken as a rank

// RESHAPE's result has as many dimensions as its SHAPE argument has elements; where that count
// is not known, neither is the rank.
static void reshaperank(callstate *cs, int64_t shapecount)
{
  if (shapecount >= 1 && shapecount <= SHAPEMAX) cs->ranks[1] = int32_t(shapecount);
  else cs->rankunknown = 1;
}

// SUM (ARRAY, MASK) and the other reductions and locations: a LOGICAL argument given by position
// at DIM's place is the MASK, and the positional arguments after it follow MASK's place.
static uint32_t maskplace(callstate *cs, uint32_t index, const typedesc *type)
{
  uint32_t cls = cs->form->cls;
  if (cs->kwseen || (cls != 24 && cls != 26 && cls != 61) || typgeneric(type->code) != DT_LOG) return index;
  if (!intriskw(cs->form, int(index), "DIM") || !intriskw(cs->form, int(index) + 1, "MASK")) return index;
  cs->posshift++;
  return index + 1;
}

int intrargument(callstate *cs, actarg *a)
{
  uint32_t index;
  if (placearg(cs, a, &index) < 0) return -1;
  a->index = index;
  srknote(cs, index, int(a->pos));
  typedesc type{};
  int32_t rank;
  int typeknown;
  uint32_t cls = intrarg(int(index), int(a->pos), cs->form, &type, &rank, &typeknown);
  if (!cls) return -1;
  index = maskplace(cs, index, &type);
  a->index = index;
  a->cls = cls;
  a->op.type = type;
  a->op.rank = rank;
  a->op.known = expres.known;
  a->op.isconst = expres.isconst;
  a->op.value = expres.value;
  a->op.sym = expres.sym;
  a->kind = rank > 0 ? AC_ARR : AC_SCA;
  a->rankunknown = expres.rankunknown;
  if (expres.rankunknown) cs->rankunknown = 1;
  a->count = expres.nelems > 0 && expres.nelems <= UINT32_MAX ? uint32_t(expres.nelems) : 0;
  if (cls != EX_VALUE && cls != EX_ARRAYEXPR && a->op.sym) intrusage(int(index), int(a->pos), cs->form, expres);
  if (index < uint32_t(INTRFLAGS)) {
    cs->flags[index] = 1;
    cs->ranks[index] = rank;
    cs->sizes[index] = expres.nelems;
    if (cs->form->cls == 33 && index == 1) reshaperank(cs, expres.nelems);
  }
  cs->checking = typeknown;
  bool skip = !typeknown;
  if (int(index) >= cs->form->nargs && !extraallowed(cs)) {
    msgloc(int(a->pos));
    intrmsg(198);
    skip = true;
  }
  if (cs->form == &cs->bessel && index + 1 == uint32_t(cs->bessel.nargs) && typeknown) besselkind(cs, &type);
  if (!skip) typerules(cs, a);
  if (index != cs->nread) cs->reorder = 1;
  cs->checking = intrchk(int(index), rank, cs->head, a, cs->form);
  if (!a->op.isconst) cs->allconst = 0;
  return 0;
}

// P and R default to 0, RADIX to 2, each marked as not written.
void srkpadding(callstate *cs)
{
  for (uint32_t i = 0; i < 3; i++) {
    if (cs->srkpos[i] >= 0) continue;
    actarg *a = newarg(cs, int(ARGSUPPLIED));
    a->index = i;
    a->cls = EX_SCALAR;
    a->kind = AC_SCA;
    a->count = 1;
    a->op.type.code = int8_t(dfltcode(DT_INT));
    a->op.known = a->op.isconst = 1;
    a->op.value.i = i < 2 ? 0 : 2;
    cs->reorder = 1;
  }
}

// The fewest arguments a reference of the form may have.
static int minargs(const intrdesc *form)
{
  uint32_t c = form->cls;
  int n = form->nargs;
  if (hascls(c, {2, 13, 17, 29, 36, 40, 43, 57, 74, 93, 96})) return n - 1;
  if (hascls(c, {18, 20, 21, 22, 25, 26, 33, 34, 37})) return n - 2;
  if (c == 82) return n - 3;
  if (hascls(c, {24, 83, 85})) return n - 4;
  if (hascls(c, {19, 31, 35, 39, 47, 48, 65, 79, 81})) return 0;
  if (hascls(c, {44, 53, 55, 58, 59, 60, 61, 62})) return 1;
  return n;
}

// An argument whose type the analysis does not know (a typed array constructor): a result that
// takes its type from the arguments is then of no known type either.
static bool untypedarg(const actarg *chain)
{
  for (; chain; chain = chain->next)
    if (chain->cls && !(chain->cls & EX_PROC) && chain->op.type.code == DT_UNK) return true;
  return false;
}

// The array argument of a bounds inquiry has constant bounds: a constant, or a whole array none
// of whose bounds is assumed, deferred or an expression.
static bool constbounds(const callstate *cs)
{
  for (const actarg *a = cs->head; a; a = a->next) {
    if (a->index != 0) continue;
    if (a->op.isconst) return true;
    const locsym *s = a->op.sym;
    if (a->cls != EX_ARRAY || !s || !s->dims || (s->attrs & (SA_POINTER | SA_ALLOCATABLE))) return false;
    for (const dimnode *d = s->dims; d; d = d->next)
      if (d->flags & DIM_NONCONST) return false;
    return true;
  }
  return false;
}

int intrfinish(callstate *cs)
{
  const intrdesc *form = cs->form;
  locsym *sym = cs->sym;
  if (int(cs->nread) < minargs(form)) {
    intrmsg(198);
    cs->allconst = 0;
  }
  typedesc result{};
  intrtype(cs->head, form, &result);
  if (result.code != DT_UNK || untypedarg(cs->head)) {
    sym->type = result;
    sym->flags &= uint8_t(~CP_TYPIMP); // the type is the intrinsic's, not an implicit rule's
  }
  callresult = callres{};
  if (form->fold) {
    actarg *chain = cs->reorder ? argreorder(cs->head, cs->pool) : cs->head;
    cvalue v{};
    int folded = form->fold(chain, &result, &v);
    callresult.value = v;
    callresult.known = folded ? 1 : 0;
    // Of constant arguments whose values are not worked out it is still a constant; an inquiry
    // of bounds (SIZE of an assumed-shape array) only where they are. KIND and the numeric
    // inquiries depend on their argument's kind alone, which is always a constant.
    bool inquiry = hascls(form->cls, {22, 36, 37});
    bool ofkind = hascls(form->cls, {84, 87});
    bool constargs = inquiry ? constbounds(cs) : cs->allconst != 0;
    callresult.isconst = folded || ofkind || constargs ? 1 : 0;
  } else {
    callresult.isconst = uint32_t(intriscon(form, &result, cs->allconst));
  }
  uint32_t elemental = 0;
  int32_t rank = intrrank(sym, form, cs->flags, cs->ranks, &elemental);
  callresult.elemental = elemental;
  if (rank <= 0) return 1;
  callresult.rank = rank;
  callresult.rankunknown = uint32_t(cs->rankunknown);
  int64_t n = cs->rankunknown ? 0 : intrelems(form, cs->flags, cs->ranks, cs->sizes, rank, elemental);
  callresult.nelems = n > 0 && n <= UINT32_MAX ? uint32_t(n) : 0;
  return 3;
}

void intrabandon(callstate *cs)
{
  if (cs->sym->type.code != DT_UNK) return;
  typedesc t{};
  intrtype(cs->head, cs->form, &t);
  if (t.code != DT_UNK) cs->sym->type = t;
}
