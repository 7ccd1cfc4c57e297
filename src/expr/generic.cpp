// Generic resolution: the specifics of a generic interface become candidates with copies of their
// dummy entries; each actual argument is scored against every live candidate and those that cannot
// take it drop out; an intrinsic of the generic's name may win over them; after the last argument
// the best remaining candidate is chosen, and an ambiguous choice is reported.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"

#include <cstdlib>
#include <cstring>

// Bits of an argument score.
constexpr uint8_t AS_SAMETYPE = 16; // same type (with AS_SAMEMASK and AS_SAMECLASS: 28)
constexpr uint8_t AS_SAMEMASK = 8;  // other code, same compatibility mask
constexpr uint8_t AS_SAMECLASS = 4; // other code, same value class
constexpr uint8_t AS_SAMERANK = 2;  // the actual's rank is the dummy's dimension count
constexpr uint8_t AS_SAMEKIND = 1;  // the argument kind is the dummy's class
constexpr uint8_t AS_TYPE = AS_SAMETYPE | AS_SAMEMASK | AS_SAMECLASS;
constexpr uint32_t CLASSSTART = 31; // start score of a specific of the referenced symbol's class

static bool reporting() { return reportpass && globalchk; }

static bool structcode(int code) { return code == DT_REC || code == DT_REC90; }

static int32_t maskof(int code) { return code > 0 && code < NDTINFO ? dtinfo[code].mask : 0; }

static const glosym *recof(const unsigned char *glorec) { return (const glosym *)glorec; }

static bool isgeneric(const unsigned char *glorec) { return glorec && (recof(glorec)->attrs & SA_SCOPE1); }

// ======================================================================================
// Candidates
// ======================================================================================

static gencand *candbynum(gencand *list, uint32_t num)
{
  for (gencand *c = list; c; c = c->next)
    if (c->globalnum == num) return c;
  return nullptr;
}

// The global number of a specific: cached in the node, its symbol's, or resolved through the store
// and the libraries (without reporting undeclared names meanwhile).
static uint32_t specnumber(specnode *sp, symbuf &buf)
{
  uint32_t num = sp->globalnum ? sp->globalnum : sp->sym ? sp->sym->globalnum : 0;
  if (num) return readsymb(num, buf) ? num : 0;
  if (!sp->sym) return 0;
  bool saved = report_untyped;
  report_untyped = false;
  int found = merdts(sp->sym, buf, &num);
  report_untyped = saved;
  if (!found || !num) return 0;
  sp->globalnum = num;
  return num;
}

static gencand *newcand(const locsym *gen, uint32_t num, symbuf &buf, qlist *pool)
{
  const glosym *g = gsym(buf);
  gencand *c = (gencand *)qcalloc(pool, sizeof(gencand));
  c->alive = 1;
  c->ndummies = int32_t(g->nentries);
  c->globalnum = num;
  c->score = c->lastscore = g->sclass == gen->sclass ? CLASSSTART : 0;
  strncpy(c->name, g->name ? g->name : "", MAXNAME);
  if (g->nentries) {
    c->dummies = (gloarg *)qcalloc(pool, g->nentries * sizeof(gloarg));
    memcpy(c->dummies, gargs(buf), g->nentries * sizeof(gloarg));
    c->flags = (uint8_t *)qcalloc(pool, g->nentries);
  }
  return c;
}

// A generic by its record, or by its own attributes when the store has no record of it.
static bool genericref(const locsym *gen, const unsigned char *glorec)
{
  return glorec ? isgeneric(glorec) : gen && (gen->attrs & SA_SCOPE1);
}

// The record of the module procedure a generic is named like, 0 when the name's procedure is not
// one. The generic may list it alone (extending an intrinsic of the name, say), and may come by
// USE merged with another module's generic of the name.
static uint32_t twinnumber(const locsym *sym, const genintf *node, symbuf &buf)
{
  if (!sym || !node || (sym->attrs & SA_SCOPE1) || !(sym->attrs & SA_SCOPE3)) return 0;
  if (sym->sclass != SC_FUNC && sym->sclass != SC_SUB) return 0;
  specnode self{const_cast<locsym *>(sym), 0, 0, nullptr};
  return specnumber(&self, buf);
}

bool generictwin(const locsym *sym)
{
  if (!sym || (sym->attrs & SA_SCOPE1) || !(sym->attrs & SA_SCOPE3)) return false;
  symbuf buf;
  return twinnumber(sym, findintf(GI_NAMED, 0, sym), buf) != 0;
}

// The specific of a node known by its record alone, num when given; 0 when it has none.
static uint32_t recordspecific(const genintf *node, uint32_t num)
{
  for (const specnode *sp = node ? node->spechead : nullptr; sp; sp = sp->next)
    if (!sp->sym && sp->globalnum && (!num || sp->globalnum == num)) return sp->globalnum;
  return 0;
}

bool genericlists(const locsym *gen, uint32_t num)
{
  return num && recordspecific(findintf(GI_NAMED, 0, gen), num);
}

genintf *boundgeneric;

gencand *gencands(locsym *gen, const unsigned char *glorec, qlist *pool)
{
  if (!gen) return nullptr;
  bool bound = boundgeneric && boundgeneric->gensym == gen;
  genintf *node = bound ? boundgeneric : findintf(GI_NAMED, 0, gen);
  if (!node || !(genericref(gen, glorec) || (!glorec && (generictwin(gen) || recordspecific(node, 0)))))
    return nullptr;
  gencand *head = nullptr, *tail = nullptr;
  symbuf buf;
  // The procedure a generic is named like is one of its specifics, though its list does not name
  // it apart from the generic.
  symbuf selfbuf;
  uint32_t selfnum = bound ? 0 : twinnumber(gen, node, selfbuf);
  for (specnode *sp = node->spechead; sp; sp = sp->next) {
    uint32_t num = specnumber(sp, buf);
    // A generic binding missing one of its specifics would choose among the others: it is left
    // unchecked instead.
    if (!num && bound) return nullptr;
    if (!num || candbynum(head, num)) continue;
    gencand *c = newcand(gen, num, buf, pool);
    if (tail) tail->next = c;
    else head = c;
    tail = c;
  }
  if (selfnum && !candbynum(head, selfnum)) {
    gencand *c = newcand(gen, selfnum, selfbuf, pool);
    if (tail) tail->next = c;
    else head = c;
  }
  return head;
}

uint32_t genmaxargs(const gencand *list, const unsigned char *glorec)
{
  if (glorec && !isgeneric(glorec)) return 0;
  uint32_t most = 0;
  for (const gencand *c = list; c; c = c->next)
    if (c->ndummies > 0 && uint32_t(c->ndummies) > most) most = uint32_t(c->ndummies);
  return most;
}

// ======================================================================================
// Scoring the arguments
// ======================================================================================

// The actual's structure definition is the dummy's: by global number across units, else by the
// name of the dummy's type looked up here.
static int samestructure(const actarg *a, const gloarg *d)
{
  if (!IsQGlostruct(&d->type) || !d->type.glostruct) return 0;
  const typedesc &t = a->op.type;
  bool poly = d->type.poly & TP_CLASS; // a CLASS(t) dummy takes an extension of t as well
  if (a->otherunit) {
    uint32_t n = t.tag == 'r' ? t.glostruct : t.tag == 'q' && t.structsym ? t.structsym->globalnum : 0;
    bool fits = n && (n == d->type.glostruct || (poly && gloextends(n, d->type.glostruct)));
    return fits ? AS_TYPE : AS_SAMECLASS;
  }
  unsigned char hdr[SYMTREC];
  const char *name = readsymhdr(d->type.glostruct, hdr);
  if (!name) return 0;
  int space = namespaceof(d->type.code == DT_REC ? SC_STRUCT : SC_STRUCT90);
  const locsym *def = loc_find(name, int(strnlen(name, MAXNAME)), LK_HOST | LK_NOLENCHK, space);
  const locsym *own = t.tag == 'q' ? t.structsym : nullptr;
  bool fits = def && (def == own || (poly && extendstype(own, def)));
  if (!fits && own && own->globalnum) {
    // A type imported under a local name is not found by its module's name: its global number
    // tells.
    uint32_t n = own->globalnum;
    fits = n == d->type.glostruct || (poly && gloextends(n, d->type.glostruct));
  }
  return fits ? AS_TYPE : AS_SAMECLASS;
}

uint8_t argscore(const actarg *a, const gloarg *d)
{
  int ac = a->op.type.code, dc = d->type.code;
  if (ac < 1 || ac > 27 || dc < 1 || dc > 27) return 0;
  int score = 0;
  if (d->type.poly & TP_UNLIMITED) score = AS_TYPE; // CLASS(*) takes any type
  else if (dfltcode(ac) == dfltcode(dc)) score = structcode(ac) ? samestructure(a, d) : AS_TYPE;
  else if (maskof(ac) == maskof(dc)) score = AS_SAMEMASK | (valclass(ac) == valclass(dc) ? AS_SAMECLASS : 0);
  else if (valclass(ac) == valclass(dc)) score = AS_SAMECLASS;
  if (a->op.rank == int32_t(d->ndims)) score |= AS_SAMERANK;
  if (a->kind == d->argclass || (a->kind == AC_ARRMEM && d->argclass == GA_SCALAR)) score |= AS_SAMEKIND;
  return uint8_t(score);
}

// A dummy of a type that shares neither the actual's type, its compatibility mask nor its value
// class cannot take it. Typeless and Hollerith actuals, and structures whose definitions could
// not be compared, are left to the score.
static bool cannottake(const actarg *a, const gloarg *d, uint8_t score)
{
  // A procedure passed goes to a dummy procedure only, whatever type its name has.
  if (a->kind == AC_SUB && d->argclass != GA_PROC) return true;
  int ac = a->op.type.code, dc = d->type.code;
  if (ac < 1 || ac > 27 || dc < 1 || dc > 27 || (score & AS_TYPE)) return false;
  if (structcode(ac) && structcode(dc)) return false;
  return ac != DT_THOL && ac != DT_BHOL && dc != DT_THOL && dc != DT_BHOL;
}

static int32_t dummybyname(const gencand *c, const char *keyword)
{
  for (int32_t i = 0; i < c->ndummies; i++)
    if (strncmp(c->dummies[i].name, keyword, MAXNAME) == 0) return i;
  return -1;
}

// One candidate takes the argument: the dummy it binds, or -1 when the candidate cannot take it.
static int32_t bindarg(gencand *c, uint32_t nbefore, const char *keyword, bool *kwmatched)
{
  if (!c->dummies || c->ndummies <= int32_t(nbefore)) return -1;
  int32_t i = keyword ? dummybyname(c, keyword) : int32_t(nbefore);
  if (i < 0 || (keyword && c->flags[i])) return -1;
  if (keyword) {
    c->nmatched++;
    *kwmatched = true;
  }
  c->flags[i] = 1;
  return i;
}

gencand *genscore(gencand *list, uint32_t nbefore, const char *keyword, const actarg *arg)
{
  gencand *best = nullptr;
  bool kwmatched = false;
  for (gencand *c = list; c; c = c->next) {
    if (!c->alive) continue;
    int32_t i = bindarg(c, nbefore, keyword, &kwmatched);
    if (i < 0) {
      c->alive = 0;
      continue;
    }
    c->lastidx = uint32_t(i);
    c->lastscore = argscore(arg, &c->dummies[i]);
    c->score += c->lastscore;
    c->untaken = cannottake(arg, &c->dummies[i], c->lastscore);
    if (c->untaken) continue;
    if (!best || c->lastscore > best->lastscore || best->lastscore == 0) best = c;
  }
  // Those that cannot take the argument drop out once another can; when none can, all stay for
  // the intrinsic forms of the name to be asked, and there is no best.
  for (gencand *c = best ? list : nullptr; c; c = c->next)
    if (c->untaken) c->alive = 0;
  if (!best || (keyword && !kwmatched)) return nullptr;
  if (best->lastscore & AS_SAMEMASK)
    for (gencand *c = list; c; c = c->next)
      if (c->alive && c->lastscore < best->lastscore) c->alive = 0;
  return best;
}

static bool anyalive(const gencand *list)
{
  for (const gencand *c = list; c; c = c->next)
    if (c->alive) return true;
  return false;
}

bool genuntaken(gencand *list)
{
  bool any = false;
  for (gencand *c = list; c; c = c->next)
    if (c->alive) {
      if (!c->untaken) return false;
      any = true;
    }
  if (!any) return false;
  for (gencand *c = list; c; c = c->next) c->alive = 0;
  return true;
}

bool constructorgeneric(const locsym *gen)
{
  const char *name = symname(gen);
  return loc_find(name, (int)strlen(name), LK_HOST | LK_NOLENCHK, SC_STRUCT90) != nullptr;
}

int gennomatch(const gencand *list, const locsym *gen, const unsigned char *glorec)
{
  if (!reporting() || anyalive(list)) return 0;
  // An elemental generic takes arrays its specifics were not written for: no message then.
  if (glorec && (recof(glorec)->attrs & SA_ELEMENTAL)) return -1;
  if (constructorgeneric(gen)) return -1;
  msgargs[0].setstr(symname(gen));
  msgargs[1].setstr("routines.");
  errmsg(834, "ss");
  return -1;
}

// ======================================================================================
// Intrinsic forms of the generic's name
// ======================================================================================

static int keywordindex(const intrdesc *form, const char *keyword)
{
  int i = 0;
  for (const intrkw *k = form->keywords; k && k->keyword; k++, i++)
    if (strcmp(k->keyword, keyword) == 0) return i;
  return -1;
}

// The form's fit for the argument at that index: 28 for the required type, else 8 for the same
// compatibility mask and 4 for the same value class; -1 when no form fits a first argument.
static int formscore(const intrname **row, const intrdesc *const **entry, const intrdesc **form, uint32_t index,
                     actarg *first, const actarg *arg)
{
  int required = 0;
  if (!intrsel(0, index, first, &arg->op.type, row, entry, form, &required)) return -1;
  int code = dfltcode(arg->op.type.code);
  if (code == dfltcode(required)) return AS_TYPE;
  int score = maskof(code) == maskof(required) ? AS_SAMEMASK : 0;
  return score | (valclass(code) == valclass(required) ? AS_SAMECLASS : 0);
}

const intrdesc *const *genintrin(const gencand *best, const char *keyword, actarg *first, const actarg *arg,
                                 uint32_t position, const intrname **row, uint32_t *index)
{
  if (!reporting() || !row || !*row) return nullptr;
  int usertype = best ? best->lastscore & AS_TYPE : 0;
  if (best && (best->lastscore & AS_SAMETYPE) && (best->lastscore & AS_SAMERANK)) return nullptr;
  bool equal = false;
  for (const intrdesc *const *e = (*row)->forms; *e; e++) {
    if (!intravail(*e)) continue;
    int at = keyword ? keywordindex(*e, keyword) : int(position);
    if (at < 0) continue;
    const intrname *r = *row;
    const intrdesc *const *entry = e;
    const intrdesc *form = *e;
    int score = formscore(&r, &entry, &form, uint32_t(at), first, arg);
    if (score < 0) return nullptr;
    if (score > usertype) {
      *index = uint32_t(at);
      return entry;
    }
    if (score == usertype) equal = true;
  }
  if (!equal) *row = nullptr; // the intrinsic is out of the running for the rest of the reference
  return nullptr;
}

// ======================================================================================
// The final choice
// ======================================================================================

static bool missingoptional(const gencand *c)
{
  for (int32_t i = 0; i < c->ndummies; i++)
    if (!c->flags[i] && !(c->dummies[i].attrs & SA_OPTIONAL)) return false;
  return true;
}

gencand *genbest(gencand *list, gencand *best, uint32_t nargs)
{
  if (!reporting() || !best || !best->alive) return best;
  auto distance = [nargs](const gencand *c) { return std::abs(int64_t(c->ndummies) - int64_t(nargs)); };
  gencand *choice = best;
  if (!missingoptional(best)) best->alive = 0;
  for (gencand *c = list; c; c = c->next) {
    if (c == best || !c->alive) continue;
    if (c->score != best->score || !missingoptional(c)) {
      c->alive = 0;
      continue;
    }
    if (!choice->alive || distance(c) < distance(choice)) {
      if (choice != best) choice->alive = 0;
      choice = c;
    } else if (choice != best && distance(c) > distance(choice)) {
      c->alive = 0;
    }
  }
  if (choice == best) best->alive = 1;
  return choice;
}

gencand *gennoargs(gencand *list)
{
  for (gencand *c = list; c; c = c->next)
    if (c->alive && !c->dummies && c->ndummies == 0) return c;
  return nullptr;
}

void genambig(const gencand *list, const gencand *choice, const locsym *gen)
{
  if (!reporting() || !choice || !choice->alive) return;
  if (!(choice->lastscore & (AS_TYPE | AS_SAMERANK))) return;
  const gencand *first = nullptr, *second = nullptr;
  for (const gencand *c = list; c && !second; c = c->next) {
    if (!c->alive || c->ndummies != choice->ndummies) continue;
    if (!first) first = c;
    else second = c;
  }
  if (!second) return;
  msgargs[0].setstr(symname(gen));
  msgargs[1].setstr(first->name);
  msgargs[2].setstr(second->name);
  errmsg(696, "sss");
}
