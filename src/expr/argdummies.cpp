// What an argument list reads from the callee's global record: the dummy entries, the dummy a
// keyword names, the first dummy left without an actual argument, and the function result type.
#include "expr.h"

#include "../global/global.h"

#include <cstring>

static const glosym *recof(const unsigned char *glorec) { return (const glosym *)glorec; }

const gloarg *gloargat(const unsigned char *glorec, uint32_t i)
{
  if (!glorec || i >= recof(glorec)->nentries) return nullptr;
  return (const gloarg *)(glorec + GLOENTOFF) + i;
}

int dumkeyidx(const char *keyword, int pos, uint8_t *flags, const unsigned char *glorec)
{
  msgloc(pos);
  for (uint32_t i = 0; const gloarg *d = gloargat(glorec, i); i++) {
    if (strncmp(d->name, keyword, MAXNAME) != 0) continue;
    if (flags && flags[i]) {
      msgargs[0].setstr(keyword);
      errmsg(716, "s");
      return -2;
    }
    return int(i);
  }
  msgargs[0].setstr(keyword);
  errmsg(682, "s");
  return -2;
}

static int missing(const char *name)
{
  msgargs[0].setstr(name);
  errmsg(681, "s");
  return -1;
}

int chkmissing(const unsigned char *glorec, const uint8_t *flags)
{
  for (uint32_t i = 0; const gloarg *d = gloargat(glorec, i); i++)
    if (!flags[i] && !(d->attrs & SA_OPTIONAL)) return missing(d->name);
  return 0;
}

int candmissing(const gencand *cand)
{
  if (!cand) return -1;
  if (!cand->flags || !cand->dummies) return 0;
  for (int32_t i = 0; i < cand->ndummies; i++)
    if (!cand->flags[i] && !(cand->dummies[i].attrs & SA_OPTIONAL)) return missing(cand->dummies[i].name);
  return 0;
}

void setfntype(locsym *sym, const unsigned char *glorec)
{
  if (!sym || !glorec) return;
  const glosym *g = recof(glorec);
  if (g->sclass != SC_FUNC) return;
  bool funcvar = (sym->sclass == SC_VAR || sym->sclass == SC_REC90) && sym->qual == SQ_FUNCVAR;
  if (sym->sclass != SC_FUNC && !funcvar) return;
  if (g->type.code == DT_UNK || g->type.code == DT_REC) return;
  typedesc t = sym->type;
  if (!glotypelocal(&g->type, &t)) return; // a derived type not visible here changes nothing
  if (t.code == DT_CHAR && PGetQCharsize(&t) < 0) PSetQCharsize(&t, 0);
  sym->type = t;
  // A procedure pointer's POINTER is its own, not its interface's result's.
  if (isprocptr(sym)) return;
  sym->attrs = (sym->attrs & ~(SA_POINTER | SA_TARGET)) | (g->attrs & (SA_POINTER | SA_TARGET));
}
