// Pool-consistency walk of the open scoping levels (-Z qmsane): every block the symbol table
// points at must still be an allocated block of its pool. Each check has its number in the text
// that the pool checker reports.
#include "symbols.h"

#include <cstdio>

constexpr uint32_t MAXGLOBALNUM = 10000000; // no global store holds more records: a larger number is a stray

static const char *checklabel;

static void check(int n, const void *p)
{
  if (!p) return;
  char text[128];
  snprintf(text, sizeof text, "%s: checkmem [%03d]", checklabel, n);
  qmcheckp(text, p);
}

static void checkglobalnum(const locsym *structure)
{
  if (structure->globalnum <= MAXGLOBALNUM) return;
  char text[128];
  snprintf(text, sizeof text, "%s: checkmem [009]", checklabel);
  interr(text);
}

static void checkdummies(const locsym *sym)
{
  if ((sym->sclass != SC_FUNC && sym->sclass != SC_SUB) || !(sym->usage & QB_SET)) return;
  for (const argnode *n = sym->members.args; n; n = n->next) {
    check(3, n);
    check(4, n->sym);
  }
}

static void checktype(const locsym *sym)
{
  if ((sym->type.code != DT_REC && sym->type.code != DT_REC90) || sym->type.tag != 'q') return;
  const locsym *s = sym->type.structsym;
  if (!s) return;
  check(s->workflags & WF_FWDTYPE ? 5 : 8, s);
  checkglobalnum(s);
}

static void checkcomponents(const locsym *type)
{
  for (const symnode *n = type->members.list; n; n = n->next) {
    check(10, n);
    check(11, n->sym);
    if (n->sym) check(12, n->sym->usehead);
  }
}

static void checksym(const locsym *sym)
{
  check(2, sym);
  checkdummies(sym);
  checktype(sym);
  check(6, sym->owner);
  check(7, sym->origin);
  if (sym->sclass == SC_STRUCT || sym->sclass == SC_STRUCT90) checkglobalnum(sym);
  if (sym->sclass == SC_STRUCT90) checkcomponents(sym);
}

void checkmem(const char *label)
{
  if (!qmsanemode || scopelevel < 1) return;
  checklabel = label ? label : "";
  int top = scopelevel < MAXSCOPE ? scopelevel : MAXSCOPE;
  for (int level = 1; level <= top; level++) {
    for (const locsym *head : scopes[level].buckets) check(1, head);
    for (const locsym *sym = scopes[level].symhead; sym; sym = sym->levelnext) checksym(sym);
  }
}
