// Whether the dependency scan must read a fixed-form source: a file none of whose statements can
// begin with USE, MODULE or a word that includes other text (INCLUDE, DICTIONARY, INVOKE) defines
// and uses no module, and the scan would learn nothing from it. The raw bytes are judged line by
// line; any line of a kind this test does not follow exactly (tabs, separators, directives,
// column-1 letters other than comment marks) makes the answer yes, so no file that matters is missed.
#include "driver.h"

#include "../reader/reader.h"

#include <array>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

constexpr int FIRSTWORDMAX = 10; // letters of a statement's first word that decide: DICTIONARY
constexpr int LABELCOLS = 5;     // columns 1-5 hold the label; column 6 the continuation mark
constexpr size_t DEPTESTMAX = 16u << 20; // a larger source is left to the scan: the test holds it whole

struct depword {
  const char *text;
  size_t len;
};
static const depword depwords[] = {
  {"USE",        3},
  {"MODULE",     6},
  {"INCLUDE",    7},
  {"DICTIONARY", 10},
  {"INVOKE",     6},
};

enum fixedline { FL_COMMENT, FL_INITIAL, FL_CONT, FL_UNSURE };

// The first word of the statement being read, gathered across its continuation lines.
struct firstword {
  char text[FIRSTWORDMAX];
  int n;
  bool open; // still gathering letters
};


// Bytes that end a first word plainly; any other non-letter may hide a comment, a directive or a
// separator inside the word.
static constexpr std::array<bool, 256> plainstops = [] {
  std::array<bool, 256> t{};
  for (const char *q = "0123456789=(),.:*/+-'\"_<>[]"; *q; q++) t[(unsigned char)*q] = true;
  return t;
}();

// The first bytes of a line that make it a comment line whatever follows: the comment marks
// and the newline of an empty line.
static constexpr std::array<bool, 256> commentlead = [] {
  std::array<bool, 256> t{};
  for (const char *q = "Cc*!\n"; *q; q++) t[(unsigned char)*q] = true;
  return t;
}();

// A first letter that none of the words begins with settles the statement at once.
static bool depletter(char c) { return c == 'U' || c == 'M' || c == 'I' || c == 'D'; }

static bool dependsword(const firstword &w)
{
  if (w.n < 3 || !depletter(w.text[0])) return false;
  for (const depword &d : depwords)
    if ((size_t)w.n >= d.len && memcmp(w.text, d.text, d.len) == 0) return true;
  return false;
}

// Tabs move the columns and ';' separates statements: a code line holding either is not
// followed here. The caller looks only when the file holds one at all.
static bool oddbytes(const char *p, size_t len)
{
  return memchr(p, '\t', len) || memchr(p, ';', len);
}

// The kind of a line of len columns; *text is set to where its statement text starts.
static int classify(const char *p, int len, bool odd, int *text)
{
  if (len == 0) return FL_COMMENT;
  char c = p[0];
  if (c == 'C' || c == 'c' || c == '*' || c == '!') return FL_COMMENT;
  if (c != ' ' && !isdigitc(c)) return FL_UNSURE;
  const char *q = skipspaces(p, p + len); // source lines are mostly indentation
  while (q < p + len && *q == ' ') q++;
  int i = (int)(q - p);
  if (i == len) return FL_COMMENT;
  if (p[i] == '!' && i != LABELCOLS) return FL_COMMENT;
  if (odd && oddbytes(p, (size_t)len)) return FL_UNSURE;
  if (i > LABELCOLS) { // the common line: no label, no mark, the text after the indentation
    *text = i;
    return FL_INITIAL;
  }
  *text = LABELCOLS + 1;
  for (int k = i; k < LABELCOLS && k < len; k++)
    if (p[k] != ' ' && !isdigitc(p[k])) return FL_UNSURE;
  if (len <= LABELCOLS || p[LABELCOLS] == ' ' || p[LABELCOLS] == '0') return FL_INITIAL;
  return FL_CONT;
}

// Feeds the statement text of one line to the first word; true when the file must be scanned.
static bool feed(firstword &w, const char *p, const char *end)
{
  if (!w.open) return false;
  for (; p < end; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == ' ') continue;
    if (isletterc(c)) {
      w.text[w.n++] = (char)(c & ~0x20);
      if (w.n < FIRSTWORDMAX && (w.n > 1 || depletter(w.text[0]))) continue;
    } else if (!plainstops[c]) {
      return true;
    }
    w.open = false;
    return dependsword(w);
  }
  return false;
}

// The n bytes of a fixed-form source whose lines are width columns wide.
bool depsmattertext(const char *text, size_t n, int width)
{
  firstword w = {{}, 0, true}; // a continuation line before any initial line starts a word too
  const char *end = text + n;
  bool odd = oddbytes(text, n);
  for (const char *p = text; p < end;) {
    // Most lines of real code are comments, which the first byte settles: only their end is sought.
    if (commentlead[(unsigned char)*p]) {
      const char *nl = blocknewline(p, end);
      if (!nl) nl = (const char *)memchr(p, '\n', (size_t)(end - p));
      p = nl ? nl + 1 : end;
      continue;
    }
    const char *nl = blocknewline(p, end);
    if (!nl) nl = (const char *)memchr(p, '\n', (size_t)(end - p)); // the last few bytes
    const char *e = nl ? nl : end;
    if (e > p && e[-1] == '\r') e--;
    int len = (int)(e - p) < width ? (int)(e - p) : width;
    int textcol = 0;
    int kind = classify(p, len, odd, &textcol);
    if (kind == FL_UNSURE) return true;
    if (kind != FL_COMMENT) {
      if (kind == FL_INITIAL) {
        if (w.open && dependsword(w)) return true;
        w = {{}, 0, true};
      }
      if (len > textcol && feed(w, p + textcol, p + len)) return true;
    }
    p = nl ? nl + 1 : end;
  }
  return w.open && dependsword(w);
}

const char *wholefile(int fd, size_t size, size_t *n)
{
  static std::vector<char> bytes; // kept from file to file: grows to the largest source only
  return readwhole(fd, size, DEPTESTMAX, bytes, n) ? bytes.data() : nullptr;
}

bool depsmatter(const char *path)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  if (fd < 0) return true; // the pass itself says what is wrong with it
  size_t n;
  const char *text = wholefile(fd, (size_t)st.st_size, &n);
  close(fd);
  return !text || depsmattertext(text, n, extlines ? 132 : 72);
}
