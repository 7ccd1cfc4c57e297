// Stand-in for the source-file table (its array, initfilnam and addfilnam) until the table
// lands; remove this file then.
#include "base.h"

#include <cstring>

filnam *filnamtab;
static int capacity;

static qlist *permpool()
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, "perm") == 0) return p;
  return qcreate(0, "perm");
}

void initfilnam(int n)
{
  filnamtab = (filnam *)qcalloc(permpool(), sizeof(filnam) * (n > 0 ? n : 1));
  nfilnam = 0;
  capacity = n;
}

void addfilnam(const char *path)
{
  if (nfilnam >= capacity) sysmsg("F-INTERR", "\ninternal error in addfilnam: %s\n", path);
  filnam *f = &filnamtab[nfilnam++];
  *f = filnam{};
  f->path = qstrdup(permpool(), path);
  int n = (int)strlen(path), i = n, dot = -1;
  for (; i > 0 && path[i - 1] != '/'; i--)
    if (path[i - 1] == '.' && dot < 0) dot = i - 1;
  f->dirlen = (int16_t)i;
  f->extlen = (int16_t)(dot < 0 ? 0 : n - dot);
  f->baselen = (int16_t)(n - i - f->extlen);
}
