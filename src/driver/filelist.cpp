// The input file list: the names from the command line and the options files become the
// source-file table (each file once), followed by the helper sources of the intrinsic modules the
// sources use and the user's own .lsh files; then the list is printed by directory, and a
// database file named first switches the run to database input.
#include "driver.h"

#include <cstring>
#include <sys/stat.h>

constexpr int DBNAMEMAX = 255; // characters kept of the input database's path
constexpr int HELPERPATH = 4096; // a helper source's path as cfgfile builds it

const char *const helperfiles[NHELPERS] = {
#define HELPER(id, file, module) file,
#include "helpers.def"
#undef HELPER
};

const char *const helpermodules[NHELPERS] = {
#define HELPER(id, file, module) module,
#include "helpers.def"
#undef HELPER
};

int nsrcfiles;
int qdbcount;
int lbtcount;
bool dbinput;
char dbinname[1024];

// Device and inode of a table entry, looked up once: two names of one file are one entry.
struct fileid {
  bool tried;
  bool known;
  dev_t dev;
  ino_t ino;
};
static fileid *fileids; // one per entry of the table being built
static int nfileids;

static const char *filepart(const char *path)
{
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static int helperof(const char *name)
{
  const char *f = filepart(name);
  for (int h = 0; h < NHELPERS; h++)
    if (strcmp(f, helperfiles[h]) == 0) return h;
  return -1;
}

static bool islsh(const char *name)
{
  const char *dot = strrchr(filepart(name), '.');
  return dot && nocasecmp(dot, ".lsh") == 0;
}

static bool sameid(const struct stat &st, fileid &id, const char *path)
{
  if (!id.tried) {
    struct stat es;
    id.tried = true;
    id.known = stat(path, &es) == 0;
    if (id.known) id.dev = es.st_dev, id.ino = es.st_ino;
  }
  return id.known && id.dev == st.st_dev && id.ino == st.st_ino;
}

int isnewfilnam(const char *name)
{
  struct stat st;
  bool have = stat(name, &st) == 0;
  for (int i = 0; i < nfilnam; i++) {
    const char *path = filnamtab[i].path;
    if (!path) continue;
    if (strcmp(path, name) == 0) return 0;
    if (!have) continue;
    if (i < nfileids) {
      if (sameid(st, fileids[i], path)) return 0;
    } else {
      fileid once = {};
      if (sameid(st, once, path)) return 0;
    }
  }
  return 1;
}

static bool samefile(const char *a, const char *b)
{
  if (strcmp(a, b) == 0) return true;
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static qlist *findpool(const char *name)
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, name) == 0) return p;
  return nullptr;
}

// Asks the scan about every module whose helper is not needed yet.
static void scanfor(const char *name, bool needed[NHELPERS])
{
  int flags[NHELPERS];
  bool all = true;
  for (int h = 0; h < NHELPERS; h++) {
    flags[h] = !needed[h];
    all = all && needed[h];
  }
  if (all) return;
  scanuses(name, flags);
  for (int h = 0; h < NHELPERS; h++)
    if (flags[h]) needed[h] = true;
}

void bldfilnam(fifo *names)
{
  int count = 0;
  for (fifonode *n = names->head; n; n = n->next) count++;
  if (count == 0) return;
  // Helpers can join a list that did not name them.
  int capacity = count + NHELPERS;
  initfilnam(capacity);
  qlist *perm = findpool("perm");
  if (!perm) perm = qcreate(0, "perm");
  fileids = (fileid *)qcalloc(perm, sizeof(fileid) * capacity);
  nfileids = capacity;

  static char helperpath[NHELPERS][HELPERPATH];
  for (int h = 0; h < NHELPERS; h++) cfgfile(helperfiles[h], 0, helperpath[h], HELPERPATH);

  bool needed[NHELPERS] = {};
  const char *kept[MAXLSHFILES];
  int nkept = 0;
  while (const char *name = (const char *)fifoget(names)) {
    if (!isnewfilnam(name)) continue;
    if (islsh(name)) {
      if (helperof(name) >= 0) continue;
      bool dup = false;
      for (int k = 0; k < nkept && !dup; k++) dup = samefile(kept[k], name);
      if (dup) continue;
      if (nkept == MAXLSHFILES) sysmsg("F-INTERR", "\nLSH file count exceeds predefined limit");
      kept[nkept++] = name;
    } else {
      addfilnam(name);
    }
    scanfor(name, needed);
  }
  for (int h = 0; h < NHELPERS; h++)
    if (needed[h] && isnewfilnam(helperpath[h])) addfilnam(helperpath[h]);
  for (int k = 0; k < nkept; k++)
    if (isnewfilnam(kept[k])) addfilnam(kept[k]);
  // The names lived in the pool "file"; the table holds its own copies.
  if (qlist *filepool = findpool("file")) qdelete(filepool);
}

static bool hasext(const filnam &f, const char *ext)
{
  return f.path && f.extlen == (int)strlen(ext) &&
         memcmp(f.path + f.dirlen + f.baselen, ext, (size_t)f.extlen) == 0;
}

int skipfilnam(const filnam *rec)
{
  if (!rec || !rec->path) return 1;
  if (hasext(*rec, ".lbt")) return 1;
  if (hasext(*rec, ".qdb") && !dbinput) return 1;
  return 0;
}

static void outblanks(int n)
{
  static const char blanks[] = "                                ";
  for (; n > 0; n -= (int)sizeof blanks - 1)
    outstrn(blanks, n < (int)sizeof blanks - 1 ? n : (long)sizeof blanks - 1);
}

void prnfilelist()
{
  int width = 0;
  for (int i = 0; i < nfilnam; i++) {
    const filnam &f = filnamtab[i];
    if (f.path && !hasext(f, ".lbt") && f.baselen + f.extlen > width) width = f.baselen + f.extlen;
  }
  int listed = 0;
  int col = 0;
  bool grouped = false;
  const filnam *prev = nullptr; // entry whose directory heads the current group
  for (int i = 0; i < nfilnam; i++) {
    const filnam &f = filnamtab[i];
    if (!f.path) continue;
    if (hasext(f, ".lbt")) {
      lbtcount++;
      continue;
    }
    if (hasext(f, ".qdb")) {
      qdbcount++;
      if (listed == 0) {
        strncpyz(dbinname, f.path, DBNAMEMAX);
        nsrcfiles = 1;
        dbinput = true;
        return;
      }
    }
    if (!prev || prev->dirlen != f.dirlen || memcmp(prev->path, f.path, (size_t)f.dirlen) != 0) {
      outstr("\n");
      if (grouped) outstr("\n");
      if (f.dirlen > 0) {
        outstr("Directory ");
        outstrn(f.path, f.dirlen);
        outstr("\n\n");
      }
      grouped = true;
      prev = &f;
      col = 0;
    }
    if (col > 0 && col + width > pagewidth) {
      outstr("\n");
      col = 0;
    }
    int len = f.baselen + f.extlen;
    outstrn(f.path + f.dirlen, len);
    outblanks(width + 2 - len);
    col += width + 2;
    listed++;
    nsrcfiles++;
  }
  if (listed > 0) {
    outstr("\n");
  } else {
    outstr("\n");
    outstr("<no source files specified>\n");
    outstr("\n");
  }
}
