// The binding part of a derived type: PROCEDURE bindings, GENERIC bindings and FINAL procedures
// after the CONTAINS of a type definition, kept on the type as its table of bindings, which an
// extended type inherits and may override by name.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <deque>
#include <string>

static bool nextis(uint8_t c) { return stmtpos < stmtlen && stmtbuf[stmtpos] == c; }
static bool dcolon() { return tokis(':') && nextis(':'); }

// An optional "::", the token after it current.
static void skipdcolon()
{
  if (!dcolon()) return;
  gettok();
  gettok();
}
static bool wordis(const char *kw) { return tokkind == TT_NAME && tokcmp((const char *)stmtbuf + tokpos, kw, toklen) == 0; }

// The type whose binding part is open, none outside one.
static locsym *bindingtype()
{
  typedefent *def = typedeftop();
  return def && def->bindpart && def->type && def->type->sclass == SC_STRUCT90 ? def->type : nullptr;
}

// Text of the statement from..from+len-1 in the unit's pool (names hold no encoded constants).
static const char *pooltext(int from, int len)
{
  char *t = (char *)qmalloc(localpool, (size_t)len + 1);
  memcpy(t, stmtbuf + from, (size_t)len);
  t[len] = 0;
  return t;
}

static const char *tokname() { return pooltext(tokpos, toklen); }

static tbind *newbinding(locsym *type, const char *name, uint8_t flags)
{
  tbind *b = (tbind *)qcalloc(localpool, sizeof(tbind));
  b->name = name;
  b->flags = flags;
  tbind **tail = &type->binds;
  while (*tail) tail = &(*tail)->next;
  *tail = b;
  return b;
}

// The procedure a binding names, where the type is defined: referenced by the binding.
static void bindingref(const char *proc, int pos)
{
  locsym *sym = loc_find(proc, (int)strlen(proc), LK_HOST, 0);
  if (sym && (sym->sclass == SC_FUNC || sym->sclass == SC_SUB || sym->sclass == SC_EXT)) markuse(sym, QB_REF, pos);
}

// The procedure of a specific binding of a defined input/output generic: the I/O statements call
// it, so it is referenced, also when the module defines it further on.
static void dtiobound(const locsym *type, const char *binding, int pos)
{
  const tbind *b = findbinding(type, binding, (int)strlen(binding));
  if (!b || !b->proc || (b->flags & TB_DEFERRED)) return;
  int len = (int)strlen(b->proc);
  locsym *sym = loc_find(b->proc, len, LK_HOST, 0);
  if (sym) {
    if (sym->sclass == SC_SUB || sym->sclass == SC_EXT) markuse(sym, QB_REF, pos);
    return;
  }
  // Not yet defined: a procedure of the module's, named as a generic interface's specific is.
  if (!cur_unit || cur_unit->sclass != SC_MODULE || scopelevel != 1) return;
  sym = loc_lookup(b->proc, len, LK_INSERT, 0);
  if (!sym || sym->sclass != SC_UNK) return;
  sym->sclass = SC_SUB;
  sym->link = sym->owner = cur_unit;
  sym->attrs |= SA_SCOPE3;
  markuse(sym, QB_SET, pos);
}

struct bindattrs {
  uint8_t flags;
  const char *passarg;
};

// One attribute of a PROCEDURE binding, the word current; false to abandon the statement.
static bool bindattr(bindattrs *a)
{
  if (tokkind != TT_NAME) {
    errmsg(640, "");
    return false;
  }
  if (wordis("PASS")) {
    if (!nextis('(')) return true;
    gettok();
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return false;
    }
    a->passarg = tokname();
    gettok();
    if (!closeparen()) return false;
  } else if (wordis("NOPASS")) {
    a->flags |= TB_NOPASS;
  } else if (wordis("DEFERRED")) {
    a->flags |= TB_DEFERRED;
  } else if (!wordis("NON_OVERRIDABLE") && !wordis("PUBLIC") && !wordis("PRIVATE")) {
    errmsg(607, "");
    if (nextis('(')) {
      gettok();
      skipparen();
    }
  }
  return true;
}

// The attributes after ","; the "::" current at the end. False to abandon the statement.
static bool bindattrlist(bindattrs *a)
{
  while (tokis(',')) {
    gettok();
    if (!bindattr(a)) return false;
    gettok();
  }
  if (!dcolon()) {
    errmsg(616, "");
    return false;
  }
  return true;
}

// "(interface)" after PROCEDURE, the "(" current: the interface's name in *name.
static bool bindintf(const char **name)
{
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return false;
  }
  locsym *sym = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, 0);
  if (sym) markuse(sym, QB_REF, tokpos);
  *name = tokname();
  gettok();
  if (!closeparen()) return false;
  gettok();
  return true;
}

void shbinding()
{
  locsym *type = bindingtype();
  if (!type) return;
  gettok();
  bindattrs a{};
  const char *iface = nullptr;
  if (tokis('(') && !bindintf(&iface)) return;
  if (tokis(',') && !bindattrlist(&a)) return;
  skipdcolon();
  for (;;) {
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return;
    }
    tbind *b = newbinding(type, tokname(), a.flags);
    b->passarg = a.passarg;
    b->iface = iface;
    b->proc = b->name;
    gettok();
    if (tokis('=') && nextis('>')) {
      gettok();
      gettok();
      if (tokkind != TT_NAME) {
        errmsg(24, "");
        return;
      }
      b->proc = tokname();
      gettok();
    }
    if (!(b->flags & TB_DEFERRED)) bindingref(b->proc, tokpos);
    if (!tokis(',')) break;
    gettok();
  }
  if (!tokiseos()) errmsg(20, "");
}

// The generic spec of a GENERIC binding, current: a name kept as its text, or OPERATOR(op),
// ASSIGNMENT(=) and the defined I/O forms kept by the generic names an interface block gives
// them ("OPERATOR_ADD", "ASSIGNMENT"), so that one operator has one name however it is written.
// Null after a message.
// The defined operators GENERIC bindings name, one record each for the run: a type's operator
// goes with its objects into any unit, whether or not the unit sees the module's other names.
// (Both passes read the bindings, so the names are the run's own, apart from any pass's pools.)
static std::deque<locsym> boundops;
static std::deque<std::string> boundopnames;

static void keepboundop(const char *name)
{
  for (const locsym &k : boundops)
    if (strcmp(k.name, name) == 0) return;
  boundopnames.emplace_back(name);
  boundops.emplace_back();
  boundops.back().name = boundopnames.back().data();
}

bool boundopheld(const locsym *sym)
{
  for (const locsym &k : boundops)
    if (&k == sym) return true;
  return false;
}

locsym *boundopname(const uint8_t *name, int len)
{
  constexpr int PFX = 9; // "OPERATOR_"
  for (locsym &k : boundops)
    if ((int)strlen(k.name) == PFX + len && memcmp(k.name + PFX, name, (size_t)len) == 0) return &k;
  return nullptr;
}

static const char *genericname(bool *dtio)
{
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return nullptr;
  }
  *dtio = nextis('(') && (wordis("READ") || wordis("WRITE"));
  if (*dtio) {
    int op;
    return genspecname(&op);
  }
  if (nextis('(') && (wordis("OPERATOR") || wordis("ASSIGNMENT"))) {
    int op;
    const char *name = genspecname(&op);
    if (name && op == OP_DEFINED) keepboundop(name);
    return name ? qstrdup(localpool, name) : nullptr;
  }
  int from = tokpos;
  if (nextis('(')) {
    gettok();
    skipparen();
  }
  return pooltext(from, stmtpos - from);
}

bool shgeneric()
{
  locsym *type = bindingtype();
  if (!type) return false;
  gettok();
  if (tokis(',')) {
    gettok();
    if (!wordis("PUBLIC") && !wordis("PRIVATE")) errmsg(607, "");
    gettok();
  }
  if (!dcolon()) {
    errmsg(616, "");
    return true;
  }
  gettok();
  gettok();
  bool dtio = false;
  const char *name = genericname(&dtio);
  if (!name) return true;
  gettok();
  if (!(tokis('=') && nextis('>'))) {
    errmsg(33, "");
    return true;
  }
  gettok();
  tbind *g = newbinding(type, name, TB_GENERIC);
  tbname **tail = &g->specs;
  do {
    gettok();
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return true;
    }
    tbname *n = (tbname *)qcalloc(localpool, sizeof(tbname));
    n->name = tokname();
    *tail = n;
    tail = &n->next;
    if (dtio) dtiobound(type, n->name, tokpos);
    gettok();
  } while (tokis(','));
  if (!tokiseos()) errmsg(20, "");
  return true;
}

bool shfinal()
{
  locsym *type = bindingtype();
  if (!type) return false;
  gettok();
  skipdcolon();
  for (;;) {
    if (tokkind != TT_NAME) {
      errmsg(24, "");
      return true;
    }
    tbind *b = newbinding(type, tokname(), TB_FINAL);
    b->proc = b->name;
    bindingref(b->proc, tokpos);
    gettok();
    if (!tokis(',')) break;
    gettok();
  }
  if (!tokiseos()) errmsg(20, "");
  return true;
}

// ------------------------------------------------------------------ references of bindings

// The dummies of a procedure seen here, -1 when it is not seen.
static int visibledummies(const char *proc)
{
  const locsym *sym = loc_find(proc, (int)strlen(proc), LK_HOST, 0);
  if (!sym || (sym->sclass != SC_FUNC && sym->sclass != SC_SUB)) return -1;
  int n = 0;
  for (const argnode *a = sym->members.args; a; a = a->next) n++;
  return n;
}

// The specific binding of a generic one that a reference with nargs arguments (the passed
// object among them) calls: the only one, or the only one of that many dummies; none when the
// choice needs more than that.
static const tbind *genericspecific(const locsym *def, const tbind *g, int nargs)
{
  const tbind *first = nullptr, *match = nullptr;
  int nspecs = 0, nmatch = 0;
  bool allseen = true;
  for (const tbname *n = g->specs; n; n = n->next, nspecs++) {
    const tbind *b = findbinding(def, n->name, (int)strlen(n->name));
    if (!b || (b->flags & TB_GENERIC) || !b->proc) return nullptr;
    if (!first) first = b;
    int have = visibledummies(b->proc);
    if (have < 0) allseen = false;
    else if (have == nargs) match = b, nmatch++;
  }
  if (nspecs == 1) return first;
  return allseen && nmatch == 1 ? match : nullptr;
}

// The arguments written in the list at p (on its "("), 0 without a list.
static int writtenargs(int p)
{
  if (p >= stmtlen || stmtbuf[p] != '(') return 0;
  int depth = 0, n = 1;
  for (int q = p; q < stmtlen; q++) {
    uint8_t c = stmtbuf[q];
    if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') {
      if (--depth == 0) return q == p + 1 ? 0 : n;
    } else if (c == ',' && depth == 1) n++;
  }
  return n;
}

// The module that defines a type imported by USE; none for a type defined where it is used.
static const locsym *typehome(const locsym *type)
{
  return type && (type->attrs & SA_USEASSOC) && type->origin && type->origin->sclass == SC_MODULE ? type->origin : nullptr;
}

// The procedure a binding reference calls: the binding names it where its type is defined. The
// symbol of its name where the reference stands is that procedure unless the type came by USE
// and the symbol is not the defining module's (the unit's own procedure of the same name, say);
// else the unit's private record of it, of that module. A generic binding whose specific cannot
// be told calls no procedure the store knows, and its arguments are analysed alone.
static locsym *boundcallee(const char *proc, const locsym *home, int sclass, bool known)
{
  int len = (int)strlen(proc);
  locsym *sym = loc_find(proc, len, LK_HOST, 0);
  bool routine = sym && (sym->sclass == SC_FUNC || sym->sclass == SC_SUB || sym->sclass == SC_EXT);
  if (routine && (!home || ((sym->attrs & SA_USEASSOC) && sym->origin == home))) return sym;
  locsym *copy;
  if (known) {
    locsym tmp{};
    tmp.name = (char *)proc;
    tmp.sclass = (uint8_t)sclass;
    copy = loc_callee_copy(&tmp, (locsym *)home);
  } else {
    copy = loc_lookup(proc, len, LK_INSERT | LK_NOLENCHK, NS_PRIVATE);
    if (copy) copy->sclass = (uint8_t)sclass;
  }
  if (!copy) return nullptr;
  copy->qual = SQ_EXTERNAL;
  typedesc t;
  if (copy->type.code == DT_UNK && sclass == SC_FUNC && (homeproc(copy, &t) == SC_FUNC || visibleproc(copy, &t) == SC_FUNC))
    copy->type = t;
  return copy;
}

// A generic binding whose specific the count of arguments does not tell, as a generic of its
// specific bindings' procedures for the reference to resolve by the arguments' types; null when
// nothing checks the reference against them or a specific is not a procedure binding.
static genintf *boundgenericof(const locsym *def, const tbind *g, locsym *gensym, int sclass)
{
  if (!reportpass || !globalchk) return nullptr;
  genintf *gen = (genintf *)qcalloc(localpool, sizeof(genintf));
  gen->kind = GI_NAMED;
  gen->reqclass = (uint32_t)sclass;
  gen->gensym = gensym;
  for (const tbname *n = g->specs; n; n = n->next) {
    const locsym *owner = nullptr;
    const tbind *b = findbinding(def, n->name, (int)strlen(n->name), &owner);
    if (!b || (b->flags & TB_GENERIC) || !b->proc) return nullptr;
    locsym *proc = boundcallee(b->proc, typehome(owner), sclass, true);
    if (!proc) return nullptr;
    specnode *sp = (specnode *)qcalloc(localpool, sizeof(specnode));
    sp->sym = proc;
    if (gen->spectail) gen->spectail->next = sp;
    else gen->spechead = sp;
    gen->spectail = sp;
  }
  return gen;
}

// The procedure a binding names where its type is defined: for a deferred binding its interface
// (the extensions bind the procedures), else the one bound.
static const char *boundproc(const tbind *b)
{
  if ((b->flags & TB_DEFERRED) && b->iface) return b->iface;
  return b->proc ? b->proc : b->name;
}

locsym *boundref(const locsym *def, const tbind *b, int sclass, int from, int to, int listpos)
{
  const tbind *use = b;
  bool known = true;
  if (b->flags & TB_GENERIC) {
    int nargs = writtenargs(listpos);
    const tbind *s = genericspecific(def, b, nargs + 1);
    if (!s) s = genericspecific(def, b, nargs);
    if (s) use = s;
    else known = false;
  }
  const locsym *owner = nullptr;
  findbinding(def, use->name, (int)strlen(use->name), &owner);
  dispatchcall(def, use->name);
  // A deferred binding calls the procedure an extension binds: its interface checks the call
  // where the name seen here is that interface; for an imported type a procedure of this unit's
  // own of the name is another one.
  const locsym *home = typehome(owner);
  locsym *iface = (use->flags & TB_DEFERRED) ? seeniface(use->iface) : nullptr;
  if (iface && home && !(iface->attrs & SA_USEASSOC)) iface = nullptr;
  locsym *callee = iface ? ifacecallee(use->name, iface, typedesc{}, sclass)
                         : boundcallee(boundproc(use), home, sclass, known);
  if (!callee) return nullptr;
  if (!known) {
    boundgeneric = boundgenericof(def, b, callee, sclass);
    if (boundgeneric) callee->attrs |= SA_SCOPE1;
  }
  if (!(use->flags & TB_NOPASS)) pendingpass = passedobj{true, from, to, use->passarg};
  return callee;
}

// The position after the parenthesised part at p, or stmtlen.
static int pastparen(int p)
{
  int depth = 0;
  for (; p < stmtlen; p++) {
    uint8_t c = stmtbuf[p];
    if (c == '(' || c == '[') depth++;
    else if ((c == ')' || c == ']') && --depth == 0) return p + 1;
  }
  return stmtlen;
}

static bool namechar(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'; }

// The end of a name at p, p when none stands there.
static int pastname(int p)
{
  int q = p;
  while (q < stmtlen && namechar(stmtbuf[q])) q++;
  return q;
}

// The definition of an object's or component's derived type, none.
static const locsym *objtype(const locsym *sym)
{
  if (!sym || sym->type.code != DT_REC90 || sym->type.tag != 'q') return nullptr;
  return sym->type.structsym;
}

// The arguments of a CALL of callee, its name at pos.
static void callargs(locsym *callee, int pos)
{
  stmtpos = pos;
  gettok();
  if (callee->sclass == SC_UNK || callee->sclass == SC_EXT) callee->sclass = SC_SUB;
  markusesym(callee, QB_CALLED, tokpos);
  locsym *subst;
  if (arglist(callee, 0, &subst)) expeos(1);
}

// CALL x%p(args) through procedure-pointer component p, the designator x at from..to-1 and p's
// name at pos; an object that is not passed is still read for the procedure it names.
static bool compcall(const locsym *comp, int from, int to, int pos)
{
  locsym *callee = compcallee(comp, SC_SUB, from, to);
  if (!callee) return false;
  if (!pendingpass.pending)
    if (locsym *base = loc_find((const char *)stmtbuf + from, pastname(from) - from, LK_HOST, 0)) markuse(base, QB_REF, from);
  callargs(callee, pos);
  return true;
}

bool boundcall()
{
  // CALL x%b(args), x a designator whose last step names no component; anything else is an
  // ordinary CALL. The scan only reads: the designator is analysed as the passed object.
  int p = stmtpos, end = pastname(p);
  if (end == p || end >= stmtlen) return false;
  // Most CALLs name a procedure: with no '%' after the name the name is not looked up.
  if (!memchr(stmtbuf + end, '%', (size_t)(stmtlen - end))) return false;
  const locsym *def = objtype(loc_find((const char *)stmtbuf + p, end - p, LK_HOST, 0));
  int last = -1, bpos = 0, bend = 0;
  for (int q = end; def && q < stmtlen;) {
    if (stmtbuf[q] == '(') {
      q = pastparen(q);
      continue;
    }
    if (stmtbuf[q] != '%') break;
    int np = q + 1, ne = pastname(np);
    if (ne == np) return false;
    const locsym *comp = inheritedmember(def, (const char *)stmtbuf + np, ne - np);
    if (comp && isprocptr(comp) && (ne >= stmtlen || stmtbuf[ne] == '(')) return compcall(comp, p, q, np);
    if (!comp) {
      last = q, bpos = np, bend = ne;
      break;
    }
    def = objtype(comp);
    q = ne;
  }
  if (last < 0) return false;
  const tbind *b = findbinding(def, (const char *)stmtbuf + bpos, bend - bpos);
  if (!b) return false;
  locsym *callee = boundref(def, b, SC_SUB, p, last, bend);
  if (!callee) return false;
  // A NOPASS binding is still chosen by its object's type, which the call reads, not its value.
  if (!pendingpass.pending)
    if (locsym *base = loc_find((const char *)stmtbuf + p, end - p, LK_HOST, 0)) markuse(base, QB_INQUIRED, p);
  callargs(callee, bpos);
  return true;
}

// ------------------------------------------------------------------ operators of bindings

// The type whose generic binding spec an operand's type carries, none.
static const tbind *operandbinding(const opvalue &v, const char *spec)
{
  const typedesc &t = v.type.code == DT_UNK && v.sym ? v.sym->type : v.type;
  if (t.code != DT_REC90 || t.tag != 'q' || !t.structsym) return nullptr;
  const tbind *b = findbinding(t.structsym, spec, (int)strlen(spec));
  return b && (b->flags & TB_GENERIC) ? b : nullptr;
}

// The function a generic binding's specific binds where the reference stands: the first one
// seen with a known type (the operand types are not matched), none when none is.
static locsym *operatorfunction(const locsym *def, const tbind *g)
{
  for (const tbname *n = g->specs; n; n = n->next) {
    const tbind *b = findbinding(def, n->name, (int)strlen(n->name));
    const char *proc = b && b->proc ? b->proc : nullptr;
    locsym *sym = proc ? loc_find(proc, (int)strlen(proc), LK_HOST, 0) : nullptr;
    if (sym && sym->sclass == SC_FUNC && sym->type.code != DT_UNK) return sym;
  }
  return nullptr;
}

bool boundoperator(const expentry *left, expentry *right, const char *spec)
{
  if (!spec) return false;
  // A unary operator's entry has no operand of its own.
  const opvalue *side = (left->flags & EF_UNARY) ? nullptr : &left->val;
  const tbind *g = side ? operandbinding(*side, spec) : nullptr;
  if (!g) {
    side = &right->val;
    g = operandbinding(*side, spec);
  }
  if (!g) return false;
  const typedesc &t = side->type.code == DT_UNK && side->sym ? side->sym->type : side->type;
  locsym *fn = operatorfunction(t.structsym, g);
  if (fn) markusesym(fn, QB_CALLED, (int)left->oppos);
  opvalue &v = right->val;
  v.known = v.isconst = 0;
  v.rank = fn ? symrank(fn) : 0;
  // Where the function is not seen (a deferred binding's interface) its result is of no known type.
  v.type = fn ? fn->type : typedesc{};
  bool structured = v.type.code == DT_REC90 && v.type.tag == 'q' && v.type.structsym;
  v.sym = structured ? v.type.structsym : nullptr;
  right->cls = v.rank > 0 ? (structured ? EX_STRUCTARR : EX_ARRAYEXPR) : (structured ? EX_STRUCT : EX_VALUE);
  right->count = v.rank > 0 ? -1 : 1;
  right->flags = 0;
  return true;
}

bool boundassignment(const locsym *def, int pos)
{
  const tbind *g = def && def->sclass == SC_STRUCT90 ? findbinding(def, "ASSIGNMENT", 10) : nullptr;
  if (!g || !(g->flags & TB_GENERIC)) return false;
  // The specific is not chosen by the operands: each one seen counts as called.
  for (const tbname *n = g->specs; n; n = n->next) {
    const tbind *b = findbinding(def, n->name, (int)strlen(n->name));
    const char *proc = b && b->proc ? b->proc : nullptr;
    locsym *sym = proc ? loc_find(proc, (int)strlen(proc), LK_HOST, 0) : nullptr;
    if (sym && (sym->sclass == SC_SUB || sym->sclass == SC_EXT)) markusesym(sym, QB_CALLED, pos);
  }
  return true;
}
