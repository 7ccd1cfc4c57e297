// The module each interface body's record belongs to, by global number. Interface bodies of one
// name in two modules (an abstract interface behind a deferred binding, say) are two interfaces;
// a body is merged before its module has a number, and the fixed part of a record is a file
// format without room for the module's name, so the names stay beside the store for the run;
// so does which records are the bodies of abstract interfaces.
#include "global.h"

#include <cstring>
#include <string>
#include <vector>

static std::vector<std::string> bodymodules; // empty: no module's interface body
static std::vector<uint8_t> abstracts;       // 1: the record is an abstract interface's body

// The module whose interface block holds sym, an interface body; null for any other symbol.
static const char *holdingmodule(const locsym *sym)
{
  if (!sym || scopecode(sym->attrs) != 2) return nullptr;
  const locsym *m = sym->link;
  return m && m->sclass == SC_MODULE && m->name ? m->name : nullptr;
}

// An abstract interface is no procedure's interface body: nothing defines it to be compared with.
static void setabstract(uint32_t n, const locsym *sym)
{
  bool abstract = sym && scopecode(sym->attrs) == 2 && sym->ext && sym->ext->unit.abstractbody;
  if (!abstract && n >= abstracts.size()) return;
  if (n >= abstracts.size()) abstracts.resize((size_t)n + 1, 0);
  abstracts[n] = abstract;
}

bool abstractbody(uint32_t n) { return n < abstracts.size() && abstracts[n]; }

void setbodymodule(uint32_t n, const locsym *sym)
{
  setabstract(n, sym);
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
