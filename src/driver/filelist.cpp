// The input file list: the names from the command line and the options files become the
// source-file table (each file once), followed by the helper sources of the intrinsic modules the
// sources use and the user's own .lsh files; then the list is printed by directory, and a
// database file named first switches the run to database input.
#include "driver.h"

#include "../reader/reader.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the name is the path of an entry already.
static bool knownpath(const char *name)
{
  indexnew();
  size_t mask = (size_t)nameix.mask;
  for (size_t s = pathhash(name) & mask; nameix.bypath[s]; s = (s + 1) & mask)
    if (strcmp(filnamtab[nameix.bypath[s] - 1].path, name) == 0) return true;
  return false;
}

// Whether the file of st is an entry's under another name.
static bool knownfile(const struct stat &st)
{
  size_t mask = (size_t)nameix.mask;
  for (size_t s = idhash(st.st_dev, st.st_ino) & mask; nameix.byid[s]; s = (s + 1) & mask) {
    const fileid &id = nameix.ids[nameix.byid[s] - 1];
    if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
  }
  return false;
}

// The name asked about is mostly added next: its entry is indexed with this stat.
static void keepstat(const char *name, bool have, const struct stat &st)
{
  laststat.valid = have && strlen(name) < sizeof laststat.name;
  if (laststat.valid) {
    strcpy(laststat.name, name);
    laststat.st = st;
  }
}

int isnewfilnam(const char *name, const struct stat *known)
{
  if (knownpath(name)) return 0;
  struct stat st;
  bool have = known ? (st = *known, true) : stat(name, &st) == 0;
  keepstat(name, have, st);
  return !have || !knownfile(st);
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

// The table keeps no other file of a helper's name (bldfilnam drops the user's copies).
bool helpersource(int32_t file)
{
  const char *base = file >= 1 && file <= nfilnam ? getfname(file) : nullptr;
  return base && helperof(base) >= 0;
}

static bool islsh(const char *name)
{
  const char *dot = strrchr(filepart(name), '.');
  return dot && nocasecmp(dot, ".lsh") == 0;
}

static qlist *findpool(const char *name)
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, name) == 0) return p;
  return nullptr;
}

// Whether the scan still has a module to ask about.
static bool scanwanted(const bool needed[NHELPERS])
{
  for (int h = 0; h < NHELPERS; h++)
    if (!needed[h]) return true;
  return false;
}

// Asks the scan about every module whose helper is not needed yet, over the file open on fd (or
// named, when fd is -1); depneed, when given, takes the dependency test of the same read.
static void scanfor(const char *name, int fd, const struct stat &st, bool needed[NHELPERS], int8_t *depneed)
{
  int flags[NHELPERS];
  for (int h = 0; h < NHELPERS; h++) flags[h] = !needed[h];
  if (fd >= 0) scanopened(fd, st, name, flags, depneed);
  else if (scanwanted(needed)) scanuses(name, flags, depneed);
  else return;
  for (int h = 0; h < NHELPERS; h++)
    if (flags[h]) needed[h] = true;
}

// A user's .lsh file kept for the end, with the file it was when it was met.
struct keptlsh {
  const char *name;
  bool have;
  struct stat st;
};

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
  static keptlsh kept[MAXLSHFILES];
  int nkept = 0;
  while (const char *name = (const char *)fifoget(names)) {
    bool lsh = islsh(name);
    // A helper source in the list is left out, whether or not it is an entry already.
    if (lsh && helperof(name) >= 0) continue;
    if (knownpath(name)) continue;
    // The scan opens the file anyway: the fstat of that open tells whether it is an entry's file
    // under another name, which spares a stat by name. A name the scan could not open is stat'd
    // as before, and the scan itself then says what is wrong with it.
    struct stat st;
    int fd = scanwanted(needed) && strlen(name) < SCANPATH ? openregularfd(name, &st) : -1;
    bool have = fd >= 0 || stat(name, &st) == 0;
    keepstat(name, have, st);
    if (have && knownfile(st)) {
      if (fd >= 0) close(fd);
      continue;
    }
    if (lsh) {
      bool dup = false;
      for (int k = 0; k < nkept && !dup; k++) {
        const keptlsh &o = kept[k];
        dup = strcmp(o.name, name) == 0 ||
              (have && o.have && o.st.st_dev == st.st_dev && o.st.st_ino == st.st_ino);
      }
      if (dup) {
        if (fd >= 0) close(fd);
        continue;
      }
      if (nkept == MAXLSHFILES) sysmsg("F-INTERR", "\nLSH file count exceeds predefined limit");
      kept[nkept++] = {name, have, st};
      scanfor(name, fd, st, needed, nullptr);
      if (fd >= 0) close(fd);
    } else {
      int i = addfilnam(name);
      scanfor(name, fd, st, needed, formbyext(name) == FORM_FIXED ? &filnamtab[i - 1].depneed : nullptr);
      // The passes read the file again: from this descriptor, they need not open it.
      if (fd >= 0 && !holdfilefd(i, fd, (uint32_t)st.st_mtime, S_ISREG(st.st_mode) ? (int64_t)st.st_size : -1))
        close(fd);
    }
  }
  for (int h = 0; h < NHELPERS; h++)
    if (needed[h] && isnewfilnam(helperpath[h])) addfilnam(helperpath[h]);
  for (int k = 0; k < nkept; k++)
    if (isnewfilnam(kept[k].name, kept[k].have ? &kept[k].st : nullptr)) addfilnam(kept[k].name);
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
