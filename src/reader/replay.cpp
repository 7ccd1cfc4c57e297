// Statement replay: the first pass that reads a source keeps every statement it assembles (the
// image with its flags and places, the lines with their numbers, the form and counters the reader
// leaves) in a spool file of the run, and the later passes take them from there instead of
// running the preprocessor, or opening, scanning and assembling the file, again (a source read
// directly through a descriptor the run holds is cheaper to read again, and is). An include
// file's statements are kept with the frame its INCLUDE entered, which the replayed INCLUDE enters
// again without opening it.
// A file whose reading met what depends on the pass (a message, a directive, an include not
// found) is read again, and so is a file whose include files changed, and every file once the
// spool is full.
#include "reader.h"

#include "../driver/driver.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The spool is written and read through one buffer each, which a statement's record always fits:
// memory does not grow with the program. (Fresh memory costs a page fault a page, dearer than
// reading the source again: the records do not stay in memory.)
constexpr size_t SPOOLBUF = 256u << 10;
// Past this size of the spool (a program of some millions of lines) the files are read again as
// they would be without records: the temporary disk stays bounded.
constexpr int64_t SPOOLMAX = int64_t(256) << 20;
// The names of the include files the kept files came through (each with its date) stay in
// memory; past this many bytes of names a file that enters an include is read again.
constexpr size_t INCNAMESMAX = 4u << 20;
constexpr size_t NUMBYTES = 5;     // a 32-bit number written seven bits a byte
constexpr size_t FRAMEHEAD = 4;    // a record's length before it; length 0 ends a file's records
static_assert(SPOOLBUF > 2 * FRAMEHEAD + 12 * NUMBYTES + 18 + (size_t)STMTBUFSIZE * 6 + MAXSTMTBYTES +
                             MAXSTMTLINES * (4 * NUMBYTES + 1),
              "the largest statement's record fits the spool's buffers");
static_assert(SPOOLBUF > 2 * FRAMEHEAD + 2 + 4 * NUMBYTES + INCNAMEMAX + 1 + INCDIRMAX,
              "an include frame's record fits the spool's buffers");

enum keepstate : uint8_t { KS_NONE, KS_KEPT, KS_REFUSED };

// A growing byte string: a statement encoded to be compared with its record.
struct bytebuf {
  uint8_t *data;
  size_t size, cap;
};

struct keptfile {
  int64_t start;  // where its records begin in the spool, and end after their end mark
  int64_t end;
  uint32_t mtime; // the date its first read took from the open
  uint32_t incfrom, incto; // its include files in keptincs
  uint8_t state;  // keepstate
};

// An include file a kept file's records came through: the name it was opened by, at name in
// incnames, and the date its open gave.
struct keptinc {
  uint32_t name;
  uint32_t mtime;
};

int replaymode;
static std::vector<keptfile> kept;   // by file number less 1
static std::vector<keptinc> keptincs;
static std::vector<char> incnames;   // the names of keptincs, each with its NUL
static int spoolfd = -1;             // the spool, unlinked once made; -2 when it cannot be
static bool spoolbad;                // a write failed or the spool is full: no more records
static uint8_t wbuf[SPOOLBUF];       // records not yet written, from offset wbase of the spool
static int64_t wbase;
static size_t wfill;
static uint8_t rbuf[SPOOLBUF];       // records read, from offset rbase; the next at rat
static int64_t rbase, rend;         // rend: the end of the file's records
static size_t rfill, rat;
static keptfile *curkept;            // the file whose records are written, read or checked
static bytebuf scratch;              // a statement encoded to be checked against its record
static uint32_t startquirks;         // readquirks when the file was opened
static uint32_t marknotes;           // msgcalls and unitlinecnt before the statement was read
static int marklines;
static bool eofseen;                 // the reader met the end of the file, as of the last statement
static readerstats markstats;        // the statistics before the statement was read (-s)
static uint32_t stmtstats[8];        // what reading the statement added to them, and its peaks
static int testhook = -1;            // QUARNREPLAYTEST: 0 keeps nothing, 1 checks, 2 as users run

// The test hook: "0" keeps no record (every pass reads again), "check" reads again and stops
// at the first statement that its record does not give back the same.
static int hook()
{
  if (testhook < 0) {
    const char *v = getenv("QUARNREPLAYTEST");
    testhook = !v ? 2 : strcmp(v, "0") == 0 ? 0 : strcmp(v, "check") == 0 ? 1 : 2;
  }
  return testhook;
}

// Room for n more bytes of the scratch string.
static uint8_t *scratchroom(size_t n)
{
  bytebuf &b = scratch;
  if (b.size + n > b.cap) {
    size_t cap = b.cap ? b.cap : 4096;
    while (cap < b.size + n) cap *= 2;
    auto *d = (uint8_t *)realloc(b.data, cap);
    if (!d) sysmsg("@F-NOMEM", "\nout of memory");
    b.data = d;
    b.cap = cap;
  }
  return b.data + b.size;
}

// The spool: an anonymous file beside the run's other temporaries, gone with the run.
static bool spoolopen()
{
  if (spoolfd == -1) {
    char name[sizeof TEMPTEMPLATE];
    memcpy(name, TEMPTEMPLATE, sizeof name);
    spoolfd = mkstemp(name);
    if (spoolfd >= 0) unlink(name);
    else spoolfd = -2;
  }
  return spoolfd >= 0;
}

static void flushspool()
{
  for (size_t done = 0; done < wfill && !spoolbad;) {
    ssize_t n = pwrite(spoolfd, wbuf + done, wfill - done, (off_t)(wbase + (int64_t)done));
    if (n <= 0) spoolbad = true;
    else done += (size_t)n;
  }
  wbase += (int64_t)wfill;
  wfill = 0;
}

// Room for a record of n bytes after its length, and for the end mark after it; null when the
// spool is full.
static uint8_t *spoolroom(size_t n)
{
  if (wfill + FRAMEHEAD + n + FRAMEHEAD > SPOOLBUF) flushspool();
  if (spoolbad || wbase + (int64_t)(wfill + FRAMEHEAD + n) > SPOOLMAX) return nullptr;
  return wbuf + wfill + FRAMEHEAD;
}

// The record written up to end takes its length.
static void spooled(const uint8_t *end)
{
  auto len = (uint32_t)(end - (wbuf + wfill + FRAMEHEAD));
  memcpy(wbuf + wfill, &len, FRAMEHEAD);
  wfill += FRAMEHEAD + len;
}

// The next record of the file being read, n bytes from where it answers: null at the file's end.
static const uint8_t *nextrecord(size_t *n)
{
  auto need = [](size_t k) {
    if (rat + k <= rfill) return;
    memmove(rbuf, rbuf + rat, rfill - rat);
    rbase += (int64_t)rat;
    rfill -= rat;
    rat = 0;
    while (rfill < k) {
      int64_t at = rbase + (int64_t)rfill;
      size_t want = SPOOLBUF - rfill;
      if ((int64_t)want > rend - at) want = (size_t)(rend - at);
      ssize_t got = pread(spoolfd, rbuf + rfill, want, (off_t)at);
      if (got <= 0) interr("replay");
      rfill += (size_t)got;
    }
  };
  need(FRAMEHEAD);
  uint32_t len;
  memcpy(&len, rbuf + rat, FRAMEHEAD);
  if (len == 0) return nullptr;
  need(FRAMEHEAD + len);
  *n = len;
  const uint8_t *p = rbuf + rat + FRAMEHEAD;
  rat += FRAMEHEAD + len;
  return p;
}

// ---- the encoding -------------------------------------------------------------------------

static inline uint8_t *putnum(uint8_t *w, uint32_t v)
{
  for (; v >= 0x80; v >>= 7) *w++ = (uint8_t)(v | 0x80);
  *w++ = (uint8_t)v;
  return w;
}

static inline uint32_t getnum(const uint8_t *&p)
{
  uint32_t v = *p++;
  if (v < 0x80) return v;
  v &= 0x7f;
  for (int shift = 7;; shift += 7) {
    uint8_t b = *p++;
    v |= (uint32_t)(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
}

static uint32_t zig(int v) { return ((uint32_t)v << 1) ^ (uint32_t)(v >> 31); }
static int unzig(uint32_t v) { return (int)(v >> 1) ^ -(int)(v & 1); }

// The reader notes the file's last line when it meets the file's end: a later pass finds the
// note of the pass before until then.
static void setlastline()
{
  if (curfile >= 1 && curfile <= nfilnam && filnamtab) filnamtab[curfile - 1].lastline = (uint32_t)srclineno;
}

// The numbers of a statement that every statement has, stored as they are.
struct stmthead {
  uint16_t len, body;       // stmtlen, stmtbody; len 0 stands for an include's frame
  uint16_t eq, arrow;       // eqcount, arrowcount
  uint16_t colon, nlines;   // firstcolon, stmtnlines
  uint8_t ret;              // the prechret, less PRE_PBAD
  uint8_t bits;             // lvl0comma, allocopen, freeform, the file's end met, curform, hpfstmt,
                            // the statistics follow
  uint8_t maxcol, dcolon;   // maxcol, dcoloncount
  uint8_t depth;            // incdepth: the includes it ends are left before it
};

// What the statement just read leaves for the rest of the program, written at w: its numbers
// and the lines it came from, then its image up to its end marks (finishimage writes them) with
// the flag and place of each position in two bytes: the replay is a few copies.
// The bytes encode may write at most.
static size_t encodedmax()
{
  size_t need = sizeof(stmthead) + 12 * NUMBYTES + (size_t)stmtlen * 6 + 1;
  for (int i = 0; i < stmtnlines; i++) need += 4 * NUMBYTES + (size_t)(stmtlines[i].end - stmtlines[i].beg) + 1;
  return need;
}

static uint8_t *encode(uint8_t *w, int ret, int lines)
{
  // Only the end of the source itself is noted (the reader notes no include file's).
  bool ended = srceof && incdepth == 0 && !eofseen;
  eofseen = srceof && incdepth == 0;
  stmthead h;
  memset(&h, 0, sizeof h); // its padding too: a check compares the bytes
  h.len = (uint16_t)stmtlen;
  h.body = (uint16_t)stmtbody;
  h.eq = (uint16_t)eqcount;
  h.arrow = (uint16_t)arrowcount;
  h.colon = (uint16_t)firstcolon;
  h.nlines = (uint16_t)stmtnlines;
  h.ret = (uint8_t)(ret - PRE_PBAD);
  h.bits = (uint8_t)(lvl0comma | allocopen << 1 | (freeform != 0) << 2 | ended << 3 | curform << 4 |
                     (hpfstmt != 0) << 6 | staton << 7);
  h.maxcol = (uint8_t)maxcol;
  h.dcolon = (uint8_t)dcoloncount;
  h.depth = (uint8_t)incdepth;
  memcpy(w, &h, sizeof h);
  w += sizeof h;
  w = putnum(w, zig(stmtcurline));
  w = putnum(w, zig(stmtline - stmtcurline));
  w = putnum(w, zig(srclineno - stmtcurline));
  w = putnum(w, zig(unitlinecnt - lines));
  if (staton)
    for (uint32_t v : stmtstats) w = putnum(w, v);
  for (int i = 0; i < stmtnlines; i++) {
    const srcline &l = stmtlines[i];
    size_t len = (size_t)(l.end - l.beg);
    w = putnum(w, zig((int)stmtlnum[i] - stmtcurline));
    w = putnum(w, (uint32_t)(l.text - l.beg));
    w = putnum(w, zig(l.coloff));
    w = putnum(w, (uint32_t)len);
    memcpy(w, l.beg, len + 1); // and its NUL: the lines are read as C strings
    w += len + 1;
  }
  size_t n = (size_t)stmtlen - 1;
  memcpy(w, stmtbuf + 1, n);
  w += n;
  memcpy(w, stmtflg + 1, n + 1); // and the flag gathered after the text
  w += n + 1;
  memcpy(w, stmtplace + 1, n * 4);
  return w + n * 4;
}

// What reading the statement added to the statistics, at p: only the reporting pass counts.
static void addstats(const uint8_t *&p)
{
  uint32_t v[8];
  for (uint32_t &x : v) x = getnum(p);
  if (!reportpass) return;
  readerstats &r = rdstats;
  r.mainlines += v[0], r.maincode += v[1], r.maincomment += v[2];
  r.inclines += v[3], r.inccode += v[4], r.inccomment += v[5];
  if ((int)v[6] > r.maxlines) r.maxlines = (int)v[6];
  if ((int)v[7] > r.maxbytes) r.maxbytes = (int)v[7];
}

// The statement at p back into the reader's state; answers its prechret.
static int decode(const uint8_t *&p)
{
  stmthead h;
  memcpy(&h, p, sizeof h);
  p += sizeof h;
  // The pass that kept the records entered an include here that this pass did not.
  if (h.len == 0 || h.depth > incdepth) interr("replay");
  incdepth = h.depth;
  stmtlen = h.len;
  stmtbody = h.body;
  eqcount = h.eq;
  arrowcount = h.arrow;
  firstcolon = h.colon;
  stmtnlines = h.nlines;
  dcoloncount = h.dcolon;
  maxcol = h.maxcol;
  lvl0comma = h.bits & 1;
  allocopen = (h.bits & 2) != 0;
  freeform = (h.bits >> 2) & 1;
  curform = (h.bits >> 4) & 3;
  stmtcurline = unzig(getnum(p));
  stmtline = stmtcurline + unzig(getnum(p));
  srclineno = stmtcurline + unzig(getnum(p));
  unitlinecnt += unzig(getnum(p));
  if (h.bits & 0x80) addstats(p);
  if (h.bits & 8) setlastline();
  for (int i = 0; i < stmtnlines; i++) {
    srcline &l = stmtlines[i];
    stmtlnum[i] = (uint32_t)(stmtcurline + unzig(getnum(p)));
    uint32_t text = getnum(p);
    l.coloff = unzig(getnum(p));
    uint32_t len = getnum(p);
    l.beg = (const char *)p;
    l.text = l.beg + text;
    l.end = l.beg + len;
    p += len + 1;
  }
  size_t n = (size_t)stmtlen - 1;
  memcpy(stmtbuf + 1, p, n);
  p += n;
  memcpy(stmtflg + 1, p, n + 1);
  p += n + 1;
  memcpy(stmtplace + 1, p, n * 4);
  p += n * 4;
  hpfstmt = (h.bits >> 6) & 1;
  rawline = rawend = "";
  return h.ret + PRE_PBAD;
}

// ---- per file -----------------------------------------------------------------------------

// Whether a later pass reads the sources again: the collection pass always follows the
// dependency scan, and the reporting pass follows a collection pass that did not report,
// unless it builds a library.
static bool readagain() { return passno == 0 || (passno == 1 && !reportpass && !libmode); }

// The records being written are given up: the spool is taken back to where they began.
static void refuse()
{
  curkept->state = KS_REFUSED;
  if (curkept->incfrom < keptincs.size()) {
    incnames.resize(keptincs[curkept->incfrom].name);
    keptincs.resize(curkept->incfrom);
  }
  curkept->incto = curkept->incfrom;
  if (curkept->start >= wbase) {
    wfill = (size_t)(curkept->start - wbase);
  } else {
    wbase = curkept->start;
    wfill = 0;
  }
  replaymode = RM_OFF;
}

static void startread(keptfile &k, int mode)
{
  if (wfill > 0) flushspool();
  curkept = &k;
  rbase = k.start;
  rend = k.end;
  rfill = rat = 0;
  replaymode = mode;
}

// Whether every include file the records came through has the date its first read found: one
// that changed or went is read again, with the file that includes it.
static bool incsunchanged(const keptfile &k)
{
  for (uint32_t i = k.incfrom; i < k.incto; i++) {
    struct stat st;
    if (stat(incnames.data() + keptincs[i].name, &st) != 0 || (uint32_t)st.st_mtime != keptincs[i].mtime)
      return false;
  }
  return true;
}

bool replayfrom(int file)
{
  replaymode = RM_OFF;
  curkept = nullptr;
  if (file < 1 || (size_t)file > kept.size() || kept[file - 1].state != KS_KEPT || hook() != 2 || spoolbad ||
      !incsunchanged(kept[file - 1]))
    return false;
  startread(kept[file - 1], RM_REPLAY);
  return true;
}

uint32_t replaymtime(int file) { return kept[file - 1].mtime; }

void replaystart(int file, int stream, bool cpp)
{
  if ((size_t)nfilnam > kept.size()) kept.resize((size_t)nfilnam);
  if (file < 1 || file > nfilnam) return;
  keptfile &k = kept[file - 1];
  eofseen = false;
  if (k.state == KS_KEPT && hook() == 1 && !spoolbad) {
    startread(k, RM_CHECK);
    return;
  }
  // The listing is made while the collection pass reads lines: with a listing only that pass
  // keeps records.
  if (k.state != KS_NONE || !readagain() || hook() == 0 || spoolbad || (liston && passno != 1)) return;
  // A source read directly through a descriptor the run holds is read again: its bytes are still
  // in the system's cache, and writing and reading back its records (which take half as many
  // bytes again as the source) cost more than assembling its statements again. The check mode
  // keeps them all, so that every record is still compared with what reading again gives.
  if (hook() == 2 && !cpp && cursrc && cursrc->heldfd >= 0) return;
  if (!spoolopen()) return;
  curkept = &k;
  k.start = wbase + (int64_t)wfill;
  k.mtime = cpp ? 0 : txtmtime(stream); // the preprocessor's output has a date of its own
  k.incfrom = k.incto = (uint32_t)keptincs.size();
  startquirks = readquirks;
  replaymode = RM_RECORD;
}

void replaymark()
{
  marknotes = msgcalls;
  marklines = unitlinecnt;
  if (staton) {
    // The statement's own peaks are taken from zero.
    markstats = rdstats;
    rdstats.maxlines = rdstats.maxbytes = 0;
  }
}

// What reading the statement added to the statistics is kept for the record; a pass that does
// not report takes it back. False when a figure does not fit a record's number.
static bool takestats()
{
  const readerstats &r = rdstats, &m = markstats;
  long d[6] = {r.mainlines - m.mainlines, r.maincode - m.maincode, r.maincomment - m.maincomment,
               r.inclines - m.inclines,   r.inccode - m.inccode,   r.inccomment - m.inccomment};
  bool fits = true;
  for (int i = 0; i < 6; i++) {
    fits &= d[i] >= 0 && d[i] <= (long)UINT32_MAX;
    stmtstats[i] = (uint32_t)d[i];
  }
  stmtstats[6] = (uint32_t)r.maxlines;
  stmtstats[7] = (uint32_t)r.maxbytes;
  int peaklines = r.maxlines > m.maxlines ? r.maxlines : m.maxlines;
  int peakbytes = r.maxbytes > m.maxbytes ? r.maxbytes : m.maxbytes;
  if (!reportpass) {
    rdstats = markstats;
  } else {
    rdstats.maxlines = peaklines;
    rdstats.maxbytes = peakbytes;
  }
  return fits;
}

void replaykeep(int ret)
{
  int lines = marklines;
  bool statsfit = !staton || takestats();
  if (replaymode == RM_CHECK) {
    scratch.size = 0;
    uint8_t *w = scratchroom(encodedmax());
    uint8_t *end = encode(w, ret, lines);
    scratch.size = end ? (size_t)(end - scratch.data) : 0;
    size_t n = 0;
    const uint8_t *p = nextrecord(&n);
    if (!p || !end || n != scratch.size || memcmp(p, scratch.data, n) != 0) interr("replay");
    return;
  }
  bool plain = ret == PRE_EOF || ret == PRE_LABEL || ret == PRE_NOLABEL;
  // The numbers stored as they are fit their fields.
  bool fits = eqcount >= 0 && arrowcount >= 0 && firstcolon >= 0 && (unsigned)dcoloncount <= 255 &&
              (unsigned)maxcol <= 255;
  if (msgcalls != marknotes || readquirks != startquirks || !plain || !fits || !statsfit) {
    refuse();
    return;
  }
  uint8_t *w = spoolroom(encodedmax());
  if (!w) spoolbad = true;
  uint8_t *end = w ? encode(w, ret, lines) : nullptr;
  if (!end) {
    refuse();
    return;
  }
  spooled(end);
}

// ---- include frames -----------------------------------------------------------------------

// What a replayed INCLUDE needs of the frame it enters: its date, the line of the INCLUDE, the
// file's name after its directory and that directory (written one more than its length, 0
// when the frame has none).
static uint8_t *encodeframe(uint8_t *w, const incframe *f)
{
  memset(w, 0, 2);
  w = putnum(w + 2, f->filetime);
  w = putnum(w, f->incline);
  size_t n = strnlen(f->path, INCNAMEMAX);
  w = putnum(w, (uint32_t)n);
  memcpy(w, f->path, n);
  w += n;
  n = f->dir ? strnlen(f->dir, INCDIRMAX - 1) : 0;
  w = putnum(w, f->dir ? (uint32_t)n + 1 : 0);
  memcpy(w, f->dir ? f->dir : "", n);
  return w + n;
}

constexpr size_t FRAMEMAX = 2 + 4 * NUMBYTES + INCNAMEMAX + INCDIRMAX;

// The include file joins the kept file's list once, with the date its open gave.
static bool keepincname(const char *path, uint32_t mtime)
{
  keptfile &k = *curkept;
  for (uint32_t i = k.incfrom; i < k.incto; i++)
    if (strcmp(incnames.data() + keptincs[i].name, path) == 0) return keptincs[i].mtime == mtime;
  size_t n = strlen(path) + 1;
  if (incnames.size() + n > INCNAMESMAX) return false;
  keptincs.push_back({(uint32_t)incnames.size(), mtime});
  incnames.insert(incnames.end(), path, path + n);
  k.incto++;
  return true;
}

void replayframe(const incframe *f, const char *path)
{
  if (replaymode == RM_CHECK) {
    scratch.size = 0;
    uint8_t *w = scratchroom(FRAMEMAX);
    auto len = (size_t)(encodeframe(w, f) - w);
    size_t n = 0;
    const uint8_t *p = nextrecord(&n);
    if (!p || n != len || memcmp(p, w, n) != 0) interr("replay");
    return;
  }
  if (replaymode != RM_RECORD) return;
  uint8_t *w = spoolroom(FRAMEMAX);
  if (!w || !keepincname(path, f->filetime)) {
    if (!w) spoolbad = true;
    refuse();
    return;
  }
  spooled(encodeframe(w, f));
}

void replayinclude(incframe *f, char *name, char *dir)
{
  size_t n = 0;
  const uint8_t *p = nextrecord(&n);
  if (!p || n < 2 || p[0] != 0 || p[1] != 0) interr("replay"); // not the frame the INCLUDE entered
  p += 2;
  f->filetime = getnum(p);
  f->incline = getnum(p);
  uint32_t len = getnum(p);
  memcpy(name, p, len);
  name[len] = 0;
  f->path = name;
  p += len;
  len = getnum(p);
  if (len > 0) {
    memcpy(dir, p, len - 1);
    dir[len - 1] = 0;
    f->dir = dir;
  }
}

int replayload()
{
  size_t n;
  const uint8_t *p = nextrecord(&n);
  if (!p) {
    // Past what the first read met: the end of input, as the reader answers it again.
    stmtlen = stmtbody = 1;
    stmtnlines = 0;
    incdepth = 0;
    return PRE_EOF;
  }
  return decode(p);
}

void replayend()
{
  if (!curkept) return;
  keptfile &k = *curkept;
  if (replaymode == RM_RECORD && readquirks != startquirks) {
    refuse();
  } else if (replaymode == RM_RECORD) {
    if (wfill + FRAMEHEAD > SPOOLBUF) flushspool();
    memset(wbuf + wfill, 0, FRAMEHEAD);
    wfill += FRAMEHEAD;
    k.end = wbase + (int64_t)wfill;
    k.state = KS_KEPT;
  } else if (replaymode == RM_CHECK) {
    size_t n;
    if (nextrecord(&n)) interr("replay");
  }
  // The last pass to read the file has done with its records.
  if (k.state == KS_KEPT && replaymode != RM_RECORD && !readagain()) k.state = KS_REFUSED;
  replaymode = RM_OFF;
  curkept = nullptr;
}
