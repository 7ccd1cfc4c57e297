// Initial values and constructors: the value after a declared entity ("= value", "=> NULL()" or
// values between slashes) checked against the entity's type, the value of a scalar named
// constant kept with its symbol, and the array and structure constructors that initial values
// and ordinary expressions contain.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <deque>

int acdepth;
int acconst;
int actyped;

constexpr int LASTINITTYPE = 27; // type codes an initial value may have: 1 to DT_CHAR2
constexpr int IMPDONEST = 1000;  // implied DOs nested in one another, as deep as nested analyses go

static int impdodepth; // implied DOs open
static int64_t valueelems; // the elements of the value initval analysed last, -1 when not known
static uint32_t valuecls;  // its class, 0 when not known

// The result classes a constructor item or a component value may have.
constexpr uint32_t ITEMSET = EX_VALUE | EXO_CONSTVAL | EX_STRUCT | EX_STRUCTARR | EX_STRUCTSECT |
                             EX_ARRAYEXPR | EX_ARRCONS | EX_STRUCTCONS;
constexpr uint32_t COMPSET = EX_VALUE | EX_ARRAY | EX_PROC | EX_STRUCT | EX_STRUCTARR |
                             EX_ARRAYEXPR | EX_STRUCTCONS;
// The classes of an array value: an initial value of an array entity and an item of an array
// constructor may be one (a named array constant, a section of one, an expression of them).
constexpr uint32_t ARRVALUES = EX_ARRAYEXPR | EX_STRUCTARR | EX_STRUCTSECT;

static bool f90() { return langlevel != 1; }
static uint8_t charat(int p) { return p >= 0 && p < stmtlen ? stmtbuf[p] : (uint8_t)'\n'; }


static bool isnamedconst(const locsym *sym)
{
  int c = sym->sclass;
  return c == SC_PAR || c == SC_PARARR || c == SC_PAR90REC || (sym->attrs & SA_PARAMETER);
}

static bool isstructcode(int code) { return code == DT_REC || code == DT_REC90; }

// ------------------------------------------------------------------ types of values

// A type as the assignment check takes it: code, constant CHARACTER length, structure identity.
struct asgtype {
  int code;
  int len;
  const locsym *def;
  uint32_t glo;
};

static asgtype asgtypeof(const typedesc *t)
{
  asgtype a{t->code, 0, nullptr, 0};
  if (t->code == DT_CHAR) a.len = PGetQCharsize(t);
  if (isstructcode(t->code)) {
    if (t->tag == 'r') a.glo = t->glostruct;
    else if (t->tag == 'q') a.def = t->structsym;
  }
  return a;
}

// The type of a component; a component of an enclosing unit, seen from a contained one, names
// its definition by the global number when the definition has one.
static asgtype comptype(const locsym *comp)
{
  asgtype a = asgtypeof(&comp->type);
  bool outer = scopelevel >= 2 && comp->owner && comp->owner != loc_current_unit();
  if (outer && a.def && a.def->globalnum) a.glo = a.def->globalnum, a.def = nullptr;
  return a;
}

// The type of the value just analysed (read from expres at once): a structure designator or a
// nested structure constructor gives its definition, anything else its type and length.
static asgtype valuetype(uint32_t cls)
{
  locsym *d = expres.sym;
  if ((cls == EX_STRUCTCONS || cls == EX_STRUCT) && d && d->sclass == SC_STRUCT90) return {DT_REC90, 0, d, 0};
  if ((cls == EX_STRUCT || cls == EX_STRUCTARR || cls == EX_STRUCTSECT) && d) return asgtypeof(&d->type);
  asgtype a = asgtypeof(&expres.type);
  if (d && !isvalclass(cls) && a.code == DT_CHAR && substrflag && substrlen > 0) a.len = substrlen;
  return a;
}

// A designator that the analysis returned as such (a value was marked when it was taken).
static void markdesig(uint32_t cls, int pos)
{
  locsym *d = expres.sym;
  if (!d || isvalclass(cls) || d->sclass == SC_STRUCT90) return;
  markdesig(&expres, QB_REF, pos);
}

// 0 when the value may be given to the target, -2 after the assignment check refused it.
static int asgcheck(asgtype left, asgtype right)
{
  return asgcompat(left.code, right.code, left.len, right.len, left.def, right.def, left.glo, right.glo) ? 0 : -2;
}

// ------------------------------------------------------------------ single values

// The elements of the value just analysed, -1 when not known.
static int64_t elementsof(uint32_t cls)
{
  if (!isarrclass(cls)) return 1;
  return expres.nelems > 0 ? expres.nelems : -1;
}

static int initscalar(uint32_t set, const typedesc *type, cvalue *out)
{
  uint32_t cls = expr(set);
  if (!cls) return -2;
  valueelems = elementsof(cls);
  valuecls = cls;
  if (!expres.known || isarrclass(cls)) return -1; // an array value is not kept
  cvalue v = expres.value;
  // A CHARACTER target of assumed length takes a character value as it is.
  bool assumed = type->code == DT_CHAR && PGetQCharsize(type) == 0 && valclass(expres.type.code) == 4;
  if (!assumed && !cvtconst(&v, &expres.type, type)) return -1;
  *out = v;
  return 0;
}

// A derived-type value for the definition: -1 when accepted (no structure value is kept), -2
// after a failure.
static int initcomp(locsym *def, uint32_t set, cvalue *out)
{
  (void)out;
  int q = stmtpos, start, len, type;
  peektok(&q, &start, &len, &type);
  bool named = def && type == TT_NAME && (size_t)len == strlen(def->name) &&
               memcmp(stmtbuf + start, def->name, (size_t)len) == 0 && charat(q) == '(';
  if (named) {
    gettok();
    void *list;
    valueelems = 1;
    valuecls = EX_STRUCTCONS;
    return structcons(def, 1, &list) == 0 ? -1 : -2;
  }
  int at = stmtpos;
  uint32_t cls = expr(set | EX_VALUE | EX_STRUCT | EX_ARRAYEXPR);
  if (!cls) return -2;
  valueelems = elementsof(cls);
  valuecls = cls;
  asgtype right = valuetype(cls);
  markdesig(cls, at);
  return asgcheck({DT_REC90, 0, def, 0}, right) == 0 ? -1 : -2;
}

// 0 with a value in *out, -1 when no constant value is known, -2 after a failure.
static int initval(uint32_t set, const typedesc *type, cvalue *out, locsym *sym)
{
  (void)sym;
  *out = cvalue{};
  if (type->code < 1 || type->code > LASTINITTYPE) return -2;
  if (type->code == DT_REC90) {
    locsym *def = type->tag == 'q' ? type->structsym : nullptr;
    return initcomp(def, set | EX_VALUE | EX_STRUCT | EX_STRUCTCONS, out);
  }
  return initscalar(set | EX_VALUE | EXO_CONSTVAL, type, out);
}

// ------------------------------------------------------------------ structure constructors

static int compcheck(const locsym *comp, uint32_t cls)
{
  asgtype right = valuetype(cls);
  asgtype left = comptype(comp);
  if (right.code == DT_CHAR && expres.sym && !isvalclass(cls) && substrflag && substrlen > 0) left.len = substrlen;
  return asgcheck(left, right);
}

// One component's value; 0 or -2.
static int compvalue(locsym *comp, int mode)
{
  if (mode == 1) {
    cvalue v;
    return initval(COMPSET, &comp->type, &v, comp) == -2 ? -2 : 0;
  }
  int at = stmtpos;
  // NULL() disassociates a pointer of any type, and a procedure-pointer component takes a
  // procedure, which has no value type to compare.
  bool untypedvalue = ((comp->attrs & (SA_POINTER | SA_ALLOCATABLE)) && textahead("NULL(")) || isprocptr(comp);
  uint32_t cls = expr(COMPSET);
  if (!cls) return -2;
  markdesig(cls, at);
  return untypedvalue ? 0 : compcheck(comp, cls);
}

// The component lists of the constructors being read, one a nesting depth, kept for the run (a
// deque: a nested constructor's push leaves the outer ones where they are).
static std::deque<conscomps> ctorstack;
static size_t ctordepth;

// One value, by keyword or in the next place; 0, or -2 after a message.
static int consvalue(conscomps &cc, int *next, int mode, int base)
{
  char keyword[MAXNAME + 1];
  int kwpos = argkeyword(keyword);
  int first, last;
  locsym *comp = nullptr;
  if (kwpos) {
    first = consslot(&cc, keyword, (int)strlen(keyword), &last, &comp);
    if (first < 0) {
      msgloc(kwpos);
      errmsg(147, "");
      return -2;
    }
  } else {
    if (*next >= (int)cc.slots.size()) {
      errmsg(7, "");
      return -2;
    }
    first = last = *next;
    comp = cc.slots[first].comp;
  }
  int start = stmtpos;
  if (compvalue(comp, mode) != 0) return -2;
  if (first == last) valuescomp(base, first, start);
  for (int i = first; i <= last; i++) cc.slots[i].given = true;
  *next = last + 1;
  return 0;
}

// The closing ")" current: every component without a value must have a default.
static int consend(const conscomps &cc)
{
  for (const consslotent &s : cc.slots)
    if (!s.given && !omittable(s.comp)) {
      errmsg(733, "");
      return -2;
    }
  return 0;
}

static int consvalues(conscomps &cc, int mode, int base)
{
  if (stmtpos < stmtlen && stmtbuf[stmtpos] == ')') {
    gettok();
    return consend(cc);
  }
  int next = 0;
  for (;;) {
    if (consvalue(cc, &next, mode, base) != 0) return -2;
    gettok();
    if (tokis(',')) continue;
    if (tokis(')')) return consend(cc);
    errmsg(tokiseos() ? 7 : 6, "");
    return -2;
  }
}

int structcons(locsym *def, int mode, void **list)
{
  if (list) *list = nullptr;
  if (!def || def->sclass != SC_STRUCT90) return -2;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return -2;
  }
  if (!def->members.list && (def->workflags & WF_FWDTYPE)) {
    // A type known only by its name (a USE may bring it): its values cannot be matched.
    skipparen();
    return 0;
  }
  if (consparams(def) == -2) return -2;
  if (ctordepth >= ctorstack.size()) ctorstack.emplace_back();
  conscomps &cc = ctorstack[ctordepth];
  conscompsof(def, &cc);
  // The constructor of an element of a named constant being collected gives its slots.
  int base = ctordepth == 0 ? valuesstruct(def, (int)cc.slots.size()) : -1;
  ctordepth++;
  int r = consvalues(cc, mode, base);
  ctordepth--;
  return r;
}

// ------------------------------------------------------------------ array constructors

static int aclist(int mode, typedesc *elem, const typedesc *target, initlist **list, int64_t *elems);

// An implied DO ahead: a single "=" at the level of the "(" at the scan position, after a comma
// at that level. *var and *varlen give the text between that comma and the "=", its control
// variable.
static bool impdocheck(int *var, int *varlen)
{
  int p = stmtpos, depth = 0, comma = -1;
  int prev = 0;
  for (;;) {
    int at = p;
    int c = peekchar(&p);
    if (c < 0) return false;
    if (c == '(' || c == '[') {
      depth++;
    } else if (c == ')' || c == ']') {
      if (--depth <= 0) return false;
    } else if (depth == 1 && c == ',') {
      comma = p;
    } else if (depth == 1 && c == '=' && comma >= 0) {
      int next = charat(p);
      bool single = next != '=' && next != '>' && prev != '<' && prev != '>' && prev != '/' && prev != '=';
      if (single) {
        *var = comma;
        *varlen = at - comma;
        return true;
      }
    }
    prev = c;
  }
}

// The control variables of the implied DOs open, as their texts in the statement.
struct impdoname {
  int from, len;
};
static impdoname impdonames[IMPDONEST];

bool impdocontrol(const char *name)
{
  if (impdodepth <= 0) return false;
  size_t n = strlen(name);
  for (int i = 0; i < impdodepth && i < IMPDONEST; i++)
    if ((size_t)impdonames[i].len == n && impdonames[i].from >= 0 && impdonames[i].from + impdonames[i].len <= stmtlen &&
        memcmp(stmtbuf + impdonames[i].from, name, n) == 0)
      return true;
  return false;
}

int impdolevel(const char *name, int len)
{
  for (int i = (impdodepth < IMPDONEST ? impdodepth : IMPDONEST) - 1; i >= 0; i--)
    if (impdonames[i].len == len && impdonames[i].from >= 0 && impdonames[i].from + len <= stmtlen &&
        memcmp(stmtbuf + impdonames[i].from, name, (size_t)len) == 0)
      return i;
  return -1;
}

// An integer expression of an implied DO's control; false after a message. *known tells whether
// its value is known, in *v.
static bool impdobound(bool *known, int64_t *v)
{
  if (!expr(EX_VALUE | EXO_CONSTVAL)) return false;
  *known = expres.known && intvalr(&expres.type, &expres.value, v);
  return isinttype(expres.type.code) != 0;
}

static int impdoparts(typedesc *elem, int64_t *elems, bool *valued, int64_t bound[3]);

// "(" items "," control "=" first "," last ["," step] ")": 1, or 0 after a failure; *elems the
// elements it makes. Nesting deeper than IMPDONEST is refused like an expression too complex.
// While the items are read their control variable counts as set: the loop gives it its values.
static int acimpdo(typedesc *elem, int64_t *elems, int var, int varlen)
{
  if (impdodepth >= IMPDONEST) {
    errmsg(166, "");
    return 0;
  }
  impdonames[impdodepth] = {var, varlen};
  int level = impdodepth++;
  int64_t from = valuesmark(), bound[3];
  bool valued;
  int r = impdoparts(elem, elems, &valued, bound);
  impdodepth--;
  if (r == 1) valuesimpdo(from, level, valued, bound);
  return r;
}

// The elements an implied DO makes: those of one pass times the passes, -1 when either is not
// known.
static int64_t impdoelems(int64_t inner, const bool *known, const int64_t *bound)
{
  if (inner < 0 || !known[0] || !known[1] || !known[2] || bound[2] == 0) return -1;
  int64_t span, step = bound[2], passes = 0, n;
  if (__builtin_sub_overflow(bound[1], bound[0], &span) || span == INT64_MIN) return -1;
  if (((step > 0 && span >= 0) || (step < 0 && span <= 0)) && __builtin_add_overflow(span / step, 1, &passes)) return -1;
  return __builtin_mul_overflow(inner, passes, &n) ? -1 : n;
}

static int impdoparts(typedesc *elem, int64_t *elems, bool *valued, int64_t bound[3])
{
  *valued = false;
  gettok();
  initlist *list;
  int64_t inner;
  if (aclist(0, elem, nullptr, &list, &inner) < 1) return 0;
  int itemsconst = acconst;
  int at = stmtpos;
  if (!expr(EX_SCALAR) || !expres.sym) return 0;
  locsym *var = expres.sym;
  markdesig(&expres, QB_SET | QB_REF, at);
  if (!isinttype(var->type.code)) return 0;
  gettok();
  if (!tokis('=')) {
    errmsg(33, "");
    return 0;
  }
  bool known[3] = {false, false, true};
  bound[0] = bound[1] = 0;
  bound[2] = 1;
  if (!impdobound(&known[0], &bound[0])) return 0;
  gettok();
  if (!tokis(',')) {
    errmsg(36, "");
    return 0;
  }
  if (!impdobound(&known[1], &bound[1])) return 0;
  gettok();
  if (tokis(',')) {
    if (!impdobound(&known[2], &bound[2])) return 0;
    if (expres.known && expres.value.i == 0) {
      errmsg(747, "");
      return 0;
    }
    gettok();
  }
  if (!tokis(')')) {
    errmsg(7, "");
    return 0;
  }
  acconst = itemsconst; // the bounds' own constructors leave theirs
  *elems = impdoelems(inner, known, bound);
  *valued = known[0] && known[1] && known[2];
  return 1;
}

// The type of an item just analysed against the items before it; 0, or -2 after message 538.
static int itemtype(uint32_t cls, typedesc *elem)
{
  if (!elem) return 0;
  bool value = isvalclass(cls) && !(cls & (EX_DTVALUE | EX_DTARRAY));
  const locsym *d = expres.sym;
  typedesc t = value || !d || d->sclass == SC_STRUCT90 ? expres.type : d->type;
  if (t.code == DT_UNK) return 0;
  if (elem->code == DT_UNK) {
    *elem = t;
    return 0;
  }
  return sametype(elem, &t) ? 0 : -2;
}

// The nested constructor at the scan position, whose opening takes skip positions, is a typed one
// without items.
static bool emptytyped(int skip)
{
  int at = stmtpos;
  stmtpos += skip;
  int end = typespecahead();
  stmtpos = at;
  return end && (charat(end) == ']' || charat(end) == '/');
}

// One item; *impdo is set for an implied DO, *elems to the elements it makes. 0 or -2.
static int acitem(int mode, typedesc *elem, const typedesc *target, int *impdo, int64_t *elems)
{
  *impdo = 0;
  *elems = -1;
  uint8_t c = charat(stmtpos);
  int start = stmtpos;
  int64_t before = valuesmark();
  if (f90() && ((c == '(' && charat(stmtpos + 1) == '/') || c == '[')) {
    bool empty = emptytyped(c == '[' ? 1 : 2);
    uint32_t cls = expr(ITEMSET);
    if (!cls) return -2;
    *elems = elementsof(cls);
    valuesitem(cls, *elems, start, before);
    return empty ? 0 : itemtype(cls, elem); // an empty one gives no value of its type
  }
  int var, varlen;
  if (c == '(' && impdocheck(&var, &varlen)) {
    *impdo = 1;
    return acimpdo(elem, elems, var, varlen) >= 1 ? 0 : -2;
  }
  if (mode == 1) {
    cvalue v;
    valueelems = -1;
    valuecls = 0;
    int r = initval(EX_ARRCONS | ARRVALUES, target, &v, nullptr);
    *elems = valueelems;
    if (r != -2) valuesitem(valuecls, *elems, start, before);
    return r == -2 ? -2 : 0;
  }
  uint32_t cls = expr(ITEMSET & ~EX_ARRCONS);
  if (!cls) return -2;
  *elems = elementsof(cls);
  valuesitem(cls, *elems, start, before);
  return itemtype(cls, elem);
}

// The items up to the closing "/", "]" or ")" (left unread): their count, 0 after a failure;
// *elems the elements they make, -1 when not known.
// elem collects the items' type (none: not compared); target is the type mode 1 converts to.
static int aclist(int mode, typedesc *elem, const typedesc *target, initlist **list, int64_t *elems)
{
  *list = nullptr;
  *elems = 0;
  int count = 0;
  while (stmtpos < stmtlen) {
    int before = acconst, impdo;
    int64_t n;
    if (acitem(mode, elem, target, &impdo, &n) != 0) return 0;
    if (n < 0 || *elems < 0 || __builtin_add_overflow(*elems, n, elems)) *elems = -1;
    int itemconst = impdo ? acconst : (int)expres.isconst;
    acconst = before && itemconst;
    uint8_t c = charat(stmtpos);
    if (!(impdo && count == 0 && c == ')')) count++;
    if (c == '/' || c == ']' || c == ')') return count;
    gettok();
    if (!tokis(',')) {
      errmsg(6, "");
      return 0;
    }
    // A name with "=" after the comma is the control of the enclosing implied DO.
    int q = stmtpos, start, len, type;
    peektok(&q, &start, &len, &type);
    if (type == TT_NAME && charat(q) == '=' && charat(q + 1) != '=') return count;
  }
  return count;
}

// An entity that an array constructor cannot initialise.
static bool scalarentity(const locsym *e)
{
  if (e->sclass == SC_PAR || e->type.code == DT_REC) return true;
  int c = e->sclass;
  return !e->dims && (c == SC_VAR || c == SC_PARARR || c == SC_PAR90REC || e->type.code == DT_REC90);
}

// The closing "/)" or "]"; 0 or -2.
static int acclose(bool bracket)
{
  gettok();
  if (bracket) {
    if (tokis(']')) return 0;
    errmsg(540, "");
    return -2;
  }
  if (!tokis('/')) {
    errmsg(5, "");
    return -2;
  }
  gettok();
  if (tokis(')')) return 0;
  errmsg(7, "");
  return -2;
}

int arraycons(locsym *entity, int mode, initlist **list, typedesc *type, int64_t *count)
{
  acconst = 1;
  *list = nullptr;
  *type = typedesc{};
  *count = 0;
  gettok();
  int at = tokpos;
  bool bracket = tokis('[');
  if (bracket) {
    condmsg(9104, "");
  } else if (tokis('(')) {
    gettok();
  } else {
    errmsg(6, "");
    return -2;
  }
  if (entity && scalarentity(entity)) {
    msgloc(at);
    errmsg(452, "");
    return -2;
  }
  acdepth++;
  // A type specification gives the constructor its type; the items are converted to it.
  typedesc spec{};
  bool typed = false;
  if (int end = typespecahead()) {
    if (typespec(end, &spec) == -2) {
      acdepth--;
      return -2;
    }
    typed = true;
  }
  uint8_t next = charat(stmtpos);
  bool empty = typed && (next == ']' || next == '/'); // a typed constructor may be empty
  typedesc elem{};
  // The items of a typed constructor are converted to its type, so they may differ.
  int64_t elems = 0;
  int n = empty ? 0 : aclist(mode, typed ? nullptr : &elem, entity ? &entity->type : nullptr, list, &elems);
  int r = n >= 1 || empty ? acclose(bracket) : -2;
  acdepth--;
  valuesclosed();
  if (r != 0) return -2;
  *type = entity ? entity->type : typed ? spec : elem;
  *count = elems;
  actyped = typed ? 1 : 0;
  return 0;
}

// ------------------------------------------------------------------ entity initialisation

// The value of a scalar named constant, kept with its symbol; a text is copied out of the
// statement, and a CHARACTER constant of assumed length takes the value's length.
static void storevalue(locsym *sym, const cvalue *v, int32_t valuelen)
{
  cvalue *slot = (cvalue *)qcalloc(localpool, sizeof(cvalue));
  *slot = *v;
  if (valclass(sym->type.code) == 4) {
    if (sym->type.code == DT_CHAR && PGetQCharsize(&sym->type) == 0 && valuelen > 0) PSetQCharsize(&sym->type, valuelen);
    int32_t len = PGetQCharsize(&sym->type);
    char *text = nullptr;
    if (len > 0 && v->text) {
      text = (char *)qmalloc(localpool, (size_t)len);
      memcpy(text, v->text, (size_t)len);
    }
    slot->text = text;
  }
  sym->members.value = slot;
  sym->kindhint = kindfamily;
}

// The length of the character value just analysed, 0 when it has none.
static int32_t valuelength() { return valclass(expres.type.code) == 4 ? PGetQCharsize(&expres.type) : 0; }

static void initmark(locsym *sym, int nomark, int pos)
{
  if (isnamedconst(sym)) {
    markusesym(sym, QB_SET | QB_DECL, pos);
    sym->usage &= ~QB_INIT;
    return;
  }
  if (typedefdepth > 0) {
    for (int level = 1; level <= typedefdepth; level++)
      if (typedefent *def = typedefat(level))
        if (def->type) markuse(def->type, QB_INIT, pos);
    markuse(sym, QB_INIT, pos);
  } else if (!nomark) {
    markuse(sym, QB_INIT, pos);
  }
}

// A component's default association is its default initialisation: a constructor may leave it
// out, and the types around it are default-initialised.
void componentdefault(locsym *comp, int pos)
{
  if (typedefdepth > 0) initmark(comp, 0, pos);
}

// "=>" NULL "(" ")" after the "=" just read.
static bool nullinit()
{
  static const char word[] = ">NULL(";
  constexpr int n = sizeof word - 1;
  return stmtpos + n <= stmtlen && memcmp(stmtbuf + stmtpos, word, n) == 0;
}

static int pointerinit(locsym *sym, int at)
{
  if (!(sym->attrs & SA_POINTER)) {
    msgloc(at);
    msgargs[0].setsym(sym);
    errmsg(666, "y");
    stmtpos = stmtlen;
    return 0;
  }
  gettok(), gettok(), gettok(), gettok();
  if (tokis(')')) {
    markuse(sym, QB_NULL, at);
    componentdefault(sym, at);
    return 0;
  }
  errmsg(856, "");
  gettok();
  return 0;
}

// "/" values "/": 0, 1 for an empty list (nothing to mark), or -2.
static int slashvalues(locsym *sym)
{
  condmsg(9014, "");
  if (charat(stmtpos) == '/') {
    gettok();
    return 1;
  }
  for (;;) {
    cvalue v;
    int r = initval(EXO_STOPCOMMA, &sym->type, &v, sym);
    if (r == -2) return -2;
    if (r == 0 && sym->sclass == SC_PAR) storevalue(sym, &v, valuelength());
    gettok();
    if (tokiseos()) {
      errmsg(5, "");
      return -2;
    }
    if (tokis('/')) return 0;
    if (!tokis(',')) {
      errmsg(6, "");
      return -2;
    }
  }
}

// The constructor at the scan position is the whole value: "," or the end of the statement
// follows its closing, or with listend the ")" that closes a PARAMETER statement's list.
static bool constructoralone(bool listend = false)
{
  int p = stmtpos, depth = 0;
  for (;;) {
    int c = peekchar(&p);
    if (c < 0) return false;
    if (c == '(' || c == '[') depth++;
    else if ((c == ')' || c == ']') && --depth <= 0) break;
  }
  uint8_t next = charat(p);
  return next == ',' || next == '\n' || (listend && next == ')');
}

// RESHAPE of a constructor and a shape, no more arguments, is the whole value at the scan
// position: its first constructor gives the elements in their order.
static bool simplereshape()
{
  static const char word[] = "RESHAPE(";
  constexpr int n = sizeof word - 1;
  if (stmtpos + n + 1 >= stmtlen || memcmp(stmtbuf + stmtpos, word, n) != 0) return false;
  uint8_t c = charat(stmtpos + n);
  if (!(c == '[' || (c == '(' && charat(stmtpos + n + 1) == '/'))) return false;
  const locsym *r = loc_find("RESHAPE", 7, LK_NOLENCHK, 0);
  if (r && r->qual != SQ_INTRINSIC && r->sclass != SC_UNK) return false; // a procedure of that name
  int p = stmtpos + n - 1, depth = 0, commas = 0;
  for (;;) {
    int ch = peekchar(&p);
    if (ch < 0) return false;
    if (ch == '(' || ch == '[') depth++;
    else if ((ch == ')' || ch == ']') && --depth <= 0) break;
    else if (ch == ',' && depth == 1) commas++;
  }
  uint8_t next = charat(p);
  return commas == 1 && (next == ',' || next == '\n');
}

// A named constant takes its value from constants alone: message 180 at the value otherwise. A
// function named like another dialect's intrinsic may be that intrinsic, so it is not judged.
static void constonly(const locsym *sym, bool isconst, int at)
{
  bool doubt = otherintrinsic;
  otherintrinsic = false;
  if (isconst || doubt || !isnamedconst(sym)) return;
  msgloc(at);
  errmsg(180, "");
}

// "=" value: 0 or -2. A constructor that is an operand goes with the rest of the expression.
static int equalvalue(locsym *sym)
{
  uint8_t c = charat(stmtpos);
  int at = stmtpos;
  otherintrinsic = false;
  bool collect = isnamedconst(sym) && valuedconst(sym);
  if (((c == '(' && charat(stmtpos + 1) == '/') || c == '[') && constructoralone()) {
    initlist *list;
    typedesc t;
    int64_t n;
    if (collect) valuesbegin(sym, 1);
    int r = arraycons(sym, 1, &list, &t, &n);
    if (collect) valuesend(sym, r == 0);
    if (r == 0) constonly(sym, acconst != 0, at);
    return r;
  }
  kindfamily = 0;
  cvalue v;
  // A structure's constructor gives its components; RESHAPE of a constructor its elements.
  bool listed = isstmt(SK_PARAMETER) && ((c == '(' && charat(stmtpos + 1) == '/') || c == '[') && constructoralone(true);
  if (collect) valuesbegin(sym, sym->sclass == SC_PAR90REC && !sym->dims ? 0 : listed || simplereshape() ? 1 : -1);
  int r = initval(EX_VALUE | EXO_CONSTVAL | (sym->dims ? ARRVALUES : 0), &sym->type, &v, sym);
  int64_t iv = 0;
  bool scalar = r == 0 && intvalr(&sym->type, &v, &iv);
  if (collect && r != -2) valuesplain(at, scalar, iv);
  if (collect) valuesend(sym, r != -2);
  if (r == 0 && sym->sclass == SC_PAR) storevalue(sym, &v, valuelength());
  // A structure value's constancy is not followed through its components.
  if (r != -2 && sym->type.code != DT_REC90) constonly(sym, expres.isconst != 0, at);
  kindfamily = 0;
  return r == -2 ? -2 : 0;
}

int initentity(locsym *sym, int nomark, int pos)
{
  uint8_t c = charat(stmtpos);
  if (!sym || (c != '=' && c != '/')) return 0;
  if (sym->type.code == DT_UNK) implicittype(sym, pos);
  gettok();
  int at = tokpos;
  bool component = typedefdepth > 0 || sym->qual == SQ_STRUCTFLD;
  if (inpure() && !isnamedconst(sym) && !component) {
    msgloc(at);
    errmsg(808, "");
  }
  int r;
  if (c == '=' && nullinit()) return pointerinit(sym, at);
  if (c == '=' && charat(stmtpos) == '>' && !(sym->attrs & SA_POINTER)) return pointerinit(sym, at);
  if (c == '=' && charat(stmtpos) == '>') {
    r = ptrinittarget(sym, at);
    if (r == 0) componentdefault(sym, at);
    return r;
  }
  if (c == '=') r = equalvalue(sym);
  else r = slashvalues(sym);
  if (r == 1) return 0;
  if (r != 0) return -2;
  bool held = (sym->attrs & (SA_POINTER | SA_ALLOCATABLE | SA_INTRINSIC)) || sym->qual == SQ_INTRINSIC;
  if (!held) {
    initmark(sym, nomark, pos);
  } else {
    msgloc(at);
    errmsg(648, "");
  }
  return 0;
}
