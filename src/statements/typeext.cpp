// EXTENDS and ABSTRACT in a derived-type definition: the parent type is looked up where the
// definition stands and becomes the new type's first component, named like the parent type, so
// that the parent's components and bindings are the extended type's as well.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

static bool wordis(const char *kw) { return tokkind == TT_NAME && tokcmp((const char *)stmtbuf + tokpos, kw, toklen) == 0; }

// The parent type named in EXTENDS(name), the name current; none after message 643.
static locsym *parentnamed()
{
  locsym *def = loc_find((const char *)stmtbuf + tokpos, toklen, LK_HOST, SC_STRUCT90);
  if (def && def->sclass == SC_STRUCT90 && !(def->workflags & WF_FWDTYPE)) {
    markuse(def, QB_REF, tokpos);
    return def;
  }
  errmsg(643, "");
  return nullptr;
}

int extensionattr(locsym **parent)
{
  if (wordis("ABSTRACT")) return 1;
  if (!wordis("EXTENDS") || stmtpos >= stmtlen || stmtbuf[stmtpos] != '(') return 0;
  gettok();
  gettok();
  if (tokkind != TT_NAME) {
    errmsg(24, "");
    return -1;
  }
  locsym *def = parentnamed();
  gettok();
  if (!closeparen()) return -1;
  if (def) *parent = def;
  return 1;
}

void parentcomponent(locsym *type, locsym *parent)
{
  typedefent *def = typedeftop();
  if (!def || def->type != type || type->members.list) return;
  const char *name = symname(parent);
  int len = 0;
  while (name[len]) len++;
  locsym *comp = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, NS_COMPONENT);
  if (!comp) return;
  comp->sclass = SC_REC90;
  comp->attrs |= SA_PARENTCOMP | (parent->attrs & SA_PRIVATE);
  comp->type.code = DT_REC90;
  PSetQStructsym(&comp->type, parent);
  comp->usage |= QB_DECL;
  if (parent->usage & QB_INIT) markuse(type, QB_INIT, tokpos);
  recsize(comp);
  symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
  node->sym = comp;
  type->members.list = node;
  def->tail = node;
}

// A parent component stands for the parent's components, in their order, before the type's own.
static void addslots(const locsym *def, conscomps *cc, int depth)
{
  for (const symnode *n = def->members.list; n; n = n->next) {
    locsym *comp = n->sym;
    if ((comp->attrs & SA_PARENTCOMP) && depth < MAXCONSPARENTS) {
      int first = (int)cc->slots.size();
      if (const locsym *p = parenttype(def)) addslots(p, cc, depth + 1);
      cc->parents.push_back({comp, first, (int)cc->slots.size()});
      continue;
    }
    // A type parameter takes its value in the parenthesis before the components'.
    if (!(comp->attrs & SA_TYPEPARAM)) cc->slots.push_back({comp, false});
  }
}

void conscompsof(const locsym *def, conscomps *cc)
{
  cc->slots.clear();
  cc->parents.clear();
  addslots(def, cc, 0);
}

bool omittable(const locsym *comp) { return (comp->usage & QB_INIT) || (comp->attrs & SA_ALLOCATABLE); }

static bool named(const locsym *comp, const char *name, int len)
{
  const char *m = symname(comp);
  return (int)strlen(m) == len && memcmp(m, name, (size_t)len) == 0;
}

int consslot(const conscomps *cc, const char *name, int len, int *last, locsym **comp)
{
  for (const consparent &p : cc->parents)
    if (named(p.comp, name, len)) {
      *last = p.end - 1;
      *comp = p.comp;
      return p.first;
    }
  for (int i = 0; i < (int)cc->slots.size(); i++)
    if (named(cc->slots[i].comp, name, len)) {
      *last = i;
      *comp = cc->slots[i].comp;
      return i;
    }
  return -1;
}
