// Stand-in until initial values land: the initial value of an entity ("= value", "=> target" or
// an old-style "/values/") is skipped, and an entity that has one is marked set (and initialised
// when it is no named constant; a component initialises its definitions). The scan stops before
// the "," or the end after the value.
#include "statements.h"

#include "../reader/reader.h"
#include "../symbols/symbols.h"

int initentity(locsym *sym, int declres, int pos)
{
  (void)declres;
  (void)pos;
  if (stmtpos >= stmtlen) return 0;
  uint8_t c = stmtbuf[stmtpos];
  if (c != '=' && c != '/') return 0;
  if (sym) markuse(sym, (sym->attrs & SA_PARAMETER) ? QB_SET : QB_SET | QB_INIT, stmtpos);
  // A component's value is the default initialisation of every open definition.
  for (int level = 1; level <= typedefdepth; level++)
    if (typedefent *def = typedefat(level)) markuse(def->type, QB_INIT, stmtpos);
  int p = stmtpos + 1, depth = 0;
  while (p < stmtlen) {
    int q = p, start, len, type;
    peektok(&q, &start, &len, &type);
    if (len <= 0) break;
    uint8_t t = type == TT_OTHER ? stmtbuf[start] : 0;
    if (c == '/' && t == '/') {
      p = q;
      break;
    }
    if (t == '(' || t == '[') depth++;
    else if (t == ')' || t == ']') depth--;
    else if (c == '=' && t == ',' && depth <= 0) break;
    p = q;
  }
  stmtpos = p;
  return 0;
}
