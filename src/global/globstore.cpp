// The global record store: fixed-size records addressed by global number, chained by hash, kept
// in memory blocks and spilled to a scratch file when they outgrow it; the global symbol records
// assembled from chains of them, and the name lookup over the hash chains.
#include "global.h"

#include "../driver/driver.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/mman.h>

static_assert(sizeof(typedesc) == 16, "a stored type is a typedesc and 8 reserved bytes");
static_assert(offsetof(glosym, chainnext) == 8 && offsetof(glosym, sclass) == 12 &&
              offsetof(glosym, qual) == 13 && offsetof(glosym, flags) == 14 &&
              offsetof(glosym, type) == GLOTYPEOFF && offsetof(glosym, owner) == 40 &&
              offsetof(glosym, offset) == 44 && offsetof(glosym, size) == GLOSIZEOFF &&
              offsetof(glosym, nentries) == GLONENTOFF && offsetof(glosym, nxref) == 56 &&
              offsetof(glosym, entries) == 64 && offsetof(glosym, xrefoff) == 72 &&
              offsetof(glosym, usage) == 80 && offsetof(glosym, line) == 88 &&
              offsetof(glosym, endline) == 92 && offsetof(glosym, file) == 96 &&
              offsetof(glosym, treenode) == 104 && offsetof(glosym, attrs) == 112 &&
              offsetof(glosym, module) == 116 && offsetof(glosym, ring) == 120 &&
              offsetof(glosym, hpfbits) == 124 && offsetof(glosym, checked) == 128 &&
              offsetof(glosym, namebuf) == GLONAMEOFF && sizeof(glosym) == SYMTDATA,
              "the fixed part of a global record is a file format");
static_assert(offsetof(glodim, upper) == 4 && offsetof(glodim, flags) == 8 &&
              offsetof(glodim, hpfmap) == 9 && sizeof(glodim) == 12, "glodim is a file format");
static_assert(offsetof(glomember, number) == 8 && sizeof(glomember) == 16, "glomember is a file format");
static_assert(offsetof(gloarg, usage) == 8 && offsetof(gloarg, argclass) == 16 &&
              offsetof(gloarg, visits) == 17 && offsetof(gloarg, type) == 24 &&
              offsetof(gloarg, size) == 48 && offsetof(gloarg, attrs) == 52 &&
              offsetof(gloarg, ndims) == 53 && offsetof(gloarg, name) == 54 &&
              offsetof(gloarg, hpfdims) == 118 && sizeof(gloarg) == 144, "gloarg is a file format");
static_assert(offsetof(unkarg, argpos) == 8 && offsetof(unkarg, next) == 12 &&
              offsetof(unkarg, usage) == 16 && sizeof(unkarg) == 24, "unkarg is a file format");

constexpr long GLODEFAULTCAP = 500000; // records the store holds in memory unless told otherwise
constexpr int BLOCKBYTES = SYMTBLOCK * SYMTREC;

long glocapacity;
int glocount;
int gloentries;
int glohash[GLOHASH];
bool symtopen;
char rundate[32];
char runtime[32];
int bigsymmax;
int hugesymmax;
long memestimate;
bool memestimateon;

static unsigned char **blocks; // the block table: glocapacity / SYMTBLOCK entries
static long nblocktab;
static long nblocks;           // blocks allocated
static int64_t symtcnt;        // highest record written
static int64_t memlimit;       // records below it are in memory
static bool spilled;           // no further block for the rest of the run
static int scratchfp;          // the spill file, SYMTREC-byte records
static uint32_t lkpred, lksucc;// the insertion point of the last lookup
static int lkbucket;           // the bucket whose chain it walked

void setsymtdefaults() { glocapacity = GLODEFAULTCAP; }

// The first block of the store is ordinary pages made present in one request: a run of a few
// units fills no more. The blocks after it are cut from one region laid out in huge pages: the
// first touch of a fresh page costs more than writing the records it holds, even when the page
// was made present, and a huge page is one such touch for 512 of them.
constexpr long SMALLBLOCKS = 1;        // blocks of ordinary pages
constexpr size_t HUGEBYTES = 2u << 20; // a huge page, the alignment of the region
static unsigned char *region;          // the blocks from SMALLBLOCKS on, reserved when first needed
static size_t regionbytes;
static bool regiontried;               // a region refused leaves the blocks one mapping each

static unsigned char *newblock(long k)
{
  if (k >= SMALLBLOCKS && !regiontried) {
    regiontried = true;
    regionbytes = (size_t)(nblocktab - SMALLBLOCKS) * BLOCKBYTES + HUGEBYTES;
    void *p = mmap(nullptr, regionbytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      region = (unsigned char *)p;
      madvise(region, regionbytes, MADV_HUGEPAGE);
    }
  }
  if (k >= SMALLBLOCKS && region) {
    uintptr_t base = ((uintptr_t)region + HUGEBYTES - 1) & ~(uintptr_t)(HUGEBYTES - 1);
    return (unsigned char *)base + (size_t)(k - SMALLBLOCKS) * BLOCKBYTES;
  }
  void *p = mmap(nullptr, BLOCKBYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) sysmsg("@F-NOMEM", "malloc failed in writesymt");
  return (unsigned char *)p;
}

void setrundate()
{
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  strftime(rundate, sizeof rundate, "%d-%b-%Y", &tmv);
  if (rundate[0] == '0') rundate[0] = ' ';
  strftime(runtime, sizeof runtime, "%H:%M:%S", &tmv);
}

void opensymt()
{
  closesymt();
  nblocktab = glocapacity / SYMTBLOCK;
  blocks = (unsigned char **)calloc((size_t)(nblocktab > 0 ? nblocktab : 1), sizeof *blocks);
  if (!blocks) sysmsg("@F-NOMEM", "malloc failed in opensymt");
  scratchfp = binopen(nullptr, SYMTREC, IO_UPDATE, nullptr);
  glocount = gloentries = 0;
  lkpred = lksucc = 0;
  lkbucket = 0;
  chainclear();
  for (int &h : glohash) h = 0;
  symtopen = true;
}

void closesymt()
{
  if (scratchfp) bincls(scratchfp);
  scratchfp = 0;
  for (long i = 0; i < nblocks; i++)
    if (!region || i < SMALLBLOCKS) munmap(blocks[i], BLOCKBYTES);
  if (region) munmap(region, regionbytes);
  region = nullptr;
  regiontried = false;
  free(blocks);
  blocks = nullptr;
  nblocks = nblocktab = 0;
  // A closed store holds no record: a read finds none instead of a freed block.
  symtcnt = memlimit = 0;
  spilled = false;
  symtopen = false;
  chainclear();
}

// Where record n lives: its memory slot, or null for the scratch file.
static unsigned char *slotof(uint32_t n)
{
  if ((int64_t)n >= memlimit) return nullptr;
  return blocks[n / SYMTBLOCK] + (size_t)(n % SYMTBLOCK) * SYMTREC;
}

void readsymt(uint32_t n, unsigned char *buf)
{
  if (n < 1 || (int64_t)n > symtcnt) {
    char text[40];
    snprintf(text, sizeof text, "readsymt (rec #%u)", n);
    interr(text);
  }
  if (unsigned char *p = slotof(n)) memcpy(buf, p, SYMTREC);
  else binrd(scratchfp, (int64_t)n - memlimit, buf);
}

// The memory slot that record n is written to, its block taken when it is the first of one; null
// for the scratch file.
static unsigned char *slotfor(uint32_t n)
{
  if ((int64_t)n == symtcnt + 1) symtcnt++;
  if (n < 1 || (int64_t)n > symtcnt) sysmsg("F-BADTBL", "\nillegal symbol table write");
  if ((int64_t)n >= memlimit && !spilled) {
    if (nblocks < nblocktab) {
      blocks[nblocks] = newblock(nblocks);
      nblocks++;
      memlimit += SYMTBLOCK;
    } else {
      spilled = true;
    }
  }
  return slotof(n);
}

static void putsymt(uint32_t n, const unsigned char *buf)
{
  if (unsigned char *p = slotfor(n)) memcpy(p, buf, SYMTREC);
  else binwrt(scratchfp, (int64_t)n - memlimit, buf);
}

// A record written from outside may be any record of any chain: the name index reads them again.
void writesymt(uint32_t n, const unsigned char *buf)
{
  chainforget();
  putsymt(n, buf);
}

int symtcount() { return (int)symtcnt; }
int symtmemlim() { return (int)memlimit; }
void symtstathook() {}

// ------------------------------------------------------------------ assembled records

static uint32_t getu32(const unsigned char *p)
{
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

static void putu32(unsigned char *p, uint32_t v) { memcpy(p, &v, sizeof v); }

// The continuation number of stored record n, read where it lies.
static uint32_t storedlink(uint32_t n)
{
  if ((int64_t)n >= 1 && (int64_t)n <= symtcnt)
    if (const unsigned char *p = slotof(n)) return getu32(p + SYMTDATA);
  unsigned char rec[SYMTREC];
  readsymt(n, rec);
  return getu32(rec + SYMTDATA);
}

int glentsize(int sclass)
{
  switch (sclass) {
  case SC_PAR: return 1;
  case SC_VAR: case SC_REC: case SC_PARARR: case SC_PAR90REC: case SC_REC90: case SC_PROCESSORS:
  case SC_TEMPLATE: return (int)sizeof(glodim);
  case SC_COM: return (int)sizeof(glomember);
  case SC_FUNC: case SC_SUB: return (int)sizeof(gloarg);
  case SC_NML: case SC_STRUCT: case SC_STRUCT90: return 4;
  default: return 0;
  }
}

int64_t glodatalen(const glosym *s)
{
  int64_t bytes = (int64_t)glentsize(s->sclass) * s->nentries;
  return GLOENTOFF + (bytes + 3) / 4 * 4;
}

void symbufinit(symbuf &b, int64_t len)
{
  if ((int64_t)b.size() < len) b.resize((size_t)len);
  memset(b.data(), 0, (size_t)len);
}

static void setpointers(unsigned char *buf)
{
  glosym *s = (glosym *)buf;
  s->name = s->namebuf;
  s->entries = buf + GLOENTOFF;
}

static bool inglobal(uint32_t n) { return n >= 1 && (int64_t)n <= symtcnt; }

const char *readsymhdr(uint32_t n, unsigned char *buf)
{
  if (!inglobal(n)) return nullptr;
  readsymt(n, buf);
  setpointers(buf);
  glosym *s = (glosym *)buf;
  s->namebuf[MAXNAME] = 0;
  if (memestimateon)
    memestimate += (long)strlen(s->namebuf) + (long)(glentsize(s->sclass) + 4) * s->nentries + 137;
  return s->namebuf;
}

// The rest of the chain of a record whose first piece is in buf; at most maxpieces pieces in all
// (0: any), the count of the pieces read is returned. A chain longer than the store is corrupt.
static int64_t readchain(symbuf &buf, int64_t maxpieces)
{
  int64_t k = 1;
  for (;; k++) {
    uint32_t next = getu32(buf.data() + SYMTDATA * k);
    if (next == 0 || (maxpieces && k >= maxpieces)) break;
    if (k > symtcnt) interr("readsymb (chain)");
    size_t want = (size_t)(SYMTDATA * (k + 1) + 4);
    if (buf.size() < want) buf.resize(want <= buf.capacity() ? want : want * 2);
    readsymt(next, buf.data() + SYMTDATA * k);
  }
  return k;
}

// Reads record n whole into buf; the assembled size is kept in the statistics figure given.
static const char *assemble(uint32_t n, symbuf &buf, int *maxstat)
{
  if (!inglobal(n)) return nullptr;
  // Room for a bigsym record is reserved, so that a record below it never moves the buffer, but
  // only the pieces read are written: a page of the rest is never touched unless a record needs it.
  if (buf.capacity() < (size_t)BIGSYM) buf.reserve(BIGSYM);
  if (buf.size() < (size_t)SYMTREC) buf.resize(SYMTREC);
  readsymt(n, buf.data());
  int64_t pieces = readchain(buf, 0);
  int64_t size = SYMTDATA * pieces + 4;
  if (size > *maxstat) *maxstat = (int)(size < INT32_MAX ? size : INT32_MAX);
  setpointers(buf.data());
  gsym(buf)->namebuf[MAXNAME] = 0;
  return gsym(buf)->namebuf;
}

const char *readsymb(uint32_t n, symbuf &buf) { return assemble(n, buf, &bigsymmax); }
const char *readsymh(uint32_t n, symbuf &buf) { return assemble(n, buf, &hugesymmax); }

const char *readsymb(uint32_t n, unsigned char *buf)
{
  static symbuf whole; // a record larger than the caller's buffer is cut at its last whole entry
  const char *name = readsymb(n, whole);
  if (!name) return nullptr;
  glosym *s = gsym(whole);
  int64_t len = glodatalen(s);
  if (len > BIGSYM) {
    int esize = glentsize(s->sclass);
    s->nentries = esize ? (uint32_t)((BIGSYM - GLOENTOFF) / esize) : 0;
    len = glodatalen(s);
  }
  memcpy(buf, whole.data(), (size_t)len);
  setpointers(buf);
  return ((glosym *)buf)->namebuf;
}

// The fixed part as stored: no run-time pointers, reserved fields zero, a type without padding.
static void storedhead(unsigned char *piece)
{
  glosym *s = (glosym *)piece;
  s->name = nullptr;
  s->entries = nullptr;
  s->treenode = nullptr;
  s->reserved15 = 0;
  s->reserved60 = s->reserved76 = s->reserved100 = s->reserved132 = 0;
  memset(s->typepad, 0, sizeof s->typepad);
  typedesc t = s->type;
  memset((void *)&s->type, 0, sizeof s->type);
  s->type.code = t.code;
  s->type.kind = t.kind;
  s->type.tag = t.tag;
  s->type.poly = t.poly;
  if (t.tag == 'q') {
    // A local structure never reaches the store: a FUNCTION result keeps the structure's number.
    if (s->sclass != SC_FUNC) interr("writesymh");
    if (funglo) fprintf(stderr, "Function:%s.\n", s->namebuf);
    s->type.tag = 'r';
    s->type.glostruct = t.structsym ? t.structsym->globalnum : 0;
  } else if (t.tag == 'r') {
    s->type.glostruct = t.glostruct;
  } else {
    s->type.charsize = t.charsize;
  }
}

// An argument's type without stray bytes (padding, the unused part of its value), so that equal
// stores make byte-identical library and database files.
static void cleanargtype(gloarg *a)
{
  typedesc t = a->type;
  memset((void *)&a->type, 0, sizeof a->type);
  memset(a->typepad, 0, sizeof a->typepad);
  a->type.code = t.code;
  a->type.kind = t.kind;
  a->type.tag = t.tag;
  a->type.poly = t.poly;
  if (t.tag == 'p') a->type.charsize = t.charsize;
  else if (t.tag == 'r') a->type.glostruct = t.glostruct;
  else a->type.structsym = t.structsym;
}

void writesymh(uint32_t n, symbuf &buf)
{
  int64_t end = glodatalen(gsym(buf));
  if ((int64_t)buf.size() < end + SYMTREC) buf.resize((size_t)(end + SYMTREC));
  if (gsym(buf)->sclass == SC_FUNC || gsym(buf)->sclass == SC_SUB)
    for (uint32_t i = 0; i < gsym(buf)->nentries; i++) cleanargtype(gargs(buf) + i);
  bool isnew = (int64_t)n > glocount;
  if (isnew) {
    if ((int64_t)n != (int64_t)glocount + 1) interr("writesymh (number)");
    glocount++;
    gloentries++;
    chainwritten(n, gsym(buf)->namebuf, gsym(buf)->chainnext);
  } else if (inglobal(n)) {
    // A record that changes its name or its chain link moves within the chains unseen.
    alignas(glosym) unsigned char old[SYMTREC];
    const unsigned char *o = slotof(n);
    if (!o) {
      readsymt(n, old);
      o = old;
    }
    if (getu32(o + offsetof(glosym, chainnext)) != gsym(buf)->chainnext ||
        strncmp((const char *)o + GLONAMEOFF, gsym(buf)->namebuf, MAXNAME) != 0)
      chainforget();
  }
  // A piece is put together where it is stored; the head, cleaned as a glosym (slots are not
  // aligned for one), and a piece for the scratch file go through piece.
  alignas(glosym) unsigned char piece[SYMTREC];
  uint32_t r = n;
  for (int64_t at = 0; r; at += SYMTDATA) {
    uint32_t next = 0;
    if (end - at > SYMTDATA) {
      if (!isnew) next = storedlink(r);
      if (next == 0) {
        next = (uint32_t)++glocount;
        isnew = true;
      }
    }
    unsigned char *slot = slotfor(r);
    unsigned char *to = slot && at > 0 ? slot : piece;
    int64_t len = end - at < SYMTDATA ? end - at : SYMTDATA;
    memcpy(to, buf.data() + at, (size_t)len);
    if (len < SYMTDATA) memset(to + len, 0, (size_t)(SYMTDATA - len));
    if (at == 0) storedhead(to);
    putu32(to + SYMTDATA, next);
    if (to == piece) {
      if (slot) memcpy(slot, piece, SYMTREC);
      else binwrt(scratchfp, (int64_t)r - memlimit, piece);
    }
    r = next;
  }
  chainnumbered();
  setpointers(buf.data());
}

void writesymb(uint32_t n, symbuf &buf) { writesymh(n, buf); }

// ------------------------------------------------------------------ lookup

int scopecode(uint32_t attrs)
{
  if (attrs & SA_SCOPE1) return 1;
  if (attrs & SA_SCOPE2) return 2;
  if (attrs & SA_SCOPE3) return 3;
  return 0;
}

// The sought name against a record's name: with name8 only their first 8 characters.
static int namecmp(const char *name, const char *recname, bool name8)
{
  if (name8) {
    char cut[9];
    strcpyn(cut, recname, sizeof cut);
    return tokcmp(name, cut, 8);
  }
  return strcmp(name, recname);
}

// A record's name where it is stored against name, as namecmp against the name readsymhdr leaves
// (cut at MAXNAME characters).
static int storednamecmp(const char *name, const unsigned char *rec, bool name8)
{
  const char *recname = (const char *)rec + GLONAMEOFF;
  if (name8) return namecmp(name, recname, true);
  int c = strncmp(name, recname, MAXNAME);
  if (c == 0 && strnlen(name, MAXNAME + 1) > MAXNAME) c = 1;
  return c;
}

// The chain link of stored record n.
static uint32_t chainof(uint32_t n)
{
  if (const unsigned char *p = slotof(n)) return getu32(p + offsetof(glosym, chainnext));
  unsigned char hdr[SYMTREC];
  readsymt(n, hdr);
  return ((glosym *)hdr)->chainnext;
}

uint32_t lookup(const char *name, symbuf &buf, uint32_t *cursor, int flags)
{
  bool name8 = flags & LU_NAME8;
  uint32_t r;
  if (*cursor == 0) {
    lkbucket = hashname(name, (int)strnlen(name, MAXNAME));
    r = (uint32_t)glohash[lkbucket];
    lkpred = 0;
    // The walk starts behind the last smaller name; an 8-character search, and a walk that
    // counts the records it reads, go from the head.
    uint32_t pred;
    if (!name8 && !memestimateon && chainpred(lkbucket, name, &pred) && pred) {
      lkpred = pred;
      r = chainof(pred);
    }
  } else {
    r = lksucc;
  }
  // The chain is walked in the store's memory, each record compared where it lies; a spilled one
  // is read, and so is every one while the memory estimate counts the records read.
  unsigned char hdr[SYMTREC];
  while (r) {
    const unsigned char *rec = !memestimateon && inglobal(r) ? slotof(r) : nullptr;
    int c;
    if (rec) {
      c = storednamecmp(name, rec, name8);
    } else {
      const char *recname = readsymhdr(r, hdr);
      if (!recname) break; // a link past the store ends the chain
      rec = hdr;
      c = namecmp(name, recname, name8);
    }
    if (c < 0) break;
    uint32_t next = getu32(rec + offsetof(glosym, chainnext));
    if (c == 0) {
      *cursor = lkpred = r;
      lksucc = next;
      if (flags & LU_BIGSYM) readsymb(r, buf);
      else readsymh(r, buf);
      return r;
    }
    lkpred = r;
    r = next;
  }
  *cursor = 0;
  lksucc = r;
  return 0;
}

// Record fresh goes in at the insertion point of the last lookup of its name.
static void linkat(uint32_t fresh, const char *name, bool stored)
{
  int h = hashname(name, (int)strnlen(name, MAXNAME));
  chainlinking(h, lkbucket, lkpred, fresh, lksucc, name, stored);
  if (lkpred) {
    unsigned char hdr[SYMTREC];
    readsymt(lkpred, hdr);
    ((glosym *)hdr)->chainnext = fresh;
    putsymt(lkpred, hdr);
  } else {
    glohash[h] = (int)fresh;
  }
}

void linksym(symbuf &buf)
{
  linkat((uint32_t)glocount + 1, gsym(buf)->namebuf, false);
  gsym(buf)->chainnext = lksucc;
}

void linkstored(uint32_t n)
{
  unsigned char hdr[SYMTREC];
  readsymt(n, hdr);
  linkat(n, ((glosym *)hdr)->namebuf, true);
  ((glosym *)hdr)->chainnext = lksucc;
  putsymt(n, hdr);
}
