// Magic-comment suppression: the records the helper program left in the suppression file (file,
// line, message number), read at the first message raised, and the test that silences a message
// raised for such a line of such a file.
#include "base.h"

#include "../driver/driver.h"

#include <cstring>
#include <sys/stat.h>

constexpr int MAGICMAX = 1000000; // records kept; more would only be magic comments in the millions

char magicpath[MAGICPATH];

static magicrec *magic;   // the records, in the pool "magic"
static int nmagic;
static bool magicloaded;

// Reads one whitespace-separated field, keeping at most size - 1 characters; false at the end.
static bool readfield(FILE *fp, char *out, int size)
{
  int c;
  while ((c = getc(fp)) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) {}
  if (c == EOF) return false;
  int n = 0;
  do {
    if (n < size - 1) out[n++] = (char)c;
  } while ((c = getc(fp)) != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'));
  out[n] = 0;
  return true;
}

// A decimal field; false when it is not one.
static bool fieldint(const char *s, int *value)
{
  long v = 0;
  int i = 0;
  if (s[0] == '-' || s[0] == '+') i++;
  if (!s[i]) return false;
  for (; s[i]; i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    if (v < 1000000000) v = v * 10 + (s[i] - '0');
  }
  *value = (int)(s[0] == '-' ? -v : v);
  return true;
}

void loadmagic(const char *path)
{
  magicloaded = true;
  nmagic = 0;
  FILE *fp = openregular(path);
  if (!fp) sysmsg("F-VGOPN", "UM can't open file %s\n", path);
  char field[MAGICFILE];
  int count = 0;
  if (readfield(fp, field, sizeof field) && fieldint(field, &count) && count > 0) {
    if (count > MAGICMAX) count = MAGICMAX;
    static qlist *pool;
    if (!pool) pool = qcreate(0, "magic");
    magic = (magicrec *)qmalloc(pool, sizeof(magicrec) * count);
    while (nmagic < count) {
      magicrec &r = magic[nmagic];
      char line[32], msg[32];
      if (!readfield(fp, r.file, sizeof r.file) || !readfield(fp, line, sizeof line) ||
          !readfield(fp, msg, sizeof msg) || !fieldint(line, &r.line) || !fieldint(msg, &r.msg))
        break;
      r.shown = false;
      nmagic++;
    }
  }
  fclose(fp);
}

// The record's file and the message's file are one file: the same text, or the same file
// reached by another path. A path that merely contains the other is not the same file.
static int samefile(const char *a, const char *b)
{
  if (strcmp(a, b) == 0) return 1;
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int magicmatch(const magicrec *rec, const char *file, int line, int number)
{
  return rec->msg == number && rec->line == line && file && file[0] && samefile(rec->file, file);
}

// Whether message n is silenced by a magic comment; computes the message's location first.
int magicskip(int number)
{
  if (!magicloaded) loadmagic(magicpath);
  // A message without a location of its own must not take the previous message's.
  if (msgloccode == 0 || msgloccode == -30001 || msgloccode == -30002) return 0;
  errloc(0);
  if (!msgfile || !msgfile[0]) return 0;
  for (int i = 0; i < nmagic; i++) {
    magicrec &r = magic[i];
    if (!magicmatch(&r, msgfile, msgline, number)) continue;
    if (magicshow && !r.shown) {
      fflush(stdout);
      fprintf(stderr, "=== Skipping msg #%3d due to magic comment for line %d of %s\n", number, msgline, msgfile);
      r.shown = true;
    }
    return 1;
  }
  return 0;
}
