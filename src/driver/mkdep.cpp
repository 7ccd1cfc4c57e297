// Module-dependency ordering: the dependency scan records which file defines and which uses each
// module name; afterwards the files are ordered so that each follows the files whose modules it
// uses, files whose modules use each other are reported, each file's dependencies are kept in its
// source-file record and, when asked for, written in makefile form to the ".dep" file.
#include "driver.h"

#include <algorithm>
#include <cstring>

constexpr int MKDEPHASH = 1024;   // chain heads, one per value of hashname
constexpr int DEPINDENT = 13;     // blanks that open a continuation line of the ".dep" file

constexpr uint32_t MD_DEFINED = 1;
constexpr uint32_t MD_USED = 2;
constexpr uint8_t MD_PLACED = 4;
constexpr uint8_t MD_SWEPT = 8;   // placed by the regular sweeps

struct mkdepname {
  char *name;
  uint32_t flags;
  uint32_t fileno;   // the defining file; until a definition, the file where the name was met
  mkdepname *chain;
  mkdepname *next;
};

struct mkdeplinkrec {
  mkdepname *name;
  mkdeplinkrec *next;
};

struct mkdepitem {
  uint32_t fileno;
  mkdepitem *next;
};

struct mkdeprec {
  uint32_t fileno;
  uint32_t highest;   // highest file number depended on
  uint8_t flags;
  mkdeplinkrec *uses;
  uint32_t ndeps;
  mkdepitem *deps;
};

int *fileorder;
static int placedcnt;
static qlist *mkdeppool;
static mkdepname **mkdepheads;
static mkdepname *mkdepall;
static mkdeprec *mkdeprecs; // entries 0..nfilnam-1 hold files 1..nfilnam

static mkdepname *mkdepnew(const char *name, int h)
{
  mkdepname *d = (mkdepname *)qcalloc(mkdeppool, sizeof(mkdepname));
  d->name = qstrdup(mkdeppool, name);
  d->fileno = (uint32_t)curfile;
  d->chain = mkdepheads[h];
  mkdepheads[h] = d;
  d->next = mkdepall;
  mkdepall = d;
  return d;
}

static mkdepname *mkdepfind(const char *name)
{
  int h = hashname(name, (int)strlen(name));
  for (mkdepname *d = mkdepheads[h]; d; d = d->chain)
    if (strcmp(d->name, name) == 0) return d;
  return mkdepnew(name, h);
}

static bool recording() { return depscan && mkdeppool && curfile >= 1 && curfile <= nfilnam; }

int mkdepinit()
{
  fileorder = nullptr;
  mkdeppool = nullptr;
  placedcnt = 0;
  if (nfilnam <= 0) return 0;
  fileorder = (int *)qmalloc(runpermpool(), sizeof(int) * (size_t)nfilnam);
  for (int i = 0; i < nfilnam; i++) fileorder[i] = i + 1;
  if (langlevel == 1 || !deppass) return 0;
  mkdeppool = qcreate(0, "mkdep");
  mkdepheads = (mkdepname **)qcalloc(mkdeppool, sizeof(mkdepname *) * MKDEPHASH);
  mkdepall = nullptr;
  mkdeprecs = (mkdeprec *)qcalloc(mkdeppool, sizeof(mkdeprec) * (size_t)nfilnam);
  for (int i = 0; i < nfilnam; i++) mkdeprecs[i].fileno = (uint32_t)(i + 1);
  return 1;
}

void mkdepdef(const char *name)
{
  if (!recording() || !name) return;
  mkdepname *d = mkdepfind(name);
  if (d->flags & MD_DEFINED) return; // the first definition wins
  d->flags |= MD_DEFINED;
  d->fileno = (uint32_t)curfile;
}

static void mkdeplink(mkdeprec *r, mkdepname *d)
{
  mkdeplinkrec **tail = &r->uses;
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->name == d) return;
  mkdeplinkrec *l = (mkdeplinkrec *)qcalloc(mkdeppool, sizeof(mkdeplinkrec));
  l->name = d;
  *tail = l;
}

void mkdepuse(const char *name)
{
  if (!recording() || !name) return;
  mkdepname *d = mkdepfind(name);
  d->flags |= MD_USED;
  mkdeplink(&mkdeprecs[curfile - 1], d);
}

static void mkdepadd(mkdeprec *r, uint32_t d)
{
  mkdepitem **tail = &r->deps;
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->fileno == d) return;
  mkdepitem *it = (mkdepitem *)qcalloc(mkdeppool, sizeof(mkdepitem));
  it->fileno = d;
  *tail = it;
  r->ndeps++;
  if (d > r->highest) r->highest = d;
}

// The dependency list outlives the pool: the source-file record points at the records themselves.
static void mkdepcopy(const mkdeprec *r)
{
  filnam *f = &filnamtab[r->fileno - 1];
  f->ndeps = (int32_t)r->ndeps;
  f->deps = nullptr;
  if (!r->ndeps) return;
  f->deps = (filnam **)qmalloc(runpermpool(), sizeof(filnam *) * r->ndeps);
  int k = 0;
  for (const mkdepitem *it = r->deps; it; it = it->next) f->deps[k++] = &filnamtab[it->fileno - 1];
}

static int mkdepplace(int i)
{
  if (i < 1 || i > nfilnam || placedcnt >= nfilnam) return 0;
  mkdeprecs[i - 1].flags |= MD_PLACED;
  fileorder[placedcnt++] = i;
  return 1;
}

static bool isplaced(uint32_t i) { return mkdeprecs[i - 1].flags & MD_PLACED; }

static void mkdepsweeps()
{
  for (;;) {
    int before = placedcnt;
    for (int i = 1; i <= nfilnam; i++) {
      mkdeprec *r = &mkdeprecs[i - 1];
      if (r->flags & MD_PLACED) continue;
      bool ready = true;
      for (const mkdepitem *it = r->deps; it && ready; it = it->next) ready = isplaced(it->fileno);
      if (ready && mkdepplace(i)) r->flags |= MD_SWEPT;
    }
    if (placedcnt >= nfilnam || placedcnt == before) return;
  }
}

static void cycleline(int i, uint32_t j)
{
  outstr("   E - Modules in files ");
  outstr(filnamtab[i - 1].path);
  outstr(" and ");
  outstr(filnamtab[j - 1].path);
  outstr(" referenced each other.\n");
}

// The files the sweeps left, depth first from each in table order: a file follows the files it
// uses; a dependency on a file still being visited closes a cycle and is reported. The stack holds
// each visited file with the next dependency to look at.
static void mkdepcycles()
{
  struct frame {
    int file;
    const mkdepitem *next;
  };
  frame *stack = (frame *)qmalloc(mkdeppool, sizeof(frame) * (size_t)nfilnam);
  bool *onstack = (bool *)qcalloc(mkdeppool, sizeof(bool) * (size_t)nfilnam);
  outstr("\n\n");
  for (int s = 1; s <= nfilnam; s++) {
    if (mkdeprecs[s - 1].flags & MD_PLACED) continue;
    int top = 0;
    stack[top++] = {s, mkdeprecs[s - 1].deps};
    onstack[s - 1] = true;
    while (top > 0) {
      frame *f = &stack[top - 1];
      const mkdepitem *it = f->next;
      if (!it) {
        onstack[f->file - 1] = false;
        mkdepplace(f->file);
        top--;
        continue;
      }
      f->next = it->next;
      uint32_t j = it->fileno;
      if (isplaced(j)) continue;
      if (onstack[j - 1]) {
        cycleline(f->file, j);
        continue;
      }
      onstack[j - 1] = true;
      stack[top++] = {(int)j, mkdeprecs[j - 1].deps};
    }
  }
  outstr("\n");
}

// A path in makefile text: "$" doubled, blank and "#" after a backslash.
static int depescape(const char *path, char *out)
{
  int n = 0;
  for (const char *p = path; *p; p++) {
    if (*p == '$') out[n++] = '$';
    else if (*p == ' ' || *p == '#') out[n++] = '\\';
    out[n++] = *p;
  }
  return n;
}

static int depput(const char *path, char *buf)
{
  int n = depescape(path, buf);
  iwrite(depfpno, buf, n);
  return n;
}

static void mkdepwrite()
{
  if (!depfpno) return;
  size_t longest = 0;
  for (int i = 0; i < nfilnam; i++) longest = std::max(longest, strlen(filnamtab[i].path));
  char *buf = (char *)qmalloc(mkdeppool, 2 * longest + 2);
  static const char indent[DEPINDENT + 1] = "             ";
  for (int k = 0; k < placedcnt; k++) {
    const filnam *f = &filnamtab[fileorder[k] - 1];
    if (skipfilnam(f)) continue;
    int col = depput(f->path, buf);
    iwrite(depfpno, ":", 1);
    col++;
    for (int d = 0; d < f->ndeps; d++) {
      int len = depescape(f->deps[d]->path, buf);
      if (col + len + 1 >= pagewidth) {
        iwrite(depfpno, "\n", 1);
        iwrite(depfpno, indent, DEPINDENT);
        col = DEPINDENT;
      }
      iwrite(depfpno, " ", 1);
      iwrite(depfpno, buf, len);
      col += len + 1;
    }
    iwrite(depfpno, "\n", 1);
  }
  iclose(depfpno);
  depfpno = 0;
}

static void mkdepfree()
{
  qdelete(mkdeppool);
  mkdeppool = nullptr;
  mkdepheads = nullptr;
  mkdepall = nullptr;
  mkdeprecs = nullptr;
}

static void mkdeporder()
{
  mkdepsweeps();
  if (placedcnt < nfilnam) mkdepcycles();
}

void mkdepfinish()
{
  if (!mkdeppool || langlevel != 2) return;
  placedcnt = 0;
  for (int i = 1; i <= nfilnam; i++) {
    mkdeprec *r = &mkdeprecs[i - 1];
    if (!r->uses || skipfilnam(&filnamtab[i - 1])) {
      if (mkdepplace(i)) r->flags |= MD_SWEPT;
      continue;
    }
    for (const mkdeplinkrec *l = r->uses; l; l = l->next) {
      const mkdepname *d = l->name;
      if ((d->flags & MD_DEFINED) && d->fileno != (uint32_t)i && d->fileno >= 1 &&
          d->fileno <= (uint32_t)nfilnam)
        mkdepadd(r, d->fileno);
    }
    mkdepcopy(r);
  }
  mkdeporder();
  mkdepwrite();
  mkdepfree();
}
