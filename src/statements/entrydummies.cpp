// Dummy-argument attributes (INTENT, OPTIONAL, VALUE) given to a name before an ENTRY statement of
// the unit lists it: where an ENTRY may still stand they are accepted, and the names that no
// heading or ENTRY made dummies by the unit's end are reported then, at their declarations.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <vector>

struct laterdummy {
  locsym *sym;
  uint32_t line; // of the declaration that gave the attribute
};

static std::vector<laterdummy> pending;

void laterdummyreset() { pending.clear(); }

// A FUNCTION or SUBROUTINE outside an interface body, external or a module procedure, may have
// ENTRY statements.
static bool entrymaycome()
{
  if (intf_state != INTF_NONE || (cur_unit_kind != SC_FUNC && cur_unit_kind != SC_SUB)) return false;
  if (unit_depth == 1) return true;
  return unit_depth == 2 && scopes[1].unit && scopes[1].unit->sclass == SC_MODULE;
}

bool laterdummyok(locsym *sym)
{
  if (!sym || !entrymaycome()) return false;
  for (const laterdummy &p : pending)
    if (p.sym == sym) return true;
  pending.push_back({sym, stmtline > 0 ? (uint32_t)stmtline : 0});
  return true;
}

void laterdummychk()
{
  for (const laterdummy &p : pending) {
    if ((p.sym->usage & QB_DUM) || p.sym->qual == SQ_DUMRTN) continue;
    markusesym(p.sym, QB_BADUSE, 0);
    msgline = (int)p.line;
    msgloc(LOC_SHOWN);
    errmsg(632, "");
  }
  pending.clear();
}
