// Type extension: an extended type holds its parent type as its first component, the parent
// component, so that sizes, layouts and the global store see an ordinary component. The parent
// chain gives the "is an extension of" test and the components a type inherits.
#include "symbols.h"

#include <cstring>

constexpr int MAXEXTDEPTH = 1000; // ancestors followed; a longer chain (a cycle of bad code) ends the walk

locsym *parenttype(const locsym *def)
{
  if (!def || def->sclass != SC_STRUCT90) return nullptr;
  const symnode *first = def->members.list;
  if (!first || !first->sym || !(first->sym->attrs & SA_PARENTCOMP)) return nullptr;
  const typedesc &t = first->sym->type;
  return t.code == DT_REC90 && t.tag == 'q' ? t.structsym : nullptr;
}

bool extendstype(const locsym *type, const locsym *base)
{
  if (!base) return false;
  for (int n = 0; type && n < MAXEXTDEPTH; n++, type = parenttype(type))
    if (sametypedef(type, base)) return true;
  return false;
}

static locsym *ownmember(const locsym *def, const char *name, int len)
{
  for (const symnode *n = def->members.list; n; n = n->next) {
    const char *m = symname(n->sym);
    if ((int)strlen(m) == len && memcmp(m, name, (size_t)len) == 0) return n->sym;
  }
  return nullptr;
}

locsym *inheritedmember(const locsym *def, const char *name, int len)
{
  for (int n = 0; def && n < MAXEXTDEPTH; n++, def = parenttype(def))
    if (locsym *m = ownmember(def, name, len)) return m;
  return nullptr;
}

const tbind *findbinding(const locsym *def, const char *name, int len, const locsym **owner)
{
  for (int n = 0; def && n < MAXEXTDEPTH; n++, def = parenttype(def))
    for (const tbind *b = def->binds; b; b = b->next)
      if ((int)strlen(b->name) == len && memcmp(b->name, name, (size_t)len) == 0) {
        if (owner) *owner = def;
        return b;
      }
  return nullptr;
}

static const char *pooltext(const char *s, qlist *pool) { return s ? qstrdup(pool, s) : nullptr; }

tbind *copybindings(const tbind *b, qlist *pool)
{
  tbind *head = nullptr, **tail = &head;
  for (; b; b = b->next) {
    tbind *c = (tbind *)qcalloc(pool, sizeof(tbind));
    c->name = pooltext(b->name, pool);
    c->proc = pooltext(b->proc, pool);
    c->passarg = pooltext(b->passarg, pool);
    c->iface = pooltext(b->iface, pool);
    c->flags = b->flags;
    tbname **st = &c->specs;
    for (const tbname *n = b->specs; n; n = n->next) {
      tbname *m = (tbname *)qcalloc(pool, sizeof(tbname));
      m->name = pooltext(n->name, pool);
      *st = m;
      st = &m->next;
    }
    *tail = c;
    tail = &c->next;
  }
  return head;
}
