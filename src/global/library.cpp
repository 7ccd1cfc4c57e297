// Library files: the global store of a library-building run saved with its hash heads, loaded
// back to be extended, and read by later runs, which take from it the definitions of routines
// they do not analyse (after the collection pass and on demand). Every library is checked
// whole when it is opened, so that no count, link or chain of it is followed unchecked.
#include "global.h"

#include "../driver/driver.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

constexpr char LBTIDENT[] = "Quarn .LBT, #270c"; // the identification, compared with its NUL
constexpr int LBTIDLEN = sizeof LBTIDENT;        // 18
constexpr int LBTHDRSIZE = 204;                  // the header record
constexpr int64_t LBTBASE = LBTHDRSIZE + GLOHASH * 4; // byte of record 1

struct lbthdr {
  char ident[LBTIDLEN];
  unsigned char count[4]; // i32 records of the store, continuations included (not aligned)
  unsigned char reserved[LBTHDRSIZE - LBTIDLEN - 4];
};
static_assert(sizeof(lbthdr) == LBTHDRSIZE && offsetof(lbthdr, count) == 18, "lbthdr is a file format");

static uint32_t getu32(const unsigned char *p)
{
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Fields of a record in place: records of an image lie at 204-byte steps, unaligned.
uint32_t recchain(const unsigned char *rec) { return getu32(rec + offsetof(glosym, chainnext)); }

static bool definedrec(const unsigned char *rec)
{
  uint64_t usage;
  memcpy(&usage, rec + offsetof(glosym, usage), sizeof usage);
  return usage & QB_SET;
}

// The record's name against name, the record's cut at MAXNAME characters.
int recnamecmp(const unsigned char *rec, const char *name)
{
  char recname[MAXNAME + 1];
  memcpy(recname, rec + GLONAMEOFF, MAXNAME);
  recname[MAXNAME] = 0;
  return strcmp(recname, name);
}

int64_t streamsize(int fp)
{
  struct stat st;
  FILE *f = myfpno(fp);
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return (int64_t)st.st_size;
}

// ------------------------------------------------------------------ checking an image

// Record n of an image, whole, into buf; the count of its pieces.
int64_t imagerecord(const storeimage &img, uint32_t n, symbuf &buf)
{
  int64_t k = 0;
  for (uint32_t r = n; r; r = getu32(img.rec(r) + SYMTDATA), k++) {
    if ((int64_t)buf.size() < SYMTDATA * (k + 1) + 4) buf.resize((size_t)(SYMTDATA * (k + 1) + 4) * 2);
    memcpy(buf.data() + SYMTDATA * k, img.rec(r), SYMTREC);
  }
  glosym *g = gsym(buf);
  g->namebuf[MAXNAME] = 0;
  g->name = g->namebuf;
  g->entries = buf.data() + GLOENTOFF;
  return k;
}

// A record the readers will take for the head of a global record: its chain of pieces holds
// the whole data, its types are stored ones and the records it names exist. Named records are
// queued for the same check.
static bool headvalid(const storeimage &img, uint32_t n, std::vector<uint8_t> &seen, std::vector<uint32_t> &todo)
{
  static symbuf rec;
  int64_t pieces = imagerecord(img, n, rec);
  glosym *g = gsym(rec);
  if (glodatalen(g) > SYMTDATA * pieces) return false;
  auto named = [&](uint32_t m) {
    if (m < 1 || m > img.count) return false;
    if (!seen[m]) seen[m] = 1, todo.push_back(m);
    return true;
  };
  auto typeok = [&](const typedesc &t) {
    if (t.tag == 'p' || t.tag == 0) return true; // a type never set is all zero
    return t.tag == 'r' && (t.glostruct == 0 || named(t.glostruct));
  };
  if (!typeok(g->type)) return false;
  if (g->sclass == SC_FUNC || g->sclass == SC_SUB) {
    for (uint32_t i = 0; i < g->nentries; i++)
      if (!typeok(gargs(rec)[i].type)) return false;
  } else if (g->sclass == SC_STRUCT || g->sclass == SC_STRUCT90) {
    for (uint32_t i = 0; i < g->nentries; i++)
      if (!named(gnums(rec)[i])) return false;
  } else if (g->sclass == SC_COM) {
    const glomember *m = (const glomember *)(rec.data() + GLOENTOFF);
    for (uint32_t i = 0; i < g->nentries; i++)
      if (m[i].number && !named(m[i].number)) return false;
  }
  return true;
}

bool storeimagevalid(storeimage &img)
{
  uint32_t count = img.count;
  // Continuations rise and stay in the image: no chain of pieces loops or leaves it.
  for (uint32_t n = 1; n <= count; n++) {
    uint32_t c = getu32(img.rec(n) + SYMTDATA);
    if (c && (c <= n || c > count)) return false;
  }
  // Each hash-linked record belongs to one chain once: no chain loops.
  std::vector<uint8_t> &seen = img.ishead;
  seen.assign((size_t)count + 1, 0);
  std::vector<uint32_t> todo;
  for (uint32_t h : img.heads) {
    for (uint32_t r = h; r; r = recchain(img.rec(r))) {
      if (r > count || seen[r]) return false;
      seen[r] = 1;
      todo.push_back(r);
    }
  }
  while (!todo.empty()) {
    uint32_t r = todo.back();
    todo.pop_back();
    if (!headvalid(img, r, seen, todo)) return false;
  }
  return true;
}

bool readimage(int fp, int64_t at, int64_t count, storeimage &img)
{
  int64_t size = streamsize(fp);
  if (count < 0 || size < 0 || at + GLOHASH * 4 + (int64_t)SYMTREC * count > size) return false;
  img.count = (uint32_t)count;
  iseek(fp, at);
  iread(fp, img.heads, (int)sizeof img.heads);
  img.recs.resize((size_t)(SYMTREC * count));
  // Read in pieces, since a single read takes an int count.
  constexpr int64_t CHUNK = 1 << 20;
  for (int64_t done = 0; done < (int64_t)img.recs.size(); done += CHUNK) {
    int64_t n = (int64_t)img.recs.size() - done < CHUNK ? (int64_t)img.recs.size() - done : CHUNK;
    iread(fp, img.recs.data() + done, (int)n);
  }
  return storeimagevalid(img);
}

// The library on fp checked whole into img; false when it is no sound library.
static bool readlbt(int fp, storeimage &img)
{
  if (streamsize(fp) < LBTHDRSIZE) return false;
  lbthdr hdr;
  iseek(fp, 0);
  iread(fp, &hdr, LBTHDRSIZE);
  if (memcmp(hdr.ident, LBTIDENT, LBTIDLEN) != 0) return false;
  int32_t count;
  memcpy(&count, hdr.count, sizeof count);
  return readimage(fp, LBTHDRSIZE, count, img);
}

// ------------------------------------------------------------------ building a library

void loadlbt()
{
  int fp = iopen(libname, IO_DEFEXT, ".lbt", 0);
  if (!fp) {
    sysmsg("@I-BINOPN", "can't open %s as input", lastfn());
    sysmsg("I-NEWLBT", "will create a new library file");
    return;
  }
  static storeimage img;
  if (!readlbt(fp, img)) {
    sysmsg("I-BADLBT", "library %s is incorrectly formatted", getfn(fp, 0));
    sysmsg("I-NEWLBT", "will create a new library");
    iclose(fp);
    return;
  }
  iclose(fp);
  for (int h = 0; h < GLOHASH; h++) glohash[h] = (int)img.heads[h];
  // What belongs to the run that built the library goes: its call-tree nodes and its
  // cross-reference positions.
  static const unsigned char zero[8] = {};
  for (uint32_t n = 1; n <= img.count; n++) {
    unsigned char *r = img.recs.data() + (size_t)(n - 1) * SYMTREC;
    if (img.ishead[n]) {
      memcpy(r + offsetof(glosym, treenode), zero, sizeof(void *));
      memcpy(r + offsetof(glosym, nxref), zero, sizeof(uint32_t));
      memcpy(r + offsetof(glosym, xrefoff), zero, sizeof(uint32_t));
    }
    writesymt(n, r);
  }
  glocount = (int)img.count;
  img.recs.clear();
  img.recs.shrink_to_fit();
}

void savelbt()
{
  int fp = iopen(libname, IO_UPDATE | IO_DEFEXT, ".lbt", 0);
  if (!fp) sysmsg("@F-STMOPN", "can't open %s as output", lastfn());
  lbthdr hdr;
  memset(&hdr, 0, sizeof hdr);
  memcpy(hdr.ident, LBTIDENT, LBTIDLEN);
  int32_t count = glocount;
  memcpy(hdr.count, &count, sizeof count);
  iwrite(fp, &hdr, LBTHDRSIZE);
  iwrite(fp, glohash, (int)sizeof glohash);
  unsigned char rec[SYMTREC];
  for (int n = 1; n <= glocount; n++) {
    readsymt((uint32_t)n, rec);
    iwrite(fp, rec, SYMTREC);
  }
  char line[64];
  snprintf(line, sizeof line, "Saved %d entries in library ", count);
  outstr(line);
  outstr(getfn(fp, 0));
  outstr("\n");
  iclose(fp);
}

// ------------------------------------------------------------------ input libraries

// The defined record of that name in an image, 0 none. Its chains are in name order.
uint32_t imagefind(const storeimage &img, const char *name)
{
  for (uint32_t r = img.heads[hashname(name, (int)strnlen(name, MAXNAME))]; r; r = recchain(img.rec(r))) {
    int c = recnamecmp(img.rec(r), name);
    if (c > 0) return 0;
    if (c == 0) return definedrec(img.rec(r)) ? r : 0;
  }
  return 0;
}

void importmark(symbuf &buf, int file, int fp, int64_t base, uint32_t count, qlist *pool)
{
  glosym *g = gsym(buf);
  g->qual = SQ_EXTERNAL;
  g->flags |= CP_LIBBIT;
  g->file = file;
  g->treenode = nullptr;
  g->nxref = g->xrefoff = 0;
  g->owner = g->module = g->ring = 0;
  qdbreccount = count;
  auto remap = [&](typedesc &t) {
    if (t.tag == 'r' && t.glostruct) t.glostruct = mergestoredtype(t.glostruct, fp, base, pool);
  };
  remap(g->type);
  if (g->sclass != SC_FUNC && g->sclass != SC_SUB) return;
  for (uint32_t i = 0; i < g->nentries; i++) {
    gloarg &a = gargs(buf)[i];
    a.firstuse = 0;
    a.visits = 0;
    remap(a.type);
  }
}

// The library of file-table entry i opened and checked; 0 when it cannot be opened, else the
// stream, with ok telling whether it is a sound library.
static int openinput(int i, storeimage &img, bool *ok)
{
  int fp = iopen(filnamtab[i - 1].path, 0, nullptr, 0);
  *ok = fp && readlbt(fp, img);
  return fp;
}

// A record a library definition may replace: an EXTERNAL, FUNCTION or SUBROUTINE; the
// definition itself must be a FUNCTION or SUBROUTINE, so that no type or data record is taken.
static bool routineclass(int sclass, bool storeside)
{
  return sclass == SC_FUNC || sclass == SC_SUB || (storeside && sclass == SC_EXT);
}

void mergelbt()
{
  qlist *pool = nullptr;
  static storeimage img;
  static symbuf rec;
  for (int i = 1; i <= nfilnam; i++) {
    if (strcmp(getfilext(i), ".lbt") != 0) continue;
    bool ok;
    int fp = openinput(i, img, &ok);
    if (!fp) {
      sysmsg("@I-OPNLBT", "can't open %s as input", filnamtab[i - 1].path);
      continue;
    }
    if (!ok) {
      sysmsg("I-BADLBT", "library %s is incorrectly formatted", filnamtab[i - 1].path);
      iclose(fp);
      continue;
    }
    if (!pool) pool = qcreate(0, "lbt");
    typememos = nullptr;
    for (int h = 0; h < GLOHASH; h++) {
      alignas(glosym) unsigned char hdr[SYMTREC];
      for (uint32_t r = (uint32_t)glohash[h], succ; r; r = succ) {
        const char *name = readsymhdr(r, hdr);
        if (!name) break;
        const glosym *s = (const glosym *)hdr;
        succ = s->chainnext;
        if ((s->usage & QB_SET) || !routineclass(s->sclass, true)) continue;
        uint32_t n = imagefind(img, name);
        if (!n) continue;
        imagerecord(img, n, rec);
        if (!routineclass(gsym(rec)->sclass, false)) continue;
        importmark(rec, i, fp, LBTBASE, img.count, pool);
        // The types imported may have joined this chain behind the record.
        readsymhdr(r, hdr);
        succ = gsym(rec)->chainnext = s->chainnext;
        writesymb(r, rec);
      }
    }
    iclose(fp);
  }
  typememos = nullptr;
  if (pool) qdelete(pool);
}

// ------------------------------------------------------------------ on-demand import

// An input library as findlbt keeps it for the run.
struct lbtcache {
  int file;                 // its entry in the source-file table
  bool sound;               // opened and checked
  uint32_t count;
  uint32_t heads[GLOHASH];
};

static bool syslibrary(int i)
{
  const filnam &f = filnamtab[i - 1];
  char base[FNAMEBUF];
  int n = f.baselen < FNAMEBUF ? f.baselen : FNAMEBUF - 1;
  memcpy(base, f.path + f.dirlen, (size_t)n);
  base[n] = 0;
  return nocasecmp(base, "unixlib") == 0 || nocasecmp(base, "vmslib") == 0 || nocasecmp(base, "ntlib") == 0;
}

static std::vector<lbtcache> &findcaches()
{
  static std::vector<lbtcache> caches;
  static bool made;
  if (made) return caches;
  made = true;
  static storeimage img;
  for (int i = 1; i <= nfilnam; i++) {
    if (strcmp(getfilext(i), ".lbt") != 0 || syslibrary(i)) continue;
    lbtcache c{};
    c.file = i;
    int fp = openinput(i, img, &c.sound);
    if (fp) iclose(fp);
    if (c.sound) {
      c.count = img.count;
      memcpy(c.heads, img.heads, sizeof c.heads);
    }
    caches.push_back(c);
  }
  img.recs.clear();
  img.recs.shrink_to_fit();
  return caches;
}

// The defined record of that name in a library on its stream, walking its chain record by
// record: its number, 0 none. The chain was checked when the library was first opened.
static uint32_t streamfind(int fp, const lbtcache &c, const char *name)
{
  unsigned char hdr[SYMTREC];
  uint32_t r = c.heads[hashname(name, (int)strnlen(name, MAXNAME))];
  for (uint32_t steps = 0; r && r <= c.count && steps < c.count; steps++) {
    iseek(fp, LBTBASE + (int64_t)(r - 1) * SYMTREC);
    iread(fp, hdr, SYMTREC);
    int cmp = recnamecmp(hdr, name);
    if (cmp > 0) return 0;
    if (cmp == 0) return definedrec(hdr) ? r : 0;
    r = recchain(hdr);
  }
  return 0;
}

uint32_t findlbt(locsym *sym)
{
  if (!sym || !sym->name || sym->qual != SQ_EXTERNAL || lbtcount == 0) return 0;
  static std::unordered_set<std::string> misses;
  if (misses.count(sym->name)) return 0;
  static symbuf rec, probe;
  for (const lbtcache &c : findcaches()) {
    if (!c.sound) continue;
    int fp = iopen(filnamtab[c.file - 1].path, 0, nullptr, 0);
    if (!fp) continue;
    // The file may have changed since it was checked: its size must still hold every record.
    uint32_t n = streamsize(fp) >= LBTBASE + (int64_t)SYMTREC * c.count ? streamfind(fp, c, sym->name) : 0;
    if (!n) {
      iclose(fp);
      continue;
    }
    qdbrecbase = LBTBASE;
    qdbreccount = c.count;
    qdbreadsym(fp, n, rec);
    qlist *pool = qcreate(0, "lbt");
    typememos = nullptr;
    importmark(rec, c.file, fp, LBTBASE, c.count, pool);
    typememos = nullptr;
    qdelete(pool);
    iclose(fp);
    glosym *g = gsym(rec);
    g->line = g->endline = 0;
    // The remap may have added and looked up records: find the insertion point again.
    uint32_t cursor = 0;
    while (lookup(sym->name, probe, &cursor, LU_BIGSYM)) {}
    uint32_t num = (uint32_t)glocount + 1;
    linksym(rec);
    writesymh(num, rec);
    return num;
  }
  misses.insert(sym->name);
  return 0;
}
