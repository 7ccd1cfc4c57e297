// The module each interface body's record belongs to, by global number. Interface bodies of one
// name in two modules (an abstract interface behind a deferred binding, say) are two interfaces;
// a body is merged before its module has a number, and the fixed part of a record is a file
// format without room for the module's name, so the names stay beside the store for the run.
#include "global.h"

#include <cstring>
#include <string>
#include <vector>

static std::vector<std::string> bodymodules; // empty: no module's interface body

// The module whose interface block holds sym, an interface body; null for any other symbol.
static const char *holdingmodule(const locsym *sym)
{
  if (!sym || scopecode(sym->attrs) != 2) return nullptr;
  const locsym *m = sym->link;
  return m && m->sclass == SC_MODULE && m->name ? m->name : nullptr;
}

void setbodymodule(uint32_t n, const locsym *sym)
{
  const char *m = holdingmodule(sym);
  if (!m && n >= bodymodules.size()) return;
  if (n >= bodymodules.size()) bodymodules.resize((size_t)n + 1);
  bodymodules[n] = m ? m : "";
}

static const char *bodymodule(uint32_t n)
{
  return n < bodymodules.size() && !bodymodules[n].empty() ? bodymodules[n].c_str() : nullptr;
}

int bodymatch(uint32_t r, const glosym *g, const locsym *sym)
{
  const char *m = (g->attrs & SA_SCOPE2) ? bodymodule(r) : nullptr;
  if (!m) return 0;
  if (const char *own = holdingmodule(sym)) return strcmp(own, m) == 0 ? 1 : -1;
  const locsym *home = (sym->attrs & SA_USEASSOC) ? sym->origin : nullptr;
  return home && home->sclass == SC_MODULE && home->name && strcmp(home->name, m) == 0 ? 1 : -1;
}
