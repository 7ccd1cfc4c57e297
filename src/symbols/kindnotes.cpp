// The kinds that KIND type parameters give: a component declared REAL(k) for a KIND parameter k
// of its type, and the values an object's declaration gives the parameters (TYPE(t(8)) :: o), so
// that o%a is of the kind 8 makes it. Side tables by symbol: the symbol records keep their layout.
// The local table empties with the local pool, the module table with the module pool.
#include "symbols.h"

#include "../statements/statements.h"

#include <unordered_map>

static std::unordered_map<const locsym *, kindnote> localnotes;
static std::unordered_map<const locsym *, kindnote> modnotes;

static const kindnote *noteof(const locsym *s)
{
  if (!s) return nullptr;
  auto it = localnotes.find(s);
  if (it != localnotes.end()) return &it->second;
  it = modnotes.find(s);
  return it == modnotes.end() ? nullptr : &it->second;
}

// A unit's own symbol keeps its unit extension: only entities of a derived type or components
// take a note.
static bool notable(const locsym *s)
{
  return s && !(s->attrs & (SA_SCOPE1 | SA_SCOPE2 | SA_SCOPE3)) && (s->sclass == SC_VAR || s->sclass == SC_REC90);
}

void kindcomp(const locsym *comp, int keyword, int param, int dflt)
{
  if (!notable(comp) || param < 0 || param >= KINDPARAMMAX) return;
  kindnote &n = localnotes[comp];
  n.param = (int8_t)param;
  n.keyword = (uint8_t)keyword;
  n.dflt = (int16_t)dflt;
}

void kindobject(const locsym *obj, const int16_t *vals)
{
  if (!notable(obj)) return;
  kindnote &n = localnotes[obj];
  for (int i = 0; i < KINDPARAMMAX; i++) n.vals[i] = vals[i];
  n.hasvals = true;
}

void kindnotecopy(const locsym *to, const locsym *from, bool module)
{
  if (localnotes.empty() && modnotes.empty()) return;
  const kindnote *n = noteof(from);
  if (!n) return;
  kindnote keep = *n; // the insertion below may move the entry n points to
  (module ? modnotes : localnotes)[to] = keep;
}

void kindnotesforget(bool module)
{
  localnotes.clear();
  if (module) modnotes.clear();
}

void paramkind(typedesc *t, const locsym *const *path, int npath)
{
  if (npath < 2 || (localnotes.empty() && modnotes.empty())) return;
  const kindnote *c = noteof(path[npath - 1]);
  if (!c || c->param < 0) return;
  int kind = c->dflt;
  const kindnote *o = noteof(path[npath - 2]);
  if (o && o->hasvals && o->vals[c->param] != 0) kind = o->vals[c->param];
  // A value not worked out leaves the kind the declaration wrote.
  if (kind <= 0) return;
  int code = kindtype(c->keyword, kind);
  if (code <= 0) return;
  t->code = (int8_t)code;
  t->kind = (uint8_t)kind;
}
