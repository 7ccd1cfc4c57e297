// The input file list: the names from the command line and the options files become the
// source-file table (each file once), followed by the helper sources of the intrinsic modules the
// sources use and the user's own .lsh files; then the list is printed by directory, and a
// database file named first switches the run to database input.
#include "driver.h"

#include "../reader/reader.h"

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

// The entries of the table being built, found by path and by device and inode, so that each
// name is checked against all earlier ones in constant time: open addressing, linear probing,
// at least twice as many slots as entries. A slot holds an entry's index plus one, 0 when free.
struct fileid {
  dev_t dev;
  ino_t ino;
};
struct nameindex {
  const filnam *table; // the table indexed
  int cap;             // entries it can index
  int mask;            // slots - 1
  int indexed;         // entries of the table in the index
  int *bypath;
  int *byid;
  fileid *ids; // one per entry
};
static nameindex nameix;

// The last name stat'd by the look-up, whose entry the next index update usually takes.
constexpr int STATNAME = 1024; // a longer name is stat'd again when indexed
static struct {
  bool valid;
  char name[STATNAME];
  struct stat st;
} laststat;

static uint64_t mixbits(uint64_t h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  return h;
}

static uint64_t pathhash(const char *path)
{
  uint64_t h = 0xcbf29ce484222325u; // FNV-1a
  for (; *path; path++) h = (h ^ (unsigned char)*path) * 0x100000001b3u;
  return mixbits(h);
}

static uint64_t idhash(dev_t dev, ino_t ino)
{
  return mixbits((uint64_t)ino * 0x9e3779b97f4a7c15u ^ (uint64_t)dev);
}

static void newindex(int cap)
{
  int slots = 16;
  while (slots < 2 * cap) slots *= 2;
  qlist *perm = runpermpool();
  nameix = {filnamtab, cap, slots - 1, 0, (int *)qcalloc(perm, sizeof(int) * (size_t)slots),
            (int *)qcalloc(perm, sizeof(int) * (size_t)slots),
            (fileid *)qcalloc(perm, sizeof(fileid) * (size_t)(cap > 0 ? cap : 1))};
}

static void putslot(int *slots, uint64_t h, int entry)
{
  size_t s = h & (size_t)nameix.mask;
  while (slots[s]) s = (s + 1) & (size_t)nameix.mask;
  slots[s] = entry + 1;
}

// Takes the entries added since the last look-up into the index.
static void indexnew()
{
  if (nameix.table != filnamtab || nfilnam > nameix.cap || nfilnam < nameix.indexed)
    newindex(nfilnam > nameix.cap ? 2 * nfilnam : nameix.cap);
  for (; nameix.indexed < nfilnam; nameix.indexed++) {
    int i = nameix.indexed;
    const char *path = filnamtab[i].path;
    if (!path) continue;
    putslot(nameix.bypath, pathhash(path), i);
    struct stat st;
    if (laststat.valid && strcmp(path, laststat.name) == 0) st = laststat.st;
    else if (stat(path, &st) != 0) continue; // an entry that is no file matches by its path only
    fileid &id = nameix.ids[i];
    id.dev = st.st_dev, id.ino = st.st_ino;
    putslot(nameix.byid, idhash(id.dev, id.ino), i);
  }
}

int isnewfilnam(const char *name)
{
  struct stat st;
  bool have = stat(name, &st) == 0;
  indexnew();
  // The name asked about is mostly added next: its entry is indexed with this stat.
  laststat.valid = have && strlen(name) < sizeof laststat.name;
  if (laststat.valid) {
    strcpy(laststat.name, name);
    laststat.st = st;
  }
  size_t mask = (size_t)nameix.mask;
  for (size_t s = pathhash(name) & mask; nameix.bypath[s]; s = (s + 1) & mask)
    if (strcmp(filnamtab[nameix.bypath[s] - 1].path, name) == 0) return 0;
  if (!have) return 1;
  for (size_t s = idhash(st.st_dev, st.st_ino) & mask; nameix.byid[s]; s = (s + 1) & mask) {
    const fileid &id = nameix.ids[nameix.byid[s] - 1];
    if (id.dev == st.st_dev && id.ino == st.st_ino) return 0;
  }
  return 1;
}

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

// Asks the scan about every module whose helper is not needed yet; depneed, when given, takes
// the dependency test of the same read.
static void scanfor(const char *name, bool needed[NHELPERS], int8_t *depneed)
{
  int flags[NHELPERS];
  bool all = true;
  for (int h = 0; h < NHELPERS; h++) {
    flags[h] = !needed[h];
    all = all && needed[h];
  }
  if (all) return;
  scanuses(name, flags, depneed);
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
  newindex(capacity);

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
      scanfor(name, needed, nullptr);
    } else {
      filnam &f = filnamtab[addfilnam(name) - 1];
      scanfor(name, needed, formbyext(name) == FORM_FIXED ? &f.depneed : nullptr);
    }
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
