// The USE scan: finds out which intrinsic modules a source file uses, by matching each line
// against small regular expressions (".*" and the anchors '^' and '$' only), so that only the
// helper sources of modules actually used join the file list. The file is read whole (in blocks
// when it is very large) and only the lines holding an underscore are matched.
#include "driver.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

constexpr int SCANLINE = 8192;   // a line as the scan sees it: 8,191 characters and the NUL
constexpr int SCANBLOCK = 65536; // one read of the file: most sources at once; far above a line

bool rxcase = true;

// The three patterns of one module: a USE of it, a USE in a '!' comment, a NON_INTRINSIC USE.
struct usepats {
  const char *used;
  const char *comment;
  const char *nonintr;
};

static const usepats pats[NHELPERS] = {
#define HELPER(id, file, module) {"USE.*" module, "!.*USE.*" module, "USE.*NON_INTRINSIC.*" module},
#include "helpers.def"
#undef HELPER
};

int rxstar(int c, const char *pattern, const char *text)
{
  // Shortest first: the rest of the pattern here, then after each further c.
  do {
    if (rxhere(pattern, text)) return 1;
  } while (*text != '\0' && (*text++ == c || c == '.'));
  return 0;
}

int rxhere(const char *pattern, const char *text)
{
  if (pattern[0] == '\0') return 1;
  if (pattern[1] == '*') return rxstar(pattern[0], pattern + 2, text);
  if (pattern[0] == '$' && pattern[1] == '\0') return *text == '\0';
  if (*text != '\0' && pattern[0] == *text) return rxhere(pattern + 1, text + 1);
  return 0;
}

int rxmatch(const char *pattern, char *text)
{
  if (rxcase) ucase(text);
  if (pattern[0] == '^') return rxhere(pattern + 1, text);
  do {
    if (rxhere(pattern, text)) return 1;
  } while (*text++ != '\0');
  return 0;
}

// The scan finds the lines worth matching by the underscore every module's name holds.
static constexpr bool hasunderscore(const char *name)
{
  for (; *name; name++)
    if (*name == '_') return true;
  return false;
}
#define HELPER(id, file, module) static_assert(hasunderscore(module), "a module name without an underscore");
#include "helpers.def"
#undef HELPER

static int usesmodule(int m, char *line)
{
  const usepats &p = pats[m];
  return rxmatch(p.used, line) && !rxmatch(p.comment, line) && !rxmatch(p.nonintr, line);
}

// What the scan has found so far.
struct scanstate {
  const int *asked;
  int found[NHELPERS];
  int open; // modules asked about and not found yet
};

// One line of len bytes as the line reader keeps it (its head, up to a NUL), against the
// patterns of every module still open.
static void scanline(scanstate &s, const char *p, int len)
{
  char line[SCANLINE];
  if (len > SCANLINE - 1) len = SCANLINE - 1;
  memcpy(line, p, (size_t)len);
  line[len] = 0;
  ucase(line);
  // Every pattern of a module needs its name: most lines holding "USE" are comments naming none.
  for (int m = 0; m < NHELPERS; m++) {
    if (s.asked[m] && !s.found[m] && strstr(line, helpermodules[m]) && usesmodule(m, line)) {
      s.found[m] = 1;
      s.open--;
    }
  }
}

// The whole lines in the n bytes at p (p starts a line): only those holding an underscore reach
// the patterns, as every module's name has one and every pattern needs the name. Few lines of a
// source hold one, and memchr steps over the rest far faster than a hunt for "USE" in any case,
// which most comments hold.
static void scanlines(scanstate &s, const char *p, int n)
{
  for (int i = 0; s.open > 0 && i < n;) {
    const char *at = (const char *)memchr(p + i, '_', (size_t)(n - i));
    if (!at) break;
    int hit = (int)(at - (p + i));
    const char *nl = (const char *)memchr(at, '\n', (size_t)(p + n - at));
    const char *start = (const char *)memrchr(p + i, '\n', (size_t)hit);
    start = start ? start + 1 : p + i;
    const char *end = nl ? nl : p + n;
    scanline(s, start, (int)(end - start));
    i = nl ? (int)(nl - p) + 1 : n;
  }
}

// Reads on until the n bytes at buf are full or the file ends; answers the bytes read, and
// sets failed when a read fails.
static int fillblock(int fd, char *buf, int n, bool &failed)
{
  int have = 0;
  while (have < n) {
    ssize_t got = read(fd, buf + have, (size_t)(n - have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    have += (int)got;
  }
  return have;
}

// The file block by block: the lines wholly in a block are scanned, the last one's head moves
// to the front; a line longer than the block is scanned by its head and the rest dropped.
static void scanfile(scanstate &s, int fd, const char *name)
{
  static char block[SCANBLOCK];
  int have = 0;          // bytes in the block; the first starts a line
  bool skipping = false; // dropping the rest of an overlong line
  for (bool done = false, failed = false; s.open > 0 && !done;) {
    int got = fillblock(fd, block + have, SCANBLOCK - have, failed);
    done = have + got < SCANBLOCK;
    have += got;
    if (skipping) {
      const char *nl = (const char *)memchr(block, '\n', (size_t)have);
      int drop = nl ? (int)(nl - block) + 1 : have;
      memmove(block, block + drop, (size_t)(have - drop));
      have -= drop;
      skipping = !nl;
      if (!done) continue; // what is left starts a line: the block reads on behind it
    }
    const char *last = (const char *)memrchr(block, '\n', (size_t)have);
    int whole = done && !failed ? have : last ? (int)(last - block) + 1 : 0;
    if (!done && whole == 0) { // the full block is the start of one line
      scanline(s, block, have);
      skipping = true;
      whole = have;
    } else {
      scanlines(s, block, whole);
    }
    memmove(block, block + whole, (size_t)(have - whole));
    have -= whole;
    if (failed) sysmsg("@W-TXTRD", "\nIRT:can't read %s", name);
  }
}

void scanuses(const char *path, int flags[NHELPERS], int8_t *depneed)
{
  bool asked = false;
  for (int m = 0; m < NHELPERS; m++) asked = asked || flags[m] != 0;
  if (!asked) return;
  // Named as the line reader would open it: a longer path loses its tail there too.
  char name[SCANPATH];
  strcpyn(name, path, SCANPATH);
  struct stat st;
  int fd = openregularfd(name, &st);
  if (fd < 0) {
    fprintf(stdout, "can't open %s\n", path);
    exitrun(4);
  }
  scanopened(fd, st, name, flags, depneed);
  close(fd);
}

void scanopened(int fd, const struct stat &st, const char *name, int flags[NHELPERS], int8_t *depneed)
{
  scanstate s = {flags, {}, 0};
  for (int m = 0; m < NHELPERS; m++) s.open += flags[m] != 0;
  // One pass over the file answers every module: a module is used when any one line shows it.
  // The bytes are read whole, in one read as a rule, and the dependency test wants the same
  // bytes, which spares the dependency scan a read.
  size_t n = 0;
  const char *text = s.open > 0 ? wholefile(fd, (size_t)st.st_size, &n) : nullptr;
  if (text) {
    scanlines(s, text, (int)n);
    if (depneed) *depneed = depsmattertext(text, n, extlines ? 132 : 72) ? DN_NEEDED : DN_NOTNEEDED;
  } else if (s.open > 0) {
    // Too large to hold, or unreadable: block by block from the start, which says what fails.
    if (n > 0) lseek(fd, 0, SEEK_SET);
    scanfile(s, fd, name);
  }
  for (int m = 0; m < NHELPERS; m++)
    if (flags[m]) flags[m] = s.found[m];
  // IEEE_ARITHMETIC brings in everything public in IEEE_EXCEPTIONS.
  if (flags[HLP_IEEEA]) flags[HLP_IEEEE] = 1;
}
