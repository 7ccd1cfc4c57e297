// Whether the dependency scan must read a fixed-form source: a file none of whose statements can
// begin with USE, MODULE, SUBMODULE or a word that includes other text (INCLUDE, DICTIONARY,
// INVOKE) defines and uses no module, and the scan would learn nothing from it. The raw bytes are judged line by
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
static constexpr depword depwords[] = {
  {"USE",        3},
  {"MODULE",     6},
  {"INCLUDE",    7},
  {"DICTIONARY", 10},
  {"INVOKE",     6},
  {"SUBMODULE",  9},
};

enum fixedline { FL_COMMENT, FL_INITIAL, FL_CONT, FL_UNSURE };

// The first word of the statement being read, gathered across its continuation lines.
struct firstword {
  char text[FIRSTWORDMAX];
  int n;
  bool open; // still gathering letters
};


// What a byte does to a first word: a space is passed over, a letter joins it, a plain stop
// ends it; any other byte may hide a comment, a directive or a separator inside the word.
enum wordbyte : uint8_t { WB_ODD, WB_SPACE, WB_LETTER, WB_STOP };
static constexpr std::array<uint8_t, 256> wordbytes = [] {
  std::array<uint8_t, 256> t{};
  for (const char *q = "0123456789=(),.:*/+-'\"_<>[]"; *q; q++) t[(unsigned char)*q] = WB_STOP;
  for (int c = 'A'; c <= 'Z'; c++) t[c] = t[c + 'a' - 'A'] = WB_LETTER;
  t[' '] = WB_SPACE;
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
static bool depletter(char c) { return c == 'U' || c == 'M' || c == 'I' || c == 'D' || c == 'S'; }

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
    uint8_t k = wordbytes[(unsigned char)*p];
    if (k == WB_SPACE) continue;
    if (k == WB_LETTER) {
      w.text[w.n++] = (char)(*p & ~0x20);
      if (w.n < FIRSTWORDMAX && (w.n > 1 || depletter(w.text[0]))) continue;
    } else if (k == WB_ODD) {
      return true;
    }
    w.open = false;
    return dependsword(w);
  }
  return false;
}

// The newlines of a text, found sixty-four bytes at a time: one mask of a piece settles the ends
// of every line in it, where a search per line would start over at each line (most are short).
struct nlwalk {
  const char *piece; // the piece whose newlines are in bits
  const char *end;
  uint64_t bits;     // its newlines not yet taken
};
constexpr int NLPIECE = 64; // bytes of a piece: one bit each in the mask

// The newlines of the piece at q as bits; bytes at or past end count as none.
static uint64_t nlbits(const char *q, const char *end)
{
  char tail[NLPIECE];
  if (end - q < NLPIECE) { // the last bytes of the text: the buffer may end with them
    memset(tail, 0, sizeof tail);
    memcpy(tail, q, (size_t)(end - q));
    q = tail;
  }
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  uint64_t m = 0;
  for (int k = 0; k < NLPIECE; k += 16)
    m |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(q + k)), nl)) << k;
  return m;
#else
  uint64_t m = 0;
  for (int k = 0; k < NLPIECE; k++) m |= (uint64_t)(q[k] == '\n') << k;
  return m;
#endif
}

static nlwalk startwalk(const char *text, const char *end)
{
  return {text, end, text < end ? nlbits(text, end) : 0};
}

// The newline after the last one taken; null when the text has no more.
static inline const char *nextnl(nlwalk &w)
{
  while (!w.bits) {
    if (w.end - w.piece <= NLPIECE) return nullptr;
    w.piece += NLPIECE;
    w.bits = nlbits(w.piece, w.end);
  }
  const char *nl = w.piece + std::countr_zero(w.bits);
  w.bits &= w.bits - 1;
  return nl;
}

// The second letter of the word that begins with a byte, upper case or lower, none when no word
// does (INCLUDE and INVOKE share theirs; the other words' first letters differ).
static constexpr std::array<char, 256> secondletters = [] {
  std::array<char, 256> t{};
  for (const depword &d : depwords) {
    auto first = (unsigned char)d.text[0];
    t[first] = t[first + 'a' - 'A'] = d.text[1];
  }
  return t;
}();

// Whether a first word whose two letters at q begin one of the words is settled as none by its
// further letters, unbroken by a blank, up to the first that no such word goes on with: INTEGER,
// SUBROUTINE, DIMENSION are.
static bool nowordtail(const char *q, const char *end)
{
  char first = (char)(*q & ~0x20);
  for (const depword &d : depwords) {
    if (d.text[0] != first) continue;
    size_t i = 2;
    while (i < d.len && q + i < end && wordbytes[(unsigned char)q[i]] == WB_LETTER &&
           (char)(q[i] & ~0x20) == d.text[i])
      i++;
    // The word agrees so far with every letter there is: feed decides.
    if (i == d.len || q + i == end || wordbytes[(unsigned char)q[i]] != WB_LETTER) return false;
  }
  return true;
}

// Whether the first word at q is settled as none of the words by its letters, unbroken by a
// blank: IF, DO, DOUBLE, SAVE by the first two, where feed would gather ten letters.
static bool nowordhead(const char *q, const char *end)
{
  if (wordbytes[(unsigned char)*q] != WB_LETTER) return false;
  char second = secondletters[(unsigned char)*q];
  if (!second) return true;
  if (q + 1 == end || wordbytes[(unsigned char)q[1]] != WB_LETTER) return false;
  return (char)(q[1] & ~0x20) != second || nowordtail(q, end);
}

// Columns 1-6 blank: no label and no continuation mark, as most code lines are.
static bool blankhead(const char *p)
{
  static constexpr char blanks[LABELCOLS + 1] = {' ', ' ', ' ', ' ', ' ', ' '};
  return memcmp(p, blanks, sizeof blanks) == 0;
}

// Columns 1-5 blank or digits and column 6 blank: an initial line, labelled unless blankhead.
static bool labelledhead(const char *p)
{
  if (p[LABELCOLS] != ' ') return false;
  for (int k = 0; k < LABELCOLS; k++)
    if (p[k] != ' ' && !isdigitc(p[k])) return false;
  return true;
}

// A line of len columns that is not a comment by its first byte, judged by classify.
[[gnu::noinline]] static bool otherline(firstword &w, const char *p, int len, bool odd)
{
  int textcol = 0;
  int kind = classify(p, len, odd, &textcol);
  if (kind == FL_UNSURE) return true;
  if (kind == FL_COMMENT) return false;
  if (kind == FL_INITIAL) {
    if (w.open && dependsword(w)) return true;
    w = {{}, 0, true};
  }
  return len > textcol && feed(w, p + textcol, p + len);
}

// A line that is not a comment by its first byte, from p to its end e (its newline or the end of
// the text); true when the file must be scanned.
static bool codeline(firstword &w, const char *p, const char *e, int width, bool odd)
{
  if (e > p && e[-1] == '\r') e--;
  int len = (int)(e - p) < width ? (int)(e - p) : width;
  bool blank = len > LABELCOLS + 1 && blankhead(p);
  if (blank || (len > LABELCOLS + 1 && labelledhead(p))) {
    // The common lines, judged as classify would judge them, and first letters that no word
    // begins with settling the statement without the gathering of feed. A labelled line is
    // taken here when its text begins with a letter (with none, it is not a comment line).
    const char *end = p + len;
    const char *q = skipspaces(p + LABELCOLS + 1, end);
    while (q < end && *q == ' ') q++;
    if (q == end || (blank ? *q == '!' : wordbytes[(unsigned char)*q] != WB_LETTER))
      return !blank && otherline(w, p, len, odd);
    if (odd && oddbytes(p, (size_t)len)) return true;
    if (w.open && dependsword(w)) return true;
    if (nowordhead(q, end)) {
      w.open = false;
      return false;
    }
    w = {{}, 0, true};
    return feed(w, q, end);
  }
  return otherline(w, p, len, odd);
}

// The n bytes of a fixed-form source whose lines are width columns wide.
bool depsmattertext(const char *text, size_t n, int width)
{
  firstword w = {{}, 0, true}; // a continuation line before any initial line starts a word too
  const char *end = text + n;
  bool odd = oddbytes(text, n);
  nlwalk walk = startwalk(text, end);
  for (const char *p = text; p < end;) {
    const char *nl = nextnl(walk);
    // Most lines of real code are comments, which the first byte settles.
    if (!commentlead[(unsigned char)*p] && codeline(w, p, nl ? nl : end, width, odd)) return true;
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
