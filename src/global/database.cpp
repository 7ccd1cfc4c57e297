// The analysis database: the source files, include names, global store, cross-references with
// their component texts, message records and options of a run, in typed sections with byte-order
// marks and trailers; restored in a later run that reports without sources, or read as an extra
// input that defines routines and lays out COMMON blocks. Every count and length is checked
// against its section and the file before anything is allocated or read.
#include "global.h"

#include "../driver/driver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

constexpr int QDBIDLEN = 32;              // the identification field
constexpr char QDBIDENT[] = "Quarn QDB v1.00\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"; // and a NUL
constexpr int QDBIDCMP = 13;              // "Quarn QDB v1." marks the current format
constexpr char QDBOLDIDENT[] = "Qurn- QDB #298";
constexpr int QDBOLDIDLEN = sizeof QDBOLDIDENT; // 15, the NUL included
constexpr int QDBOLDCOUNTS = 10;
constexpr int QDBSECTIONS = 6;
constexpr int16_t QDBSHORTMARK = 0x1234;
constexpr int32_t QDBLONGMARK = 0x12345678;
constexpr int32_t QDBTRAILER = 1234;      // after each section
constexpr int32_t QDBENDMARK = 4321;      // after the last section
constexpr int QDBCOPY = 32768;            // bytes copied at a time
constexpr int64_t QDBSTOREFIXED = 4 + GLOHASH * 4; // section 3 before its records

static_assert(sizeof QDBIDENT == QDBIDLEN, "the identification fills its field");

struct qdbhdr {
  char ident[QDBIDLEN];
  int16_t one;
  int16_t zero;
  int16_t nsections;
  int16_t shortmark;
  int32_t longmark;
};

struct qdbsect {
  int16_t type;
  uint8_t one1;
  uint8_t one2;
  int32_t length; // payload bytes
};

static_assert(sizeof(qdbhdr) == 44 && sizeof(qdbsect) == 8, "the database header and section head are a file format");

enum qdbsection { QS_FILES = 1, QS_INCLUDES = 2, QS_STORE = 3, QS_XREF = 4, QS_MESSAGES = 5, QS_OPTIONS = 6 };

int64_t qdbrecbase;
uint32_t qdbreccount;

// ------------------------------------------------------------------ reading records of an input

// A type read from an input is a stored one: a local structure's pointer never comes from a file.
static void storedtype(typedesc &t)
{
  if (t.tag != 'p' && t.tag != 'r' && t.tag != 0) t = typedesc{};
}

void qdbreadsym(int fp, uint32_t n, symbuf &buf)
{
  if (qdbrecbase < 1 || n < 1 || n > qdbreccount) interr("QdbCom [1]");
  if (buf.size() < (size_t)BIGSYM) buf.resize(BIGSYM);
  int64_t k = 0;
  // Continuations rise within the input, so the chain ends; the input was checked when it was
  // opened, and a chain that has changed since ends where it stops rising.
  for (uint32_t r = n, next; r; r = next, k++) {
    if ((int64_t)buf.size() < SYMTDATA * (k + 1) + 4) buf.resize((size_t)(SYMTDATA * (k + 1) + 4) * 2);
    iseek(fp, qdbrecbase + (int64_t)(r - 1) * SYMTREC);
    iread(fp, buf.data() + SYMTDATA * k, SYMTREC);
    memcpy(&next, buf.data() + SYMTDATA * k + SYMTDATA, sizeof next);
    if (next <= r || next > qdbreccount) next = 0;
  }
  glosym *g = gsym(buf);
  g->namebuf[MAXNAME] = 0;
  g->name = g->namebuf;
  g->entries = buf.data() + GLOENTOFF;
  g->treenode = nullptr;
  int esize = glentsize(g->sclass);
  if (glodatalen(g) > SYMTDATA * k) g->nentries = esize ? (uint32_t)((SYMTDATA * k - GLOENTOFF) / esize) : 0;
  storedtype(g->type);
  if (g->sclass == SC_FUNC || g->sclass == SC_SUB)
    for (uint32_t i = 0; i < g->nentries; i++) storedtype(gargs(buf)[i].type);
}

// ------------------------------------------------------------------ writing

static int dbfp;

static void put(const void *p, int64_t n)
{
  if (n > 0) iwrite(dbfp, p, (int)n);
}

static void put32(int32_t v) { put(&v, sizeof v); }

static void put16(int16_t v) { put(&v, sizeof v); }

// A counted text: i16 length + 1, then the text and its NUL.
static void puttext(const char *s)
{
  size_t n = strlen(s);
  put16((int16_t)(n + 1));
  put(s, (int64_t)n + 1);
}

static int64_t textlen(const char *s) { return (int64_t)strlen(s) + 1; }

static void sectionhead(int type, int64_t length)
{
  qdbsect h{(int16_t)type, 1, 1, (int32_t)length};
  put(&h, sizeof h);
}

static void sectionend() { put32(QDBTRAILER); }

static void writefiles()
{
  int64_t len = 4;
  for (int i = 1; i <= nfilnam; i++) len += textlen(getfnameWithDir(i)) + 6;
  sectionhead(QS_FILES, len);
  put32(nfilnam);
  for (int i = 1; i <= nfilnam; i++) {
    put32((int32_t)getfiledate(i));
    puttext(getfnameWithDir(i));
  }
  sectionend();
}

static void writeincludes()
{
  int n = 0;
  int64_t len = 4;
  while (const char *name = getincnam(n + 1)) len += textlen(name) + 6, n++;
  sectionhead(QS_INCLUDES, len);
  put32(n);
  for (int i = 1; i <= n; i++) {
    put32((int32_t)getincval(i));
    puttext(getincnam(i));
  }
  sectionend();
}

static void writestore()
{
  sectionhead(QS_STORE, QDBSTOREFIXED + (int64_t)SYMTREC * glocount);
  put32(glocount);
  put(glohash, sizeof glohash);
  unsigned char rec[SYMTREC];
  for (int n = 1; n <= glocount; n++) {
    readsymt((uint32_t)n, rec);
    put(rec, SYMTREC);
  }
  sectionend();
}

// The cross-references, each component text given as its offset in the pool text that follows
// them (base 0), so that the file does not depend on where this run kept the texts. The pool
// opens with an empty text, since offset 0 stands for no text.
static void writexrefs()
{
  std::unordered_map<uint64_t, uint64_t> offsets;
  std::vector<const char *> pool;
  uint64_t poolbytes = 1;
  unsigned char rec[sizeof(normxref)];
  for (int64_t pos = 0; int kind = xrefread(&pos, rec);) {
    normxref r;
    memcpy(&r, rec, sizeof r);
    if (kind != XK_REF || !r.comptext || offsets.count(r.comptext)) continue;
    offsets[r.comptext] = poolbytes;
    pool.push_back((const char *)(uintptr_t)r.comptext);
    poolbytes += strlen(pool.back()) + 1;
  }
  if (pool.empty()) poolbytes = 0;
  int64_t nbytes = xrefstream.fp ? xrefstream.nbytes : 0;
  sectionhead(QS_XREF, 20 + nbytes + (int64_t)poolbytes);
  put32(xrefstream.fp ? (int32_t)xrefstream.nrecs : 0);
  put32((int32_t)nbytes);
  uint64_t base = 0;
  put(&base, sizeof base);
  put32((int32_t)poolbytes);
  for (int64_t pos = 0; int kind = xrefread(&pos, rec);) {
    if (kind == XK_REF) {
      normxref r;
      memcpy(&r, rec, sizeof r);
      if (r.comptext) r.comptext = offsets[r.comptext];
      memcpy(rec, &r, sizeof r);
    }
    put(rec, kind == XK_REF ? sizeof(normxref) : sizeof(subprogxref));
  }
  if (!pool.empty()) put("", 1);
  for (const char *t : pool) put(t, (int64_t)strlen(t) + 1);
  sectionend();
}

static void writemessages()
{
  int64_t bytes = msgrecfp ? msgrecend : 0;
  sectionhead(QS_MESSAGES, 4 + bytes);
  put32((int32_t)(msgrecfp ? msgreccount : 0));
  if (msgrecfp) {
    static char piece[QDBCOPY];
    iseek(msgrecfp, 0);
    for (int64_t done = 0; done < bytes; done += QDBCOPY) {
      int n = bytes - done < QDBCOPY ? (int)(bytes - done) : QDBCOPY;
      iread(msgrecfp, piece, n);
      put(piece, n);
    }
    iclose(msgrecfp);
    msgrecfp = 0;
  }
  sectionend();
}

static int optcount;
static int64_t optbytes;

static void countopt(const char *text)
{
  optcount++;
  optbytes += textlen(text) + 2;
}

static void writeopt(const char *text) { puttext(text); }

static void writeoptions(const optslot *opts)
{
  optcount = 0;
  optbytes = 4;
  optstrings(opts, countopt);
  sectionhead(QS_OPTIONS, optbytes);
  put32(optcount);
  optstrings(opts, writeopt);
  sectionend();
}

// A section's length is an i32 field: a run whose store, cross-references or messages pass it
// cannot be saved whole.
static bool fitsformat()
{
  int64_t store = QDBSTOREFIXED + (int64_t)SYMTREC * glocount;
  int64_t xrefs = 20 + (xrefstream.fp ? xrefstream.nbytes : 0);
  int64_t messages = 4 + (msgrecfp ? msgrecend : 0);
  return store <= INT32_MAX && xrefs <= INT32_MAX && messages <= INT32_MAX && msgreccount <= INT32_MAX;
}

void qdbwrite(struct optslot *opts)
{
  if (!fitsformat()) {
    sysmsg("@E-STMWRT", "\ncan't write to %s", defext(dbname, ".qdb"));
    return;
  }
  dbfp = iopen(dbname, IO_UPDATE | IO_DEFEXT, ".qdb", 0);
  if (!dbfp) {
    sysmsg("@E-STMOPN", "can't open %s as output", lastfn());
    return;
  }
  qdbhdr h{};
  memcpy(h.ident, QDBIDENT, QDBIDLEN);
  h.one = 1;
  h.nsections = QDBSECTIONS;
  h.shortmark = QDBSHORTMARK;
  h.longmark = QDBLONGMARK;
  put(&h, sizeof h);
  writefiles();
  writeincludes();
  writestore();
  writexrefs();
  writemessages();
  writeoptions(opts);
  put32(QDBENDMARK);
  iclose(dbfp);
  dbfp = 0;
}

// ------------------------------------------------------------------ reading, bounded

// A database being read: every read stays below end, the end of the section or of the file;
// reading past it is the failure the reader reports.
struct qdbin {
  int fp;
  int64_t pos;
  int64_t end;
  const char *name;
  bool extra; // an extra input of a normal run, not the restored database
};

// which: the failure of an extra input, 1 a section trailer, 3 the end marker, 4 the store, 2
// anything else.
[[noreturn]] static void corrupt(const qdbin &in, int which)
{
  static const char *const extra[] = {
    "%s: Corrupt or invalid database file 1",
    "%s: Corrupt or invalid database file 2",
    "%s: Corrupt or invalid database file 3",
    "%s: Corrupt or invalid database file 4",
  };
  if (in.extra) sysmsg("F-QDBERR", extra[which >= 1 && which <= 4 ? which - 1 : 1], in.name);
  else sysmsg("F-BADQDB", "database file %s is corrupt", in.name);
  exitrun(4); // not reached: the messages are fatal
}

static bool fits(const qdbin &in, int64_t n) { return n >= 0 && in.pos + n <= in.end; }

static void get(qdbin &in, void *p, int64_t n, int which = 2)
{
  if (!fits(in, n)) corrupt(in, which);
  iseek(in.fp, in.pos);
  if (n > 0) iread(in.fp, p, (int)n);
  in.pos += n;
}

static int32_t get32(qdbin &in, int which = 2)
{
  int32_t v;
  get(in, &v, sizeof v, which);
  return v;
}

static int16_t get16(qdbin &in)
{
  int16_t v;
  get(in, &v, sizeof v);
  return v;
}

// A count of entries of at least minsize bytes each that the rest of the section can hold.
static int32_t getcount(qdbin &in, int64_t minsize)
{
  int32_t n = get32(in);
  if (n < 0 || !fits(in, (int64_t)n * minsize)) corrupt(in, 2);
  return n;
}

// A counted text with its NUL into buf (of bufsize bytes); the text must hold no other NUL.
static void gettext(qdbin &in, char *buf, int bufsize, int16_t len)
{
  if (len < 1 || len > bufsize) corrupt(in, 2);
  get(in, buf, len);
  if (buf[len - 1] != 0 || memchr(buf, 0, (size_t)len - 1)) corrupt(in, 2);
}

// ------------------------------------------------------------------ restoring a database

static void readfiles(qdbin &in)
{
  int32_t n = getcount(in, 7);
  initfilnam(n);
  static char path[INT16_MAX + 1];
  for (int32_t i = 0; i < n; i++) {
    uint32_t date = (uint32_t)get32(in);
    gettext(in, path, (int)sizeof path, get16(in));
    setfiledate(addfilnam(path), date);
  }
}

static void readincludes(qdbin &in)
{
  int32_t n = getcount(in, 7);
  static char name[INT16_MAX + 1];
  for (int32_t i = 0; i < n; i++) {
    uint32_t value = (uint32_t)get32(in);
    gettext(in, name, (int)sizeof name, get16(in));
    addincnam(name, value);
  }
}

static storeimage qdbimg; // the store of the database being read

// Section 3 (count at in.pos) checked whole into qdbimg, in.pos past it.
static void readimagesection(qdbin &in, int which)
{
  int64_t start = in.pos;
  int32_t count = get32(in, which);
  if (count < 0 || in.end - start != QDBSTOREFIXED + (int64_t)SYMTREC * count) corrupt(in, which);
  if (!readimage(in.fp, in.pos, count, qdbimg)) corrupt(in, which);
  in.pos = in.end;
}

static void readstore(qdbin &in)
{
  readimagesection(in, 2);
  for (int h = 0; h < GLOHASH; h++) glohash[h] = (int)qdbimg.heads[h];
  static const unsigned char zero[sizeof(void *)] = {};
  for (uint32_t n = 1; n <= qdbimg.count; n++) {
    unsigned char *r = qdbimg.recs.data() + (size_t)(n - 1) * SYMTREC;
    if (qdbimg.ishead[n]) memcpy(r + offsetof(glosym, treenode), zero, sizeof zero);
    writesymt(n, r);
  }
  glocount = (int)qdbimg.count;
  qdbimg.recs.clear();
  qdbimg.recs.shrink_to_fit();
}

// The references of a database, bytes long, checked: whole records of the two kinds, as many as
// it says, each component text the start of a text of the pool (offsets from base). Component
// texts become those of this run; true when any was found, so that the records must be rewritten.
static bool checkrefs(const qdbin &in, std::vector<unsigned char> &refs, int64_t nrecs, uint64_t base,
                      const std::vector<std::pair<uint64_t, const char *>> &texts)
{
  bool any = false;
  int64_t pos = 0, seen = 0;
  while (pos < (int64_t)refs.size()) {
    int kind = refs[(size_t)pos];
    int64_t size = kind == XK_REF ? (int64_t)sizeof(normxref) : kind == XK_LINK ? (int64_t)sizeof(subprogxref) : 0;
    if (!size || pos + size > (int64_t)refs.size()) corrupt(in, 2);
    if (kind == XK_REF) {
      normxref r;
      memcpy(&r, refs.data() + pos, sizeof r);
      if (r.comptext) {
        uint64_t off = r.comptext - base;
        auto at = std::lower_bound(texts.begin(), texts.end(), std::make_pair(off, (const char *)nullptr));
        if (r.comptext < base || at == texts.end() || at->first != off) corrupt(in, 2);
        r.comptext = (uint64_t)(uintptr_t)at->second;
        memcpy(refs.data() + pos, &r, sizeof r);
        any = true;
      }
    }
    pos += size;
    seen++;
  }
  if (seen != nrecs) corrupt(in, 2);
  return any;
}

// The pool text re-interned in order: each text's offset and its copy in this run.
static void readpool(qdbin &in, int64_t bytes, std::vector<std::pair<uint64_t, const char *>> &texts)
{
  std::vector<char> pool((size_t)bytes);
  get(in, pool.data(), bytes);
  if (bytes && pool.back() != 0) corrupt(in, 2);
  for (int64_t at = 0; at < bytes;) {
    int len = (int)strlen(pool.data() + at);
    if (len) texts.push_back({(uint64_t)at, rectbl_intern(pool.data() + at, len)});
    at += len + 1;
  }
}

static void readxrefs(qdbin &in)
{
  int32_t nrecs = get32(in), nbytes = get32(in);
  uint64_t base;
  get(in, &base, sizeof base);
  int32_t poolbytes = get32(in);
  if (nrecs < 0 || nbytes < 0 || poolbytes < 0 || in.end - in.pos != (int64_t)nbytes + poolbytes) corrupt(in, 2);
  int64_t refstart = in.pos;
  std::vector<std::pair<uint64_t, const char *>> texts;
  in.pos += nbytes;
  readpool(in, poolbytes, texts);
  if (nbytes == 0) return;
  std::vector<unsigned char> refs((size_t)nbytes);
  qdbin at = in;
  at.pos = refstart;
  get(at, refs.data(), nbytes);
  if (xrefstream.fp) iclose(xrefstream.fp);
  if (checkrefs(in, refs, nrecs, base, texts)) {
    // The component texts moved: the references go to a file of their own.
    int fp = iopen(nullptr, IO_UPDATE | IO_DEFEXT, ".qdt", 0);
    iwrite(fp, refs.data(), nbytes);
    xrefstream = xrefstreamstate{fp, nrecs, nbytes, 0};
  } else {
    xrefstream = xrefstreamstate{in.fp, nrecs, nbytes, refstart};
  }
}

// One section of the restored database, its notes printed.
static void readsection(qdbin &in, int index, int64_t filesize)
{
  qdbsect h;
  in.end = filesize;
  get(in, &h, sizeof h);
  if (h.length < 0 || !fits(in, (int64_t)h.length + 4)) corrupt(in, 2);
  int64_t end = in.pos + h.length;
  in.end = end;
  switch (h.type) {
  case QS_FILES: readfiles(in); break;
  case QS_INCLUDES: readincludes(in); break;
  case QS_STORE: readstore(in); break;
  case QS_XREF: readxrefs(in); break;
  default: in.pos = end; break;
  }
  if (in.pos != end) {
    char note[160];
    snprintf(note, sizeof note, "quarn: QDB section %d (type %d) is %lld bytes too small\n", index, h.type,
             (long long)(end - in.pos));
    outstr(note);
    in.pos = end;
  }
  in.end = filesize;
  if (get32(in) != QDBTRAILER) {
    char note[120];
    snprintf(note, sizeof note, "quarn: QDB section crc error in section #%d (type %d)\n", index, h.type);
    outstr(note);
  }
}

int qdbread(const char *name)
{
  int fp = iopen(name, IO_DEFEXT, ".qdb", 0);
  if (!fp) sysmsg("@F-STMOPN", "can't open %s as input", lastfn());
  static char shown[NAMEMAX + 1];
  strcpyn(shown, getfn(fp, 0), sizeof shown);
  qdbin in{fp, 0, streamsize(fp), shown, false};
  if (in.end < 0) in.end = 0;
  char ident[QDBIDLEN] = {};
  bool whole = fits(in, QDBIDLEN);
  if (whole) get(in, ident, QDBIDLEN);
  if (!whole || memcmp(ident, QDBIDENT, QDBIDCMP) != 0) {
    if (in.end >= QDBOLDIDLEN) {
      iseek(fp, 0);
      iread(fp, ident, QDBOLDIDLEN);
      if (memcmp(ident, QDBOLDIDENT, QDBOLDIDLEN) == 0) return qdbreadold(fp);
    }
    if (in.end >= 2 && ident[0] == 'Q' && ident[1] == 'u')
      sysmsg("F-BADQDB", "database file %s is an old format. Regenerate with Quarn v3.0 or higher.", shown);
    sysmsg("F-BADQDB", "database file %s was not generated by Quarn-vetter", shown);
  }
  int16_t one = get16(in), zero = get16(in), nsections = get16(in), shortmark = get16(in);
  int32_t longmark = get32(in);
  (void)one, (void)zero;
  if (shortmark != QDBSHORTMARK) outstr("quarn: QDB file, incompatible byte order for shorts\n");
  if (longmark != QDBLONGMARK) outstr("quarn: QDB file, incompatible byte order for longs\n");
  int64_t size = in.end;
  for (int s = 0; s < nsections; s++) readsection(in, s, size);
  if (!fits(in, 4) || get32(in) != QDBENDMARK) outstr("quarn: QDB file crc error\n");
  if (xrefstream.fp != fp) iclose(fp);
  return 1;
}

// ------------------------------------------------------------------ the old format

int qdbreadold(int fp)
{
  static char shown[NAMEMAX + 1];
  strcpyn(shown, getfn(fp, 0), sizeof shown);
  qdbin in{fp, QDBOLDIDLEN, streamsize(fp), shown, false};
  int32_t counts[QDBOLDCOUNTS];
  get(in, counts, sizeof counts);
  int32_t nfiles = counts[1], nincs = counts[3], nrecs = counts[5], nbytes = counts[6], nrefs = counts[7];
  if (nfiles < 0 || nincs < 0 || nrecs < 0 || nbytes < 0 || nrefs < 0) corrupt(in, 2);
  char line[80];
  snprintf(line, sizeof line, "quarn: OLDQDB reading %d files\n", nfiles);
  outstr(line);
  if (!fits(in, (int64_t)nfiles * 2)) corrupt(in, 2);
  initfilnam(nfiles);
  static char text[INT16_MAX + 1];
  auto oldtext = [&]() {
    int16_t len = get16(in);
    if (len < 0) corrupt(in, 2);
    get(in, text, len);
    text[len] = 0;
    if (memchr(text, 0, (size_t)len)) corrupt(in, 2);
  };
  for (int32_t i = 0; i < nfiles; i++) {
    oldtext();
    addfilnam(text);
  }
  snprintf(line, sizeof line, "quarn: OLDQDB reading %d includes\n", nincs);
  outstr(line);
  if (!fits(in, (int64_t)nincs * 2)) corrupt(in, 2);
  for (int32_t i = 0; i < nincs; i++) {
    oldtext();
    addincnam(text, 0);
  }
  snprintf(line, sizeof line, "quarn: OLDQDB reading %d symbols\n", nrecs);
  outstr(line);
  if (!fits(in, GLOHASH * 4 + (int64_t)SYMTREC * nrecs) || !readimage(fp, in.pos, nrecs, qdbimg)) corrupt(in, 2);
  in.pos += GLOHASH * 4 + (int64_t)SYMTREC * nrecs;
  for (int h = 0; h < GLOHASH; h++) glohash[h] = (int)qdbimg.heads[h];
  for (uint32_t n = 1; n <= qdbimg.count; n++) writesymt(n, qdbimg.rec(n));
  glocount = nrecs;
  snprintf(line, sizeof line, "quarn: OLDQDB reading %d xrefs\n", nrefs);
  outstr(line);
  if (nbytes == 0) {
    iclose(fp);
    return 1;
  }
  // Component texts of the old format have no pool: a reference that names one is not taken.
  if (!fits(in, nbytes)) corrupt(in, 2);
  std::vector<unsigned char> refs((size_t)nbytes);
  int64_t refstart = in.pos;
  get(in, refs.data(), nbytes);
  if (checkrefs(in, refs, nrefs, 0, {})) corrupt(in, 2);
  if (xrefstream.fp) iclose(xrefstream.fp);
  xrefstream = xrefstreamstate{fp, nrefs, nbytes, refstart};
  return 1;
}

// ------------------------------------------------------------------ extra input databases

static int qdbindex = -1;     // file-table entry of the input being read, -1 none
static const char *qdbinname; // its name for messages
static qlist *qdbrecpool;

// The first record of the current input's chain for name: records of the name follow in order.
static uint32_t inputhead(const char *name) { return qdbimg.heads[hashname(name, (int)strnlen(name, MAXNAME))]; }

// The member records of two blocks agree: class, type, CHARACTER length, POINTER, dimensions.
static bool sameshape(const glosym *a, const unsigned char *aent, const glosym *b, const unsigned char *bent)
{
  if (a->sclass != b->sclass || a->type.code != b->type.code) return false;
  if (a->type.code == DT_CHAR && PGetQCharsize(&a->type) != PGetQCharsize(&b->type)) return false;
  bool ptr = a->attrs & SA_POINTER;
  if (ptr != (bool)(b->attrs & SA_POINTER)) return false;
  if (a->sclass != SC_VAR && a->sclass != SC_REC && a->sclass != SC_REC90) return true;
  if (a->nentries != b->nentries) return false;
  if (ptr) return true;
  for (uint32_t i = 0; i < a->nentries; i++) {
    glodim da, db;
    memcpy(&da, aent + i * sizeof da, sizeof da);
    memcpy(&db, bent + i * sizeof db, sizeof db);
    if ((hpflevel && da.hpfmap != db.hpfmap) || da.flags != db.flags || da.lower != db.lower || da.upper != db.upper)
      return false;
  }
  return true;
}

// Reports a COMMON block of the run that the database lays out otherwise.
static void comnote(int number, const glosym *block, const char *member)
{
  msgloc(LOC_NONE);
  msgline = (int)block->line;
  msgargs[0].setstr(block->namebuf);
  msgargs[1].setstr(qdbinname);
  if (member) msgargs[2].setstr(member);
  errmsg(number, member ? "sss" : "ss");
}

int qdbcomcmp(int fp, symbuf &dbblock)
{
  (void)fp;
  glosym *b = gsym(globuf), *d = gsym(dbblock);
  if ((b->usage & 128) || b->nentries == 0) return 0;
  glomember *bm = (glomember *)(globuf.data() + GLOENTOFF);
  const glomember *dm = (const glomember *)(dbblock.data() + GLOENTOFF);
  static symbuf bmem, dmem;
  bool changed = false, namesdiffer = false, stopped = false;
  const char *which = nullptr;
  static char whichname[MAXNAME + 1];
  uint32_t n = b->nentries < d->nentries ? b->nentries : d->nentries;
  for (uint32_t i = 0; i < n; i++) {
    if (!readsymb(bm[i].number, bmem)) symbufinit(bmem, BIGSYM);
    if (dm[i].number < 1 || dm[i].number > qdbimg.count) {
      qdbin in{fp, 0, 0, qdbinname, true};
      corrupt(in, 4);
    }
    imagerecord(qdbimg, dm[i].number, dmem);
    glosym *x = gsym(bmem), *y = gsym(dmem);
    if (strcmp(x->namebuf, y->namebuf) != 0) namesdiffer = true;
    if (!sameshape(x, bmem.data() + GLOENTOFF, y, dmem.data() + GLOENTOFF)) {
      stopped = true;
      strcpyn(whichname, x->namebuf, sizeof whichname);
      which = whichname;
      break;
    }
    uint64_t here = x->usage & (QB_SET | QB_REF), there = y->usage & (QB_SET | QB_REF);
    if (here == QB_REF && (there & QB_SET)) bm[i].usage |= QB_SET, changed = true;
    else if (here == QB_SET && (there & QB_REF)) bm[i].usage |= QB_REF, changed = true;
  }
  if (stopped || b->nentries != d->nentries) {
    if (!stopped) comnote(832, b, nullptr);
    else comnote(831, b, which);
    b->usage |= 128;
    return 1;
  }
  if (namesdiffer) comnote(830, b, nullptr);
  return changed ? 1 : 0;
}

void qdbcompare(int fp)
{
  static symbuf dbrec;
  for (const glolistnode *p = glolist; p; p = p->next) {
    if (p->sclass != SC_COM) continue;
    const char *name = readsymb(p->number, globuf);
    if (!name || gsym(globuf)->sclass != SC_COM || (gsym(globuf)->usage & 128)) continue;
    bool changed = false;
    for (uint32_t r = inputhead(name); r; r = recchain(qdbimg.rec(r))) {
      int c = recnamecmp(qdbimg.rec(r), name);
      if (c < 0) continue;
      if (c > 0) break;
      imagerecord(qdbimg, r, dbrec);
      if (gsym(dbrec)->sclass == SC_COM && qdbcomcmp(fp, dbrec)) changed = true;
    }
    if (changed) writesymh(p->number, globuf);
  }
}

// Classes of a database record that never define a routine of the run.
static bool importable(int sclass)
{
  switch (sclass) {
  case SC_UNK: case SC_VAR: case SC_COM: case SC_BLKD: case SC_NML: case SC_STRUCT: case SC_REC:
  case SC_STRUCT90: case SC_REC90: return false;
  default: return true;
  }
}

void qdbimport(int fp)
{
  static symbuf rec;
  typememos = nullptr;
  for (int h = 0; h < GLOHASH; h++) {
    alignas(glosym) unsigned char hdr[SYMTREC];
    for (uint32_t s = (uint32_t)glohash[h], succ; s; s = succ) {
      const char *name = readsymhdr(s, hdr);
      if (!name) break;
      const glosym *g = (const glosym *)hdr;
      succ = g->chainnext;
      // A record defined here, a COMMON block or a type is never replaced.
      if ((g->usage & QB_SET) || g->sclass == SC_COM || g->sclass == SC_STRUCT || g->sclass == SC_STRUCT90) continue;
      char sought[MAXNAME + 1];
      strcpyn(sought, name, sizeof sought);
      for (uint32_t r = inputhead(sought); r; r = recchain(qdbimg.rec(r))) {
        int c = recnamecmp(qdbimg.rec(r), sought);
        if (c < 0) continue;
        if (c > 0) break;
        imagerecord(qdbimg, r, rec);
        glosym *d = gsym(rec);
        if (!importable(d->sclass) || !(d->usage & QB_SET)) continue;
        importmark(rec, qdbindex + 1, fp, qdbrecbase, qdbimg.count, qdbrecpool);
        d->line = d->endline = 0;
        readsymhdr(s, hdr);
        succ = d->chainnext = g->chainnext;
        writesymh(s, rec);
      }
    }
  }
  typememos = nullptr;
}

// One extra input database: checked section by section, its store compared or imported.
static void oneinput(int i, int mode)
{
  const char *path = filnamtab[i - 1].path;
  int fp = iopen(path, 0, nullptr, 0);
  if (!fp) {
    sysmsg("@I-QDBOPN", "can't open %s as input", path);
    return;
  }
  static char name[FNAMEBUF];
  strcpyn(name, getfname(i), sizeof name);
  qdbin in{fp, 0, streamsize(fp), path, true};
  if (in.end < 0) in.end = 0;
  char ident[QDBIDLEN] = {};
  if (in.end >= QDBOLDIDLEN) {
    iread(fp, ident, in.end >= QDBIDLEN ? QDBIDLEN : QDBOLDIDLEN);
    if (memcmp(ident, QDBOLDIDENT, QDBOLDIDLEN) == 0)
      sysmsg("F-QDBERR", "%s: Database file uses old format. Rebuild with Quarn v3.0 or higher.", path);
  }
  qdbhdr h;
  if (in.end < (int64_t)sizeof h) sysmsg("F-QDBERR", "%s: Database file was not built by Quarn-vetter", path);
  get(in, &h, sizeof h);
  if (memcmp(h.ident, QDBIDENT, QDBIDCMP) != 0) sysmsg("F-QDBERR", "%s: Database file was not built by Quarn-vetter", path);
  if (h.shortmark != QDBSHORTMARK || h.longmark != QDBLONGMARK)
    sysmsg("F-QDBERR", "%s: Invalid byte order; generated on another system?", path);
  int64_t size = in.end;
  qdbindex = i - 1;
  for (int s = 0; s < h.nsections; s++) {
    qdbsect sh;
    get(in, &sh, sizeof sh);
    if (sh.length < 0 || !fits(in, (int64_t)sh.length + 4)) corrupt(in, 2);
    int64_t end = in.pos + sh.length;
    if (sh.type == QS_STORE && sh.length > 0) {
      qdbinname = name;
      in.end = end;
      readimagesection(in, 4);
      qdbrecbase = end - (int64_t)SYMTREC * qdbimg.count;
      qdbreccount = qdbimg.count;
      if (mode == 1) qdbcompare(fp);
      else qdbimport(fp);
      in.end = size;
    }
    in.pos = end;
    if (get32(in, 1) != QDBTRAILER) corrupt(in, 1);
  }
  if (!fits(in, 4) || get32(in, 3) != QDBENDMARK) corrupt(in, 3);
  iclose(fp);
}

void qdbinputs(int mode)
{
  if (dbinput || qdbcount == 0) return;
  if (mode == 1 && !libcom) return;
  if (mode == 2 && libext) return;
  if (mode != 1 && mode != 2) interr("QdbCom [7]");
  if (mode == 2) qdbrecpool = qcreate(0, "qdbrec");
  for (int i = 1; i <= nfilnam; i++)
    if (strcmp(getfilext(i), ".qdb") == 0) oneinput(i, mode);
  if (qdbrecpool) qdelete(qdbrecpool), qdbrecpool = nullptr;
  qdbindex = -1;
  qdbrecbase = 0;
  qdbreccount = 0;
  qdbinname = nullptr;
  qdbimg.recs.clear();
  qdbimg.recs.shrink_to_fit();
}
