// The location block of a diagnostic: the echoed statement lines with a caret under the column,
// or a line read back from its file, and the line naming file, unit and line (through the open
// include files). Also the reader of one line of a text file.
#include "base.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

constexpr int ECHOLINES = 5;  // statement lines echoed above a diagnostic

int msgloccode;
int msgline;
const char *msgfile;
int msgxline;
int msgxcol;

bool haslocblock() { return msgloccode != LOC_NONE && msgloccode != LOC_REMOTE && msgloccode != LOC_GLOBAL; }

static bool iscolumncode(int code) { return code < 0 && code > LOC_SHOWN; }

static const char *curpath() { return curfile > 0 ? getfnameWithDir(curfile) : ""; }

static const char *line0(int i)
{
  const char *t = stmtlinep(i);
  return t ? t : "";
}

// The file last read back is kept, with the offsets of the line starts seen so far: the usage
// messages of a unit ask for its lines in any order, and reading each from the file's start made a
// unit with many such messages cost the square of its length. A file up to LINEHOLDMAX bytes is
// held whole, so that a line costs no seek and no read; a larger one stays open and is read where
// the line starts. The file is taken anew when another path or a changed file (device, inode,
// size, time) is asked for.
constexpr int LINEPATHSIZE = 1024;        // a longer path is read back without being kept
constexpr off_t LINEHOLDMAX = 16 << 20;   // a source up to this size is held whole: most are far smaller
static FILE *linefp;                      // a file too large to hold, kept open
static std::vector<char> linebytes;       // the file held whole
static bool lineheld;
static char linepath[LINEPATHSIZE];
static struct stat linestat;
static std::vector<long> linestarts; // linestarts[k]: the offset of line k + 1

static bool samestat(const struct stat &a, const struct stat &b)
{
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

static void droplinefile()
{
  if (linefp) fclose(linefp);
  linefp = nullptr;
  lineheld = false;
  linebytes.clear();
  linepath[0] = 0;
  linestarts.clear();
}

// Reads the whole of fp, nothing of it read yet, into linebytes; false on a read error or when
// it has grown past LINEHOLDMAX since its fstat gave size.
static bool holdfile(FILE *fp, off_t size)
{
  size_t n;
  if (!readwhole(fileno(fp), (size_t)size, LINEHOLDMAX, linebytes, &n)) return false;
  linebytes.resize(n);
  return true;
}

static bool linefile(const char *path)
{
  struct stat st;
  if ((linefp || lineheld) && path && strcmp(path, linepath) == 0 && stat(path, &st) == 0 &&
      samestat(st, linestat))
    return true;
  droplinefile();
  FILE *fp = openregular(path);
  if (!fp) return false;
  linestarts.push_back(0);
  bool known = fstat(fileno(fp), &linestat) == 0;
  if (known && linestat.st_size <= LINEHOLDMAX && holdfile(fp, linestat.st_size)) {
    fclose(fp);
    lineheld = true;
  } else {
    rewind(fp);
    linefp = fp;
  }
  if (known && strlen(path) < sizeof linepath) strcpy(linepath, path);
  return true;
}

// The held bytes of line n (1 or more), up to FILELINE of them and its newline; the count, 0 when
// the file has fewer lines.
static int heldline(int n, char *out)
{
  const char *base = linebytes.data(), *end = base + linebytes.size();
  int known = (int)linestarts.size();
  int line = n <= known ? n : known;
  const char *p = base + linestarts[(size_t)line - 1];
  for (; line < n; line++) {
    const char *nl = (const char *)memchr(p, '\n', (size_t)(end - p));
    if (!nl) return 0;
    p = nl + 1;
    linestarts.push_back(p - base);
  }
  size_t left = (size_t)(end - p) < (size_t)FILELINE ? (size_t)(end - p) : (size_t)FILELINE;
  const char *nl = (const char *)memchr(p, '\n', left);
  size_t len = nl ? (size_t)(nl - p) + 1 : left;
  memcpy(out, p, len);
  return (int)len;
}

// Positions the open file at the start of line n (1 or more); false when it has fewer lines.
static bool seekline(FILE *fp, int n)
{
  int known = (int)linestarts.size();
  int line = n <= known ? n : known;
  long pos = linestarts[(size_t)line - 1];
  if (fseek(fp, pos, SEEK_SET) != 0) return false;
  for (int c; line < n;) {
    if ((c = getc_unlocked(fp)) == EOF) return false;
    pos++;
    if (c == '\n') {
      line++;
      linestarts.push_back(pos);
    }
  }
  return true;
}

int getfileline(const char *path, int n, char *out)
{
  out[0] = 0;
  if (!linefile(path)) {
    fprintf(stderr, "%s: %s\n", path ? path : "", errnotext(errno));
    return 1;
  }
  int len = 0;
  if (n >= 1 && lineheld) {
    len = heldline(n, out);
  } else if (n >= 1 && seekline(linefp, n)) {
    for (int c; len < FILELINE && (c = getc_unlocked(linefp)) != EOF;) {
      out[len++] = (char)c;
      if (c == '\n') break;
    }
  }
  out[len] = 0;
  if (!linepath[0]) droplinefile();
  if (n < 1 || len == 0 || (unsigned char)out[0] == 255) return 2;
  return 0;
}


// Echo the statement lines ending at the token's line; answers the caret column in the last.
int echostmt(int pos, bool marks)
{
  int col, lineidx;
  poslincol(pos, &col, &lineidx);
  msgline = tokline(lineidx);
  int caret = 0;
  int first = lineidx - ECHOLINES > 0 ? lineidx - ECHOLINES : 0;
  for (int i = first; i < lineidx; i++) {
    if (marks) outstr(">");
    int c = prnsrcline(line0(i), i == lineidx - 1 ? col : 0);
    if (i == lineidx - 1) caret = c;
  }
  return caret;
}

static void caretline(int col)
{
  outstr(">");
  outblanks(col);
  outstr("^\n");
}

// The remote line read back from its file, with a caret for the caret form.
static void showfileline()
{
  char text[FILELINE + 2];
  if (getfileline(msgfile, msgline, text) != 0) return;
  size_t n = strlen(text);
  if (n == 0 || text[n - 1] != '\n') strcat(text, "\n");
  outstr(">");
  outstr(text);
  outstr(">");
  if (msgloccode == LOC_CARET && msgxcol >= 0) {
    outblanks(msgxcol);
    outstr("^");
  }
  outstr("\n");
}

void errloc(int flag)
{
  if (!haslocblock()) return;
  bool print = flag == 1;
  if (print) outstr("\n");
  if (linesleft >= 1 && linesleft <= 3) linesleft = 0;
  int code = msgloccode;
  if (iscolumncode(code)) {
    if (print) {
      outstr(">");
      caretline(prnsrcline(line0(-1), -1 - code));
    }
  } else if (code > 0) {
    if (print) caretline(echostmt(code, true));
    else {
      int col, lineidx;
      poslincol(code, &col, &lineidx);
      msgline = tokline(lineidx);
    }
  }
  // The caret form names its own file; the others show where the reader is.
  if (code != LOC_CARET || !msgfile || !msgfile[0]) {
    if (curfile > 0) msgfile = curpath();
    if (incdepth > 0) msgfile = inctab[incdepth - 1].path;
  }
  if (!print) return;
  if (code == LOC_SHOWN || code == LOC_CARET) showfileline();
  const char *path = curfile > 0 ? curpath() : msgfile ? msgfile : "";
  outstr(path);
  outstr(":");
  outstr(cur_unit ? symname(cur_unit) : "(outside)");
  outstr(" line ");
  for (int i = 0; i < incdepth && i < INCMAX; i++) {
    outint(inctab[i].incline);
    outstr(".");
  }
  outint(msgline);
  bool here = code == LOC_CARET ? msgfile && strcmp(msgfile, path) == 0 : incdepth == 0;
  if (!here) {
    outstr(" (");
    outstr(incdepth > 0 ? inctab[incdepth - 1].path : msgfile ? msgfile : "");
    outstr(")");
  }
  outstr(":\n");
}
