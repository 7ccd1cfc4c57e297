// Defined operators and defined assignment: the operand signature of each implementing procedure
// on its operator record, the record that applies at a use (the INTERFACE block being read, then
// the scoping levels outwards), the best signature for the operands at hand, and the generic
// interface nodes of a level.
#include "expr.h"

#include "../global/global.h"
#include "../statements/statements.h"

#include <cstring>

static bool structcode(int code) { return code == DT_REC || code == DT_REC90; }

static typedesc defaultint()
{
  typedesc t{};
  t.code = (int8_t)default_types[TK_INTEGER];
  return t;
}

// The name a structure type is known by: its local definition's, or its global record's.
static const char *structname(const typedesc *t, unsigned char *hdr)
{
  if (t->tag == 'q') return t->structsym ? symname(t->structsym) : nullptr;
  if (t->tag == 'r' && t->glostruct) return readsymhdr(t->glostruct, hdr);
  return nullptr;
}

void optypecopy(const typedesc *src, typedesc *out)
{
  if (src->code < 1 || src->code > 27) {
    *out = defaultint();
    return;
  }
  typedesc t{};
  t.code = src->code;
  t.kind = src->kind;
  if (structcode(src->code)) {
    unsigned char hdr[SYMTREC];
    const char *name = structname(src, hdr);
    int space = namespaceof(src->code == DT_REC ? SC_STRUCT : SC_STRUCT90);
    locsym *def = name ? loc_find(name, (int)strnlen(name, MAXNAME), LK_HOST | LK_NOLENCHK, space) : nullptr;
    if (!def) {
      *out = defaultint();
      return;
    }
    PSetQStructsym(&t, def);
  } else if (src->code == DT_CHAR && tagvalid(src) && PGetQCharsize(src) > 0) {
    PSetQCharsize(&t, PGetQCharsize(src));
  }
  *out = t;
}

static void opslot(const typedesc *type, const locsym *sym, int32_t rank, sigslot *out)
{
  out->rank = uint32_t(sym ? symrank(sym) : rank < 0 ? 0 : rank);
  optypecopy(type, &out->type);
}

static void copyslot(const sigslot *from, sigslot *to)
{
  to->rank = from->rank;
  optypecopy(&from->type, &to->type);
}

opsig *opsigadd(oprec *op, const sigslot *s1, const sigslot *s2, const sigslot *s3)
{
  if (!op || !s1 || !s3) return nullptr;
  opsig *s = (opsig *)qcalloc(localpool, sizeof(opsig));
  copyslot(s1, &s->s1);
  copyslot(s3, &s->s3);
  if (op->nopnds != 1 && s2 && s2->type.code != DT_UNK) {
    copyslot(s2, &s->s2);
    if (op->nopnds == 0) op->nopnds = 2;
  } else {
    s->s2.type = typedesc{};
    s->s2.rank = 0;
    if (op->nopnds == 0) op->nopnds = s2 ? 2 : 1;
  }
  if (op->sigtail) op->sigtail->next = s;
  else op->sighead = s;
  op->sigtail = s;
  return s;
}

opsig *olopd1(oprec *op, locsym *proc, int kind)
{
  if (!op || !proc) return nullptr;
  const argnode *first = proc->members.args, *second = first ? first->next : nullptr;
  // Invalid bodies record nothing: an assignment without a first dummy, an operator with none or
  // with more than two.
  if (kind == GI_ASSIGNMENT && (!first || !first->sym)) return nullptr;
  if (kind == GI_OPERATOR && (!first || (second && second->next))) return nullptr;
  if (kind != GI_OPERATOR && kind != GI_ASSIGNMENT) return nullptr;
  sigslot s1{}, s2{}, s3{};
  if (first->sym) opslot(&first->sym->type, first->sym, 0, &s1);
  if (second && second->sym) opslot(&second->sym->type, second->sym, 0, &s2);
  if (kind == GI_OPERATOR) opslot(&proc->type, proc, 0, &s3);
  else s3 = s1;
  return opsigadd(op, &s1, second ? &s2 : nullptr, &s3);
}

// ======================================================================================
// The record that applies
// ======================================================================================

oprec *findopdef(int code, const char *name)
{
  if (intf_state != INTF_NONE && curintf) {
    if (curintf->kind != GI_OPERATOR) return nullptr;
    if (curintf->op) return curintf->op;
  }
  if (code < OP_ADD || code > OP_DEFINED || scopelevel < 1 || scopelevel > MAXSCOPE) return nullptr;
  const char *want = code == OP_DEFINED ? name : opgenname(code);
  if (!want) return nullptr;
  for (int lv = scopelevel; lv >= 1; lv--)
    for (oprec *r = scopes[lv].ophead; r; r = r->next) {
      if (r->code != code) continue;
      if (code == OP_DEFINED && (!r->gensym || strcmp(symname(r->gensym), want) != 0)) continue;
      return r;
    }
  return nullptr;
}

bool opdefsopen()
{
  if (intf_state != INTF_NONE && curintf) return true;
  int top = scopelevel < MAXSCOPE ? scopelevel : MAXSCOPE;
  for (int lv = top; lv >= 1; lv--)
    if (scopes[lv].ophead) return true;
  return false;
}

oprec *findasgdef()
{
  if (intf_state != INTF_NONE && curintf) {
    if (curintf->kind != GI_ASSIGNMENT) return nullptr;
    if (curintf->op) return curintf->op;
  }
  if (scopelevel < 1 || scopelevel > MAXSCOPE) return nullptr;
  for (int lv = scopelevel; lv >= 1; lv--)
    if (scopes[lv].assign) return scopes[lv].assign;
  return nullptr;
}

// ======================================================================================
// Scoring signatures against operands
// ======================================================================================

constexpr int SC_SAMETYPE = 28; // same type code (a structure: the same definition)
constexpr int SC_SAMEMASK = 12; // other code, same compatibility mask
constexpr int SC_SAMECLASS = 4; // other code, same value class
constexpr int SC_SAMERANK = 2;  // equal ranks
constexpr int SC_EXACT = SC_SAMETYPE + SC_SAMERANK;

static int32_t maskof(int code) { return code > 0 && code < NDTINFO ? dtinfo[code].mask : 0; }

// A type an interface body names but never defines (the host's, made visible by IMPORT): it has
// no components to compare and stands for the type of its name.
static bool placeholder(const locsym *def) { return def->sclass == SC_STRUCT90 && (def->workflags & WF_FWDTYPE); }

// A structure slot against an operand's type: the definitions are equivalent, or a placeholder on
// either side names the other's type.
static bool samedef(const typedesc *slot, const typedesc *t)
{
  locsym *def = IsQStructsym(slot) ? PGetQStructsym(slot) : nullptr;
  if (!def) return false;
  if (t->tag == 'q') {
    if (!t->structsym) return false;
    if (placeholder(def) || placeholder(t->structsym)) return strcmp(symname(def), symname(t->structsym)) == 0;
    return samestruct_LL(def, t->structsym);
  }
  if (t->tag != 'r' || !t->glostruct) return false;
  if (!placeholder(def)) return samestruct_GL(t->glostruct, def);
  unsigned char hdr[SYMTREC];
  const char *name = structname(t, hdr);
  return name && strcmp(symname(def), name) == 0;
}

// One slot against one operand: the score, or -1 when the slot cannot take it.
static int slotscore(const sigslot *slot, const typedesc *t, int32_t rank)
{
  int sc = slot->type.code, oc = t->code;
  if (sc == DT_UNK || valclass(sc) != valclass(oc)) return -1;
  int score;
  if (dfltcode(sc) == dfltcode(oc)) { // a generic code stands for its family's default kind
    if (structcode(sc) && !samedef(&slot->type, t)) return -1;
    score = SC_SAMETYPE;
  } else {
    score = maskof(sc) == maskof(oc) ? SC_SAMEMASK : SC_SAMECLASS;
  }
  if (int32_t(slot->rank) == rank) score += SC_SAMERANK;
  return score;
}

// An operand's type: a designator operand that is no value (a structure) has its symbol's.
static const typedesc *operandtype(const opvalue &v)
{
  return v.type.code == DT_UNK && v.sym ? &v.sym->type : &v.type;
}

// The best signature of the record for the operands; a unary record reads its operand from right.
static opsig *opbestsig(oprec *op, const expentry *left, const expentry *right)
{
  opsig *best = nullptr;
  int bestscore = -1;
  bool unary = op->nopnds == 1;
  const opvalue &first = unary ? right->val : left->val;
  for (opsig *s = op->sighead; s; s = s->next) {
    int a = slotscore(&s->s1, operandtype(first), first.rank);
    if (a < 0) continue;
    int total = a;
    if (!unary) {
      int b = slotscore(&s->s2, operandtype(right->val), right->val.rank);
      if (b < 0) continue;
      if (a == SC_EXACT && b == SC_EXACT) return s;
      total += b;
    } else if (a == SC_EXACT) {
      return s;
    }
    if (!best || total > bestscore) best = s, bestscore = total;
  }
  return best;
}

int opresolve(expentry *left, expentry *right, const char *name)
{
  int code = left->op;
  if (code < OP_ADD || code > OP_DEFINED) return -2;
  oprec *op = findopdef(code, name);
  if (!op) return -2;
  opsig *s = opbestsig(op, left, right);
  if (!s) return op->sighead ? -2 : -1;
  opvalue &v = right->val;
  optypecopy(&s->s3.type, &v.type);
  v.rank = int32_t(s->s3.rank);
  v.known = v.isconst = 0;
  bool structured = structcode(v.type.code) && IsQStructsym(&v.type);
  // A structure result keeps its definition as the entry's symbol, so that it is taken as a value.
  v.sym = structured ? PGetQStructsym(&v.type) : nullptr;
  right->cls = v.rank > 0 ? (structured ? EX_STRUCTARR : EX_ARRAYEXPR) : (structured ? EX_STRUCT : EX_VALUE);
  if (op->gensym) markuse(op->gensym, QB_CALLED, int(left->oppos));
  return 0;
}

// ======================================================================================
// Defined assignment
// ======================================================================================

// A side of an assignment against a slot: -1 when the slot cannot take it.
static int sidescore(const sigslot *slot, int code, const locsym *stsym, uint32_t glo, int32_t rank)
{
  typedesc t{};
  t.code = (int8_t)code;
  if (stsym) PSetQStructsym(&t, const_cast<locsym *>(stsym));
  else if (glo) PSetQGlostruct(&t, glo);
  return slotscore(slot, &t, rank);
}

static bool intrinsicasg(int lcode, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo, uint32_t rglo)
{
  if (structcode(lcode) || structcode(rcode))
    return lcode == rcode && ((lstruct && lstruct == rstruct) || (lglo && lglo == rglo));
  return maskof(lcode) == maskof(rcode) || typcommon(lcode, rcode) != 0;
}

// The best signature of a defined assignment for the two sides; kept out of line, as most units
// define no assignment and leave asgresolve at its first steps.
[[gnu::noinline]] static int asgsigs(oprec *op, int lcode, int rcode, const locsym *lstruct, const locsym *rstruct,
                                     uint32_t lglo, uint32_t rglo, int32_t lrank, int32_t rrank, int pos)
{
  if ((rrank == 0 || lrank == rrank) && intrinsicasg(lcode, rcode, lstruct, rstruct, lglo, rglo)) return 0;
  opsig *best = nullptr;
  int bestscore = -1;
  for (opsig *s = op->sighead; s; s = s->next) {
    int a = sidescore(&s->s1, lcode, lstruct, lglo, lrank);
    if (a < 0) continue;
    int b = sidescore(&s->s2, rcode, rstruct, rglo, rrank);
    if (b < 0) continue;
    if (a == SC_EXACT && b == SC_EXACT) {
      best = s;
      break;
    }
    if (!best || a + b > bestscore) best = s, bestscore = a + b;
  }
  if (!best) return 0;
  if (op->gensym) markuse(op->gensym, QB_CALLED, pos);
  return 1;
}

int asgresolve(int lcode, int rcode, const locsym *lstruct, const locsym *rstruct, uint32_t lglo,
               uint32_t rglo, int32_t lrank, int32_t rrank, int pos)
{
  if (lcode < 1 || lcode > 27 || rcode < 1 || rcode > 27) return 0;
  // Without a defined assignment the sides need no test of their types.
  oprec *op = findasgdef();
  return op ? asgsigs(op, lcode, rcode, lstruct, rstruct, lglo, rglo, lrank, rrank, pos) : 0;
}

// ======================================================================================
// Generic interface nodes
// ======================================================================================

genintf *findintf(uint32_t kind, int code, const locsym *gensym)
{
  if (!kind || !gensym) return nullptr;
  for (int lv = scopelevel; lv >= 1 && lv <= MAXSCOPE; lv--)
    for (genintf *g = scopes[lv].genhead; g; g = g->next) {
      if (g->gensym == gensym) return g;
      if (g->kind == kind && g->code == code && g->gensym && strcmp(symname(g->gensym), symname(gensym)) == 0)
        return g;
    }
  return nullptr;
}

bool intfempty(const genintf *gen) { return !gen || gen->kind == GI_PLAIN || !gen->gensym; }

specnode *intfspecific(const genintf *gen, const locsym *sym)
{
  for (specnode *n = gen ? gen->spechead : nullptr; n; n = n->next)
    if (n->sym == sym) return n;
  return nullptr;
}
