// Calls through bindings reach the overrides in the type's extensions: a reference x%b of a
// declared type t may run the procedure any extension of t binds to b, which the unit of the call
// need not see. The extensions, their overriding bindings and the bindings called are kept
// beside the store for the run, by the names of the types' modules; the global check counts the
// overriding procedures of every binding called as called.
#include "global.h"

#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <tuple>

// An overriding binding: the extension (as typeident gives it), the binding, the procedure bound
// and the unit that holds it. Both passes of a file record the same, once.
using override = std::tuple<std::string, std::string, std::string, std::string>;

static std::unordered_map<std::string, std::string> typeparents;
static std::set<override> overrides;
static std::set<std::pair<std::string, std::string>> boundcalls;

constexpr int MAXDISPATCHDEPTH = 1000; // ancestors followed; a longer chain (a cycle) ends the walk

// The unit that defines a type: the module it came from by USE, else its own unit.
static const locsym *typeunit(const locsym *type)
{
  if ((type->attrs & SA_USEASSOC) && type->origin) return type->origin;
  return type->owner;
}

// A type by its defining unit's name and its own: one name for it wherever it is seen.
static std::string typeident(const locsym *type)
{
  const locsym *u = typeunit(type);
  std::string id = u && u->name ? u->name : "";
  id += '%';
  if (type->name) id += type->name;
  return id;
}

void dispatchtype(const locsym *type)
{
  const locsym *parent = type ? parenttype(type) : nullptr;
  if (!parent || !type->name) return;
  std::string id = typeident(type);
  typeparents[id] = typeident(parent);
  const locsym *u = typeunit(type);
  for (const tbind *b = type->binds; b; b = b->next) {
    if ((b->flags & (TB_GENERIC | TB_DEFERRED)) || !b->name || !findbinding(parent, b->name, (int)strlen(b->name)))
      continue;
    // The procedure is the defining unit's unless a USE brought it there.
    const char *proc = b->proc ? b->proc : b->name;
    const locsym *p = loc_find(proc, (int)strlen(proc), LK_HOST, 0);
    const locsym *home = p && (p->attrs & SA_USEASSOC) && p->origin ? p->origin : u;
    overrides.emplace(id, b->name, proc, home && home->name ? home->name : "");
  }
}

void dispatchcall(const locsym *def, const char *binding)
{
  if (def && def->name && binding) boundcalls.emplace(typeident(def), binding);
}

// The extension is the type or one of its descendants.
static bool extending(std::string type, const std::string &base)
{
  for (int n = 0; n < MAXDISPATCHDEPTH; n++) {
    if (type == base) return true;
    auto it = typeparents.find(type);
    if (it == typeparents.end()) return false;
    type = it->second;
  }
  return false;
}

// The definitions of the procedures of that name, in that unit, are called.
static void markcalled(const std::string &proc, const std::string &home)
{
  symbuf def;
  unsigned char hdr[SYMTREC];
  for (const glolistnode *p = glolist; p; p = p->next) {
    if ((p->sclass != SC_FUNC && p->sclass != SC_SUB) || !readsymb(p->number, def)) continue;
    glosym *g = gsym(def);
    if (!(g->usage & QB_SET) || (g->usage & QB_CALLED) || strncmp(g->namebuf, proc.c_str(), MAXNAME) != 0) continue;
    const glosym *o = g->owner && g->owner <= (uint32_t)glocount && readsymhdr(g->owner, hdr) ? (const glosym *)hdr : nullptr;
    if (!o || strncmp(o->namebuf, home.c_str(), MAXNAME) != 0) continue;
    g->usage |= QB_CALLED;
    writesymh(p->number, def);
  }
}

void dispatchcalls()
{
  for (const auto &[type, binding, proc, home] : overrides) {
    bool reached = false;
    for (const auto &c : boundcalls)
      if (c.second == binding && extending(type, c.first)) reached = true;
    if (reached) markcalled(proc, home);
  }
}
