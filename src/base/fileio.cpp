// The numbered stream slots: text files read line by line, binary files read and written in exact
// byte counts, fixed-record files addressed by record number, and anonymous temporaries that have
// no directory entry. A text file opened for reading is read straight from its descriptor in large
// blocks at its own offset (so that a descriptor held open for several passes can serve each),
// its lines found with memchr. A fixed-record temporary keeps its first records in memory,
// so that a record costs no system call. Failures become system messages naming the file; a file
// the run writes is never lost silently: a failed write, flush or close of it ends the run.
#include "base.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr int IOBUFSIZE = 8192;  // stream buffer of every file slot
constexpr int WRITETRIES = 12;   // attempts to complete one write
constexpr int DROPPIECE = 300;   // the rest of an overlong text line is skipped in pieces
constexpr int NAMEMAX = 1024;    // file names kept for messages and lastfn
constexpr int TEXTBLOCK = 65536; // read-ahead of a text file read: most sources in one read
// A larger source has a block of its size, up to this, so that its lines stay where they were
// read for the rest of the file (the reader then copies none of them).
constexpr int64_t TEXTWHOLE = 1 << 20;
constexpr int64_t FIXEDMEMMAX = 4 << 20; // bytes of a fixed-record temporary held in memory
constexpr size_t WHOLEREAD = 65536;      // a file read whole asks for at least this: most sources at once

enum slotstate : uint8_t { FS_FREE = 0, FS_TEXT = 1, FS_BIN = 2, FS_FIXED = 4 };

static uint8_t slotstate[MAXFPNO + 1];
static FILE *slotfp[MAXFPNO + 1];
static char *slotname[MAXFPNO + 1];  // in "qnio"
static char *slotbuf[MAXFPNO + 1];   // in "qnio"; none for standard output
static bool slottemp[MAXFPNO + 1];   // anonymous: vanishes when closed
static bool slotout[MAXFPNO + 1];    // written output whose loss must stop the run
static int32_t slotreclen[MAXFPNO + 1];
// The memory part of a fixed-record temporary: bytes [0, slotmemcap) of the file, zero where
// never written; slotend is the file's length, memory part included.
static unsigned char *slotmem[MAXFPNO + 1];
static int64_t slotmemcap[MAXFPNO + 1];
static int64_t slotend[MAXFPNO + 1];

// A text file opened for reading has no stdio stream (one is made only if asked for): its lines
// come from the read-ahead block, which stays with the slot for its next use.
struct textin {
  bool on;        // the slot is such a file
  bool held;      // the descriptor belongs to someone else: closing the slot leaves it open
  bool done;      // the end of the file was reached by the last read
  int fd;
  int64_t off;    // the file offset of the next read
  int32_t pos;    // first byte of the block not yet taken
  int32_t end;    // end of the bytes in the block
  uint32_t mtime; // modification time from the open
  int32_t room;   // bytes of the block less its NUL: TEXTBLOCK, grown for a larger file
  char *block;    // room bytes and one for a NUL, malloc'd once per slot
};
static textin slotin[MAXFPNO + 1];
static int stdoutslot;
int64_t tempdiskmax;
static qlist *qnio;
static char lastfailed[NAMEMAX];

static void needpool()
{
  if (!qnio) qnio = qcreate(1, "qnio");
}

static void badslot(int slot, const char *routine)
{
  if (slot < 1 || slot > MAXFPNO) interr(routine);
}

int allocfpno()
{
  for (int i = 1; i <= MAXFPNO; i++)
    if (slotstate[i] == FS_FREE) {
      slottemp[i] = false;
      return i;
    }
  sysmsg("F-TOOMNYFIL", "maximum file count exceeded");
  return 0;
}

static void fillslot(int slot, FILE *fp, const char *name, int state, bool withbuf)
{
  slotfp[slot] = fp;
  slotname[slot] = qstrdup(qnio, name);
  slotbuf[slot] = nullptr;
  if (withbuf) {
    slotbuf[slot] = (char *)qmalloc(qnio, IOBUFSIZE);
    setvbuf(fp, slotbuf[slot], _IOFBF, IOBUFSIZE);
  }
  slotstate[slot] = (uint8_t)state;
  slotreclen[slot] = 0;
}

static void freeslot(int slot)
{
  if (slotname[slot]) qfree(slotname[slot]);
  if (slotbuf[slot]) qfree(slotbuf[slot]);
  slotname[slot] = slotbuf[slot] = nullptr;
  free(slotmem[slot]);
  slotmem[slot] = nullptr;
  slotmemcap[slot] = slotend[slot] = 0;
  slotfp[slot] = nullptr;
  slotstate[slot] = FS_FREE;
  slottemp[slot] = slotout[slot] = false;
  slotin[slot].on = false;
  if (slot == stdoutslot) stdoutslot = 0;
}

// A fatal failure of a slot: the slot is dropped first so that the exit's own flush does not
// raise the same failure again.
[[noreturn]] static void slotfatal(int slot, const char *code, const char *fmt)
{
  char name[NAMEMAX];
  strcpyn(name, slotname[slot] ? slotname[slot] : "", NAMEMAX);
  int e = errno;
  slotout[slot] = false;
  errno = e;
  sysmsg(code, fmt, name);
  exitrun(4); // not reached: the code is fatal
}

int openstdout()
{
  if (stdoutslot) return stdoutslot;
  needpool();
  int slot = allocfpno();
  fillslot(slot, stdout, "stdout", FS_TEXT, false);
  slotout[slot] = true;
  stdoutslot = slot;
  return slot;
}

// An anonymous file: created with a unique name, opened on the descriptor it was created with,
// and unlinked at once.
static FILE *anonfile(char *path, size_t size, const char *ext, bool text)
{
  snprintf(path, size, "%s%s", TEMPTEMPLATE, ext ? ext : "");
  int fd = mkstemps(path, ext ? (int)strlen(ext) : 0);
  if (fd < 0) sysmsg("@F-STMCRT", "\ncan't create %s", path);
  FILE *fp = fdopen(fd, text ? "w+" : "w+b");
  if (!fp) {
    int e = errno;
    close(fd);
    unlink(path);
    errno = e;
    sysmsg("@F-STMCRT", "\ncan't create %s", path);
  }
  unlink(path);
  return fp;
}

// A file read as text must end: a device, FIFO or socket may never do so, and a FIFO without a
// writer would not even open. The kind is checked on the descriptor opened (without waiting for
// a writer), so that a name swapped after a check cannot slip through. A regular file reads the
// same with or without O_NONBLOCK, so the flag is left as it is. A source may stay open for
// the whole parse phase: the preprocessor and the other commands the run starts do not inherit it.
int openregularfd(const char *path, struct stat *st)
{
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int why = 0;
  if (fstat(fd, st) != 0) why = errno;
  else if (S_ISDIR(st->st_mode)) why = EISDIR;
  else if (!S_ISREG(st->st_mode)) why = ERRNO_NOTREG;
  if (why) {
    close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

bool canopenregular(const char *path)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

bool readwhole(int fd, size_t size, size_t limit, std::vector<char> &bytes, size_t *n)
{
  *n = 0;
  if (size > limit) return false;
  // Room for a byte past the size its fstat gave: once that much is in, a short read is the
  // end, so a file takes one read; a file that grew meanwhile is read on.
  if (bytes.size() < size + 1) bytes.resize(size + 1 > WHOLEREAD ? size + 1 : WHOLEREAD);
  for (;;) {
    ssize_t got = read(fd, bytes.data() + *n, bytes.size() - *n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    *n += (size_t)got;
    if (got == 0 || (*n >= size && *n < bytes.size())) return true;
    if (*n > limit) return false;
    if (*n == bytes.size()) bytes.resize(bytes.size() * 2);
  }
}

FILE *openregular(const char *path)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  if (fd < 0) return nullptr;
  FILE *fp = fdopen(fd, "r");
  if (!fp) {
    int why = errno;
    close(fd);
    errno = why;
  }
  return fp;
}

// The room a read-ahead block needs for a file of size bytes (-1 not known): one byte past
// the file, so that the read that takes it all is seen to end it. A block keeps the room it
// grew to for the next file of its slot.
static int32_t blockcap(int64_t size)
{
  return size >= TEXTBLOCK && size < TEXTWHOLE ? (int32_t)size + 1 : size >= TEXTWHOLE ? (int32_t)TEXTWHOLE : TEXTBLOCK;
}

// A text file for reading: the slot keeps the descriptor and its read-ahead block.
static void starttextin(int slot, int fd, bool held, uint32_t mtime, int64_t size)
{
  textin &t = slotin[slot];
  int32_t cap = blockcap(size);
  if (!t.block || t.room < cap) {
    free(t.block);
    t.block = (char *)malloc((size_t)cap + 1);
    t.room = cap;
  }
  if (!t.block) interr("opentextin");
  t.on = true;
  t.held = held;
  t.fd = fd;
  t.off = 0;
  t.done = false;
  t.pos = t.end = 0;
  t.mtime = mtime;
}

static bool opentextin(int slot, const char *path)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  if (fd < 0) return false;
  starttextin(slot, fd, false, (uint32_t)st.st_mtime, S_ISREG(st.st_mode) ? (int64_t)st.st_size : -1);
  return true;
}

int iopen(const char *name, int flags, const char *ext, long hint)
{
  (void)hint;
  needpool();
  int slot = allocfpno();
  bool text = flags & IO_TEXT;
  bool useext = (flags & IO_DEFEXT) && ext && *ext;
  char path[NAMEMAX];
  FILE *fp;
  if (!name) {
    fp = anonfile(path, sizeof path, useext ? ext : nullptr, text);
  } else {
    strcpyn(path, useext ? defext(name, ext) : name, NAMEMAX);
    if (text && !(flags & IO_UPDATE)) {
      if (!opentextin(slot, path)) {
        strcpyn(lastfailed, path, NAMEMAX);
        return 0;
      }
      fillslot(slot, nullptr, path, FS_TEXT, false);
      return slot;
    }
    fp = flags & IO_UPDATE ? fopen(path, text ? "w+" : "w+b") : fopen(path, "rb");
    if (!fp) {
      strcpyn(lastfailed, path, NAMEMAX);
      return 0;
    }
  }
  fillslot(slot, fp, path, text ? FS_TEXT : FS_BIN, true);
  slottemp[slot] = !name;
  slotout[slot] = name && (flags & IO_UPDATE);
  return slot;
}

int txtopen(const char *name, int flags, const char *ext) { return iopen(name, flags | IO_TEXT, ext, 0); }

int txtopenheld(int fd, const char *name, uint32_t mtime, int64_t size)
{
  needpool();
  int slot = allocfpno();
  struct stat st;
  if (size < 0) size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (int64_t)st.st_size : -1;
  starttextin(slot, fd, true, mtime, size);
  fillslot(slot, nullptr, name, FS_TEXT, false);
  return slot;
}

void txtrew(int slot)
{
  badslot(slot, "txtrew");
  if (slotstate[slot] != FS_TEXT) interr("txtrew");
  if (textin &t = slotin[slot]; t.on && !slotfp[slot]) {
    t.off = 0;
    t.pos = t.end = 0;
    t.done = false;
    return;
  }
  if (fseeko(slotfp[slot], 0, SEEK_SET) != 0) slotfatal(slot, "@F-STMSK", "\ncan't seek in %s");
  clearerr(slotfp[slot]);
}

int fgetline(char *buf, int n, FILE *fp)
{
  if (n <= 0) return 0;
  int len = 0;
  while (len < n - 1) {
    int c = getc_unlocked(fp);
    if (c == EOF) break;
    buf[len++] = (char)c;
    if (c == '\n') break;
  }
  buf[len] = 0;
  if (len == 0 && ferror(fp)) return -1;
  return len;
}

// Reads on into the block from byte at; answers the bytes read, 0 at the end, -1 on a failure.
// A regular file gives less than asked only at its end, which spares the read that answers 0.
static int textread(textin &t, int at)
{
  t.end = at;
  if (t.done) return 0;
  ssize_t got;
  do got = pread(t.fd, t.block + at, (size_t)(t.room - at), (off_t)t.off);
  while (got < 0 && errno == EINTR);
  if (got < 0) return -1;
  t.off += got;
  t.done = got < t.room - at;
  t.end = at + (int32_t)got;
  return (int)got;
}

// Drops the rest of a line that does not fit the block, reading past the kept bytes [0, keep].
static int textskip(textin &t, int keep)
{
  for (;;) {
    int got = textread(t, keep + 1);
    if (got <= 0) {
      t.pos = t.end;
      return got;
    }
    if (const char *nl = (const char *)memchr(t.block + keep + 1, '\n', (size_t)got)) {
      t.pos = (int32_t)(nl - t.block) + 1;
      return 1;
    }
  }
}

// Takes the line of len characters at p and the ending of endlen bytes after it from the block:
// at most maxlen characters are kept, a NUL written after them.
static int takeview(textin &t, char *p, int len, int endlen, int maxlen, char **line)
{
  t.pos += len + endlen;
  if (len > maxlen) len = maxlen;
  p[len] = 0;
  *line = p;
  return len;
}

// The next line in place in the block: at most maxlen characters kept (maxlen below TEXTBLOCK),
// a NUL written after them, the rest of the line skipped. Answers the characters kept, -1 at
// the end of the file, -2 on a failure.
static int textview(textin &t, int maxlen, char **line)
{
  for (;;) {
    if (t.pos == t.end) {
      t.pos = 0;
      int got = textread(t, 0);
      if (got <= 0) return got - 1;
    }
    char *p = t.block + t.pos;
    int avail = t.end - t.pos;
    char *nl = (char *)memchr(p, '\n', (size_t)avail);
    if (nl || t.done) return takeview(t, p, nl ? (int)(nl - p) : avail, nl ? 1 : 0, maxlen, line);
    if (t.pos == 0) { // the block holds the line's start and no end: keep its head only
      t.block[maxlen] = 0;
      *line = t.block;
      return textskip(t, maxlen) < 0 ? -2 : maxlen;
    }
    // The line runs past the block: its start moves to the front and the block reads on.
    memmove(t.block, p, (size_t)avail);
    t.pos = 0;
    if (textread(t, avail) < 0) return -2;
  }
}

static int readtextline(int slot, char *buf, int n)
{
  if (slotin[slot].on && !slotfp[slot]) {
    char *line;
    int len = textview(slotin[slot], n - 1 < TEXTBLOCK ? n - 1 : TEXTBLOCK - 1, &line);
    if (len >= 0) {
      memcpy(buf, line, (size_t)len + 1);
      return len + 1;
    }
    if (len == -2) sysmsg("@W-TXTRD", "\nIRT:can't read %s", slotname[slot]);
    return 0;
  }
  FILE *fp = slotfp[slot];
  int got = fgetline(buf, n, fp);
  if (got > 0 && buf[got - 1] == '\n') {
    buf[got - 1] = 0;
    return got;
  }
  if (got == n - 1 && got >= 0) {
    // The buffer is full: the newline may be next, or the rest of an overlong line.
    int c = getc_unlocked(fp);
    if (c != '\n' && c != EOF) {
      ungetc(c, fp);
      char drop[DROPPIECE + 1];
      int r;
      while ((r = fgetline(drop, (int)sizeof drop, fp)) > 0 && drop[r - 1] != '\n') {}
      if (r < 0) got = -1;
    }
  }
  if (got < 0 || ferror(fp)) {
    sysmsg("@W-TXTRD", "\nIRT:can't read %s", slotname[slot]);
    return 0;
  }
  return got == 0 && feof(fp) ? 0 : got + 1;
}

// txtview past its common case: a line whose newline blocknewline does not find (the block ends
// first, or the file is read on), a slot read through stdio, a bad call.
[[gnu::noinline]] static int txtviewrest(int slot, int maxlen, char **line)
{
  badslot(slot, "txtview");
  if (slotstate[slot] != FS_TEXT || maxlen < 0 || maxlen >= TEXTBLOCK) interr("txtview");
  textin &t = slotin[slot];
  if (t.on && !slotfp[slot]) {
    int got = textview(t, maxlen, line);
    if (got >= -1) return got;
    sysmsg("@W-TXTRD", "\nIRT:can't read %s", slotname[slot]);
    return -1;
  }
  // A slot read through stdio: the line is read into the block.
  if (!t.block) {
    t.block = (char *)malloc(TEXTBLOCK + 1);
    t.room = TEXTBLOCK;
  }
  if (!t.block) interr("txtview");
  *line = t.block;
  return readtextline(slot, t.block, maxlen + 1) - 1;
}

// A slot whose lines come from its read-ahead block, asked for a line no longer than the block.
static bool blockslot(int slot, int maxlen)
{
  return slot >= 1 && slot <= MAXFPNO && slotstate[slot] == FS_TEXT && maxlen >= 0 && maxlen < TEXTBLOCK &&
         slotin[slot].on && !slotfp[slot];
}

// Most lines end within the block: their newline is found in a leaf with no call. What it does
// not settle goes to txtviewrest.
int txtview(int slot, int maxlen, char **line)
{
  if (blockslot(slot, maxlen)) {
    textin &t = slotin[slot];
    char *p = t.block + t.pos;
    if (char *nl = blocknewline(p, t.block + t.end)) return takeview(t, p, (int)(nl - p), 1, maxlen, line);
  }
  return txtviewrest(slot, maxlen, line);
}

int txtpass(int slot, int maxlen, const uint8_t *firsts, const uint8_t *seconds, long *chars, char **line, int *len)
{
  if (!blockslot(slot, maxlen)) return 0;
  textin &t = slotin[slot];
  char *end = t.block + t.end;
  int n = 0;
  long sum = 0;
  for (char *p = t.block + t.pos; p < end && firsts[(uint8_t)*p]; p = t.block + t.pos) {
    char *nl = blocknewline(p, end);
    if (!nl) break;
    // The line as txtview gives it, less a CR before its newline; its second byte, a NUL when
    // it has none.
    int kept = (int)(nl - p) < maxlen ? (int)(nl - p) : maxlen;
    int l = kept > 0 && p[kept - 1] == '\r' ? kept - 1 : kept;
    if (seconds[l >= 2 ? (uint8_t)p[1] : 0]) break;
    takeview(t, p, (int)(nl - p), 1, maxlen, line);
    p[l] = 0;
    *len = l;
    sum += l;
    n++;
  }
  *chars += sum;
  return n;
}

// The last read of the file filled the block: nothing is read into it again until the slot is
// rewound, closed or reopened, so the lines viewed from now on stay where they are till then.
bool txtsettled(int slot) { return blockslot(slot, 0) && slotin[slot].done; }

bool txtateof(int slot)
{
  badslot(slot, "txtateof");
  if (slotstate[slot] != FS_TEXT) interr("txtateof");
  textin &t = slotin[slot];
  if (t.on && !slotfp[slot]) {
    if (t.pos < t.end || t.done) return t.pos == t.end;
    // The block ended where the file may go on: one byte is looked at, leaving block and offset
    // as they are (the line last viewed is still in use).
    char c;
    return pread(t.fd, &c, 1, (off_t)t.off) <= 0;
  }
  FILE *fp = slotfp[slot];
  int c = getc_unlocked(fp);
  if (c == EOF) return true;
  ungetc(c, fp);
  return false;
}

uint32_t txtmtime(int slot)
{
  badslot(slot, "txtmtime");
  if (slotin[slot].on) return slotin[slot].mtime;
  struct stat st;
  FILE *fp = slotfp[slot];
  return fp && fstat(fileno(fp), &st) == 0 ? (uint32_t)st.st_mtime : 0;
}

// The descriptor a slot reads, -1 for none.
static int slotdesc(int slot)
{
  if (slot < 1 || slot > MAXFPNO) return -1;
  if (slotin[slot].on && !slotfp[slot]) return slotin[slot].fd;
  return slotfp[slot] ? fileno(slotfp[slot]) : -1;
}

bool txtsamefile(int a, int b)
{
  struct stat sa, sb;
  int fa = slotdesc(a), fb = slotdesc(b);
  if (fa < 0 || fb < 0 || fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int iread(int slot, void *buf, int n)
{
  badslot(slot, "iread");
  if (slotstate[slot] == FS_TEXT) {
    if (n < 1) interr("iread");
    return readtextline(slot, (char *)buf, n);
  }
  if (slotstate[slot] != FS_BIN) interr("iread");
  if (n <= 0) return 0;
  FILE *fp = slotfp[slot];
  if (fread(buf, 1, (size_t)n, fp) != (size_t)n) {
    if (!ferror(fp)) errno = ERRNO_EOF;
    slotfatal(slot, "@F-STMRD", "\nIRS:can't read %s");
  }
  return n;
}

// The largest size an anonymous temporary reached, for the statistics.
static void tempsize(int64_t end)
{
  if (end > tempdiskmax) tempdiskmax = end;
}

int iwrite(int slot, const void *data, int n)
{
  if (slot == 0) return n; // no stream yet (the report before start-up opens it): dropped
  badslot(slot, "iwrite");
  if (slotstate[slot] != FS_TEXT && slotstate[slot] != FS_BIN) interr("iwrite");
  const char *p = (const char *)data;
  int done = 0;
  if (!myfpno(slot)) interr("iwrite");
  for (int attempt = 0; attempt < WRITETRIES && done < n; attempt++) {
    done += (int)fwrite(p + done, 1, (size_t)(n - done), slotfp[slot]);
    if (done < n) clearerr(slotfp[slot]);
  }
  if (done < n) slotfatal(slot, "@F-STMWRT", "\ncan't write to %s");
  if (slottemp[slot]) tempsize(ftello(slotfp[slot]));
  return n;
}

void iseek(int slot, int64_t offset)
{
  badslot(slot, "iseek");
  if (slotstate[slot] != FS_BIN) interr("iseek");
  if (fseeko(slotfp[slot], (off_t)offset, SEEK_SET) != 0) slotfatal(slot, "@F-STMSK", "\ncan't seek in %s");
}

int64_t itell(int slot)
{
  badslot(slot, "itell");
  if (slotstate[slot] != FS_BIN) interr("itell");
  off_t pos = ftello(slotfp[slot]);
  if (pos < 0) slotfatal(slot, "@F-STMPOS", "\ncan't ftell in %s");
  return (int64_t)pos;
}

// Pushes out what a written slot still holds; false when any of it was lost.
static bool flushout(int slot)
{
  FILE *fp = slotfp[slot];
  bool ok = fflush(fp) == 0;
  return !ferror(fp) && ok;
}

void iclose(int slot)
{
  badslot(slot, "iclose");
  int state = slotstate[slot];
  if (state != FS_TEXT && state != FS_BIN) interr("iclose");
  FILE *fp = slotfp[slot];
  bool out = slotout[slot];
  bool lost = out && !flushout(slot);
  int closed = fp ? (fp == stdout ? 0 : fclose(fp)) : slotin[slot].held ? 0 : close(slotin[slot].fd);
  if (out && (lost || closed != 0)) slotfatal(slot, "@F-STMWRT", "\ncan't write to %s");
  if (closed != 0 && state == FS_BIN) sysmsg("@I-STMCLS", "\ncan't close %s", slotname[slot]);
  freeslot(slot);
}

void iflushall()
{
  static bool flushing; // a failure raised from here flushes again on its way out
  if (flushing) return;
  flushing = true;
  for (int i = 1; i <= MAXFPNO; i++) {
    if (slotstate[i] == FS_FREE || !slotfp[i]) continue;
    if (slotout[i] && !flushout(i)) slotfatal(i, "@F-STMWRT", "\ncan't write to %s");
    if (!slotout[i]) fflush(slotfp[i]);
  }
  flushing = false;
}

// ---- fixed-record files ----

int binopen(const char *name, int reclen, int flags, const char *ext)
{
  if (reclen <= 0) interr("binopen");
  int slot = iopen(name, flags & ~IO_TEXT, ext, 0);
  if (!slot) return 0;
  slotreclen[slot] = reclen;
  slotstate[slot] = FS_FIXED;
  return slot;
}

// A record of a temporary that lies in its memory part.
static bool inmemory(int slot, int64_t at, size_t len)
{
  return slottemp[slot] && at + (int64_t)len <= FIXEDMEMMAX;
}

// The memory part grows by doubling up to the record that ends at end.
static void growmem(int slot, int64_t end)
{
  int64_t cap = slotmemcap[slot];
  if (end <= cap) return;
  int64_t want = cap ? cap : 64 * (int64_t)slotreclen[slot];
  while (want < end) want *= 2;
  if (want > FIXEDMEMMAX) want = FIXEDMEMMAX;
  auto *p = (unsigned char *)realloc(slotmem[slot], (size_t)want);
  if (!p) sysmsg("@F-NOMEM", "malloc failed in binwrt");
  memset(p + cap, 0, (size_t)(want - cap));
  slotmem[slot] = p;
  slotmemcap[slot] = want;
}

void binrd(int slot, int64_t rec, void *buf)
{
  badslot(slot, "binrd");
  if (slotstate[slot] != FS_FIXED || rec < 0) interr("binrd");
  size_t len = (size_t)slotreclen[slot];
  off_t at = (off_t)(rec * slotreclen[slot]);
  if (inmemory(slot, at, len)) {
    if (at >= slotend[slot]) {
      errno = ERRNO_EOF;
      slotfatal(slot, "@F-BINRD", "\nBR:can't read %s");
    }
    if (at + (int64_t)len <= slotmemcap[slot]) memcpy(buf, slotmem[slot] + at, len);
    else memset(buf, 0, len);
    return;
  }
  ssize_t got;
  do got = pread(fileno(slotfp[slot]), buf, len, at);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    if (got == 0) errno = ERRNO_EOF;
    slotfatal(slot, "@F-BINRD", "\nBR:can't read %s");
  }
  // A record cut short by the end of the file reads as zeros beyond it.
  if ((size_t)got < len) memset((char *)buf + got, 0, len - (size_t)got);
}

void binwrt(int slot, int64_t rec, const void *data)
{
  badslot(slot, "binwrt");
  if (slotstate[slot] != FS_FIXED || rec < 0) interr("binwrt");
  size_t len = (size_t)slotreclen[slot], done = 0;
  off_t at = (off_t)(rec * slotreclen[slot]);
  if (inmemory(slot, at, len)) {
    growmem(slot, at + (int64_t)len);
    memcpy(slotmem[slot] + at, data, len);
  } else {
    while (done < len) {
      ssize_t put = pwrite(fileno(slotfp[slot]), (const char *)data + done, len - done, at + (off_t)done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) slotfatal(slot, "@F-BINWRT", "\ncan't write to %s");
      done += (size_t)put;
    }
  }
  if (at + (int64_t)len > slotend[slot]) slotend[slot] = at + (int64_t)len;
  if (slottemp[slot]) tempsize((int64_t)at + (int64_t)len);
}

void bincls(int slot)
{
  badslot(slot, "bincls");
  if (slotstate[slot] != FS_FIXED) interr("bincls");
  slotstate[slot] = FS_BIN;
  iclose(slot);
}

// ---- names and small services ----

// A text file read from its descriptor gets a stream only here, for callers that want one: the
// descriptor goes to the first byte not yet taken, and the stream reads on from there. A held
// descriptor is duplicated, so that closing the stream leaves it to its holder.
FILE *myfpno(int slot)
{
  if (slot < 1 || slot > MAXFPNO) return nullptr;
  textin &t = slotin[slot];
  if (!slotfp[slot] && t.on) {
    int fd = t.held ? dup(t.fd) : t.fd;
    if (fd < 0) return nullptr;
    lseek(fd, (off_t)(t.off - (t.end - t.pos)), SEEK_SET);
    t.pos = t.end = 0;
    slotfp[slot] = fdopen(fd, "r");
    if (!slotfp[slot] && t.held) close(fd);
  }
  return slotfp[slot];
}

const char *getfn(int slot, int shortname)
{
  if (slot < 1 || slot > MAXFPNO || !slotname[slot]) return "";
  const char *name = slotname[slot];
  if (!shortname) return name;
  const char *base = name;
  for (const char *p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ']') base = p + 1;
  return base;
}

const char *lastfn() { return lastfailed; }
void setlastfn(const char *name) { strcpyn(lastfailed, name, NAMEMAX); }

constexpr int DEFEXTSIZE = 512; // name with its default extension, NUL included

const char *defext(const char *name, const char *ext)
{
  static char out[DEFEXTSIZE];
  strcpyn(out, name, DEFEXTSIZE);
  const char *dot = nullptr;
  for (const char *p = out; *p; p++) {
    if (*p == '/' || *p == '\\' || *p == ']') dot = nullptr;
    else if (*p == '.') dot = p;
  }
  if (!dot || strcmp(dot, ext) != 0) strcatn(out, ext, DEFEXTSIZE);
  return out;
}

int samettys(int fd1, int fd2) { return (isatty(fd1) != 0) == (isatty(fd2) != 0); }

int mygetcwd(char *buf)
{
  if (getcwd(buf, CWDSIZE)) return 0;
  buf[0] = 0;
  sysmsg("@W-GETWD", "can't get working directory");
  return -1;
}

int mychdir(const char *path, int report)
{
  if (!path || !*path || chdir(path) == 0) return 1;
  if (report) sysmsg("@W-CHDIR", "can't change working directory to %s", path);
  return 0;
}

int getfilquota() { return 8; }
long getmemquota() { return 1000000; }
