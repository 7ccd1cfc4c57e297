// Source line reading: reads the physical lines of the file being read, classifies each
// (comment, directive, preprocessor marker, HPF directive, initial or continuation line) by the
// source form and dialect, strips label fields and continuation marks, and keeps the lines of
// the statement being assembled. Also the include frames and the return from an include.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"

#include <array>
#include <bit>
#include <cstring>

// The lines of the statement; the slack beyond the limit holds the line being examined, so a
// line that no longer fits can still be read, judged and dropped.
static char linesbuf[MAXSTMTBYTES + RAWLINESIZE + 1];
static int fill;            // offset where the next physical line is read

srcline stmtlines[MAXSTMTLINES];
uint32_t stmtlnum[MAXSTMTLINES];
int stmtnlines;
int stmtcurline;
int stmtline;
int stmtstartline;

incframe inctab[INCMAX];
int incdepth;

int srclineno;
const char *rawline = linesbuf;
const char *rawend = linesbuf;
bool linepending;
bool srceof;
int semicol;
bool tabline;
int contmark;
bool stmttoolong;
int stmtindent;
uint32_t readquirks;

static bool pendeof;        // the pending mark stands for the end of input
static bool restwaiting;    // the rest line after a ';' is in the buffer, to be taken first
static bool rawisrest;      // the line being examined is that rest line
static bool rawagain;       // the line being examined was pending: its notes were given
static char rawfirst;       // its first character as read (column 1 may be blanked)
static bool xydrop;         // the statement is an X or Y line that is not compiled
static int restlnum;        // line number of the rest line
static int linecoloff;      // coloff of the line being judged
static bool rawinplace;     // the line being examined is in the read-ahead of srcstream
static int settledslot;     // srcstream once txtsettled holds for it

// A code line left pending for the next statement keeps its judgement, so that taking it up
// again need not classify it a second time. The judgement holds while the form and the column
// limit it was made under do: the statement that just ended may have changed them (the end of
// a unit resets the form) or opened an include, whose frame drops it. Conditional skips change
// only at directive lines, which are never read while a line is pending.
static int pendform;        // the form of the judgement, FORM_AUTO when there is none
static int pendmaxcol;
static bool pendfast;       // the judgement is fastlines': an initial line, text from column 7
static int pendindent;      // the blanks it found opening that text

bool stmtisxy() { return xydrop; }

static bool isblankc(int c) { return c == ' ' || c == '\t' || c == '\f'; }

// Dialects whose tab in the label field is followed by the continuation column or the text.
static bool tabdialect()
{
  return (dialect & (DIA_DEC | DIA_AOS | DIA_CRAY | DIA_SGI | DIA_HPUX | DIA_NCUBE | DIA_EPC)) != 0;
}

// A numbered message located at a column of the line being read.
static void linemsg(int number, int col, const char *inserts)
{
  msgline = srclineno;
  msgloc(-1 - col);
  errmsg(number, inserts);
}

static void linecond(int number, int col)
{
  msgline = srclineno;
  msgloc(-1 - col);
  condmsg(number, "");
}

void stmttoolongmsg(int col)
{
  if (stmttoolong) return;
  stmttoolong = true;
  msgargs[0].setint(MAXSTMTLINES + 1);
  linemsg(98, col, "d");
}

const char *stmtlinep(int i)
{
  if (i < 0) return rawline;
  return i < stmtnlines ? stmtlines[i].beg : nullptr;
}

// ---- reading ------------------------------------------------------------------------------

constexpr char DOSEOF = 0x1a; // Ctrl-Z

// The next physical line becomes the line being examined, in place in the file's read-ahead:
// only a line that goes into a statement is copied into the lines buffer (keepline).
static bool readphysical()
{
  if (srcstream <= 0 || segstop) return false;
  char *p;
  int len = txtview(srcstream, SRCLINEMAX, &p);
  if (len < 0) return false;
  if (len > 0 && p[len - 1] == '\r') p[--len] = 0;
  // A last line holding only Ctrl-Z is a DOS end-of-file mark, no part of the source.
  if (len == 1 && p[0] == DOSEOF && txtateof(srcstream)) return false;
  // A UTF-8 byte-order mark before a file's first line is no part of the source.
  if (srclineno == 0 && len >= 3 && (unsigned char)p[0] == 0xEF && (unsigned char)p[1] == 0xBB &&
      (unsigned char)p[2] == 0xBF) {
    p += 3;
    len -= 3;
  }
  rawline = p;
  rawend = p + len;
  rawfirst = len > 0 ? p[0] : 0;
  rawisrest = rawagain = false;
  rawinplace = true;
  srclineno++;
  unitlinecnt++;
  return true;
}

// Lines are read from a segment include, whose markers and skipped head classify judges.
static bool insegment() { return incdepth > 0 && inctab[incdepth - 1].kind == INC_SEGMENT; }

// Comment lines told by their first two bytes: C, c or * first, and no H second that might begin
// an HPF sentinel.
static constexpr std::array<uint8_t, 256> passfirsts = [] {
  std::array<uint8_t, 256> t{};
  t['C'] = t['c'] = t['*'] = 1;
  return t;
}();
static constexpr std::array<uint8_t, 256> passseconds = [] {
  std::array<uint8_t, 256> t{};
  t['H'] = t['h'] = 1;
  return t;
}();

// The rules under which such lines are comments whatever else they hold, with nothing to note,
// drop or list: fixed form known, no conditional or assembler skip, no segment include, no
// listing.
static bool fixedrules()
{
  return curform == FORM_FIXED && !freeform && formopt != FORM_FREE && !liston && !condskip && !asmskip &&
         !insegment();
}

// Where such lines pass, and the next line is read from the file: past the first line (which
// may carry a byte-order mark).
static bool commentspassable()
{
  return !linepending && !restwaiting && !srceof && srcstream > 0 && !segstop && srclineno > 0 && fixedrules();
}

// Passes the comment lines that come next as readphysical and the comment case of getsrcline
// would, counting them; the last becomes the line examined.
static void passcomments()
{
  char *p;
  int len;
  long chars = 0;
  int n = txtpass(srcstream, SRCLINEMAX, passfirsts.data(), passseconds.data(), &chars, &p, &len);
  if (n == 0) return;
  rawline = p;
  rawend = p + len;
  rawfirst = p[0];
  rawisrest = rawagain = false;
  rawinplace = true;
  srclineno += n;
  unitlinecnt += n;
  if (staton && statcounting()) countlines(n, chars, true);
}

// Whether the lines read from srcstream from now on stay in its read-ahead for the rest of
// the file (the whole of it is read, as a source mostly is at its first read).
static bool linesstay()
{
  if (settledslot == srcstream) return true;
  if (!txtsettled(srcstream)) return false;
  settledslot = srcstream;
  return true;
}

// The line being examined is kept for the statement: where the read-ahead may be read into
// again, it moves into the lines buffer at the read position. A code line is kept only once it
// is taken into the statement: the line that ends a statement stays in the read-ahead until
// the next statement begins with it (newstmtlines), so it is copied once, not twice.
static void keepline()
{
  char *dst = linesbuf + fill;
  if (rawline == dst || (rawinplace && linesstay())) return;
  int len = (int)(rawend - rawline);
  memmove(dst, rawline, (size_t)len);
  dst[len] = 0;
  rawline = dst;
  rawend = dst + len;
  rawinplace = false;
}

// Puts a line at the current read position of the buffer (a line restored from a frame).
static void placeline(const char *text, int len)
{
  if (len > SRCLINEMAX) len = SRCLINEMAX;
  char *dst = linesbuf + fill;
  memmove(dst, text, (size_t)len);
  dst[len] = 0;
  rawline = dst;
  rawend = dst + len;
  rawfirst = len > 0 ? dst[0] : 0;
  rawinplace = false;
}

// The line being examined belongs to the next statement.
static int leavepending()
{
  if (rawend > rawline) *const_cast<char *>(rawline) = rawfirst;
  linepending = true;
  pendeof = false;
  return 0;
}

void newstmtlines()
{
  stmtnlines = 0;
  stmttoolong = false;
  tabline = false;
  xydrop = false;
  fill = 0;
  if (linepending && !pendeof && !(rawinplace && linesstay())) {
    int len = (int)(rawend - rawline);
    bool rest = rawisrest, again = rawagain;
    placeline(rawline, len);
    rawisrest = rest, rawagain = again;
  } else if (semicol > 0 && !linepending) {
    // The rest line keeps the true columns: blanks up to where the next statement begins.
    int len = (int)(rawend - rawline);
    int start = semicol - 1 < len ? semicol - 1 : len;
    char *dst = linesbuf;
    memmove(dst + start, rawline + start, (size_t)(len - start));
    memset(dst, ' ', (size_t)start);
    dst[len] = 0;
    rawline = dst;
    rawend = dst + len;
    rawfirst = dst[0];
    rawinplace = false;
    restwaiting = true;
    restlnum = srclineno;
  }
}

// ---- the end of input ---------------------------------------------------------------------

static void recordlastline()
{
  if (incdepth == 0 && curfile >= 1 && curfile <= nfilnam && filnamtab)
    filnamtab[curfile - 1].lastline = (uint32_t)srclineno;
}

int srcpop()
{
  srceof = true;
  pendform = FORM_AUTO;
  settledslot = 0;
  if (incdepth == 0) {
    recordlastline();
    return 0;
  }
  incframe *f = &inctab[incdepth - 1];
  if (f->kind == INC_SEGMENT)
    f->keptlines = (uint32_t)srclineno;
  else if (f->fpno) {
    iclose((int)f->fpno);
    f->fpno = 0;
  }
  srcstream = (int)f->savefpno;
  srclineno = f->savelineno;
  linepending = f->savepending != 0;
  pendeof = f->savepending == 2;
  if (f->savepending == 1 || f->kind == INC_SEGMENT) {
    placeline(f->savetext, f->savependlen);
    rawisrest = rawagain = false;
  }
  srceof = f->saveeof != 0;
  stmtcurline = f->savecurline;
  segstop = false;
  incdepth--;
  if (f->kind == INC_SEGMENT && f->startmark[0]) linemsg(349, (int)f->startcol, "");
  return 1;
}

void pushinc(incframe *f, int clearpending, const char *text, int resumecount)
{
  const char *src = rawline;
  int len = (int)(rawend - rawline);
  if (text) {
    src = text;
    len = (int)strnlen(text, INCTEXT - 1);
  } else if (semicol > 0 && !linepending && !clearpending) {
    // A statement waiting after a ';' is read when the include is done.
    int start = semicol - 1 < len ? semicol - 1 : len;
    memset(f->savetext, ' ', (size_t)start);
    int n = len - start;
    if (start + n > INCTEXT - 1) n = INCTEXT - 1 - start;
    memcpy(f->savetext + start, src + start, (size_t)n);
    len = start + n;
    src = nullptr;
    semicol = 0;
    linepending = true;
    pendeof = false;
  }
  if (len > INCTEXT - 1) len = INCTEXT - 1;
  if (src) memmove(f->savetext, src, (size_t)len);
  f->savetext[len] = 0;
  f->savependlen = len;
  f->savepending = clearpending || !linepending ? 0 : pendeof ? 2 : 1;
  f->saveeof = srceof;
  f->savefpno = (uint32_t)srcstream;
  f->savelineno = srclineno;
  f->savecurline = stmtcurline;
  pendform = FORM_AUTO;
  settledslot = 0;
  linepending = false;
  pendeof = false;
  srceof = false;
  srclineno = resumecount == 1 ? (int)f->keptlines : 0;
}

int incend()
{
  if (incdepth == 0) return 1;
  incframe *f = &inctab[incdepth - 1];
  if (f->kind != INC_SEGMENT) return 1;
  if (strcmp(f->endmark, "?") == 0) {
    segstop = true;
    linepending = false;
    pendeof = false;
  }
  return f->nend ? 0 : 1;
}

// ---- classification -----------------------------------------------------------------------

enum linekind { LK_CODE, LK_HPF, LK_COMMENT, LK_DROP, LK_LISTED, LK_DOLLAR, LK_END };

// A preprocessor line marker naming the current file: # [line] n "name".
static bool cppmarker(const char *p, const char *end)
{
  const char *q = p + 1;
  while (q < end && isblankc(*q)) q++;
  if (end - q >= 4 && memcmp(q, "line", 4) == 0) {
    q += 4;
    while (q < end && isblankc(*q)) q++;
  }
  long n = 0;
  const char *d = q;
  while (q < end && isdigitc(*q) && q - d < 9) n = n * 10 + (*q++ - '0');
  if (q == d || q >= end || !isblankc(*q)) return false;
  while (q < end && isblankc(*q)) q++;
  if (q >= end || *q != '"') return false;
  const char *name = ++q;
  while (q < end && *q != '"') q++;
  if (q >= end || !srcname) return false;
  size_t nlen = (size_t)(q - name);
  if (nlen == 0 || nlen > strlen(srcname)) return false;
  // The marker must name a file whose name occurs within the current file's path.
  const char *path = incdepth > 0 && inctab[incdepth - 1].path ? inctab[incdepth - 1].path : srcname;
  size_t plen = strlen(path);
  bool found = false;
  for (size_t i = 0; i + nlen <= plen && !found; i++) found = memcmp(path + i, name, nlen) == 0;
  if (!found) return false;
  srclineno = (int)(n - 1);
  return true;
}

// The markers and the skipped head of a segment include.
static int segmentline(const char *p, const char *end)
{
  incframe *f = &inctab[incdepth - 1];
  if (end - p >= 2 && p[0] == '*' && p[1] == '*') {
    const char *n = p + 2;
    const char *e = n;
    while (e < end && *e != ' ' && *e != '\t') e++;
    size_t len = (size_t)(e - n);
    if (f->startmark[0] && strlen(f->startmark) == len && memcmp(f->startmark, n, len) == 0)
      f->startmark[0] = 0;
    else if (strcmp(f->endmark, "?") != 0 && strlen(f->endmark) == len && memcmp(f->endmark, n, len) == 0)
      strcpy(f->endmark, "?");
    return LK_LISTED;
  }
  if (f->startmark[0]) return LK_DROP;
  if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
    listline(p, end - p);
    return strcmp(f->endmark, "?") == 0 ? LK_END : LK_DROP;
  }
  return -1;
}

// A comment that may carry an HPF sentinel: an H second spares the call for every other.
static bool hpfline(const char *p) { return (p[1] | 0x20) == 'h' && hpfsentinel(p); }

// How classify takes a line by its first byte.
enum firstkind : uint8_t { FK_CODE, FK_FF, FK_D, FK_DOLLAR, FK_BANG, FK_SEMI, FK_HASH, FK_C, FK_BLANK };

static constexpr std::array<uint8_t, 256> firstkinds = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; c++) t[c] = FK_BLANK; // control characters count as blanks
  t[' '] = t[0x7f] = FK_BLANK;
  t['\f'] = FK_FF;
  t['D'] = t['d'] = FK_D;
  t['$'] = FK_DOLLAR;
  t['!'] = FK_BANG;
  t[';'] = FK_SEMI;
  t['#'] = FK_HASH;
  t['C'] = t['c'] = t['*'] = FK_C;
  return t;
}();

// A '!' at column col that starts the text: an HPF line or a comment.
static int bangline(const char *q, int col, const char **sentinel)
{
  if (hpfline(q)) {
    *sentinel = q;
    return LK_HPF;
  }
  if (langlevel < 2) linecond(9005, col);
  return LK_COMMENT;
}

// A fixed-form line with C, c or * in column 1.
static int cline(const char *p, const char *end, const char **sentinel)
{
  if (formopt == FORM_FREE || curform == FORM_FREE || (curform == FORM_AUTO && beginscharacter(p, end)))
    return LK_CODE;
  if (hpfline(p)) {
    *sentinel = p;
    return LK_HPF;
  }
  return LK_COMMENT;
}

// A line that starts with a blank or a control character: judged by its first other byte.
static int blankline(const char *p, const char *end, const char **sentinel)
{
  const char *q = skipspaces(p, end);
  bool tab = false;
  while (q < end && (*q == ' ' || *q == '\t' || *q == '\f')) tab |= *q++ == '\t';
  if (q >= end || q - p >= maxcol) return LK_COMMENT;
  bool contcol = !freeform && !tab && q - p == 5;
  if (*q == '!' && !contcol) return bangline(q, (int)(q - p), sentinel);
  if (*q == ';' && langlevel < 2 && !contcol) {
    linecond(9070, (int)(q - p));
    return LK_COMMENT;
  }
  return LK_CODE;
}

// Decides what the line being examined is. For HPF lines *sentinel is where the sentinel
// stands; for code lines the column 1 form feed or compiled D has been blanked.
static int classify(const char **sentinel)
{
  char *p = const_cast<char *>(rawline);
  const char *end = rawend;
  *sentinel = nullptr;
  for (;;) {
    if (curform == FORM_AUTO) formbyline(p, end);
    if (insegment()) {
      int k = segmentline(p, end);
      if (k >= 0) return k;
    }
    if ((condskip || asmskip) && (end == p || p[0] != '$')) return LK_DROP;
    if (end == p) return LK_COMMENT;
    switch (firstkinds[(unsigned char)p[0]]) {
    case FK_FF:
      p[0] = ' ';
      continue;
    case FK_D:
      if (freeform) return LK_CODE;
      if (!rawagain) linecond(9004, 0);
      if (!dcompile) return LK_COMMENT;
      p[0] = ' ';
      continue;
    case FK_DOLLAR:
      return LK_DOLLAR;
    case FK_BANG:
      return bangline(p, 0, sentinel);
    case FK_SEMI:
      if (langlevel >= 2) return LK_CODE;
      linecond(9070, 0);
      return LK_COMMENT;
    case FK_HASH:
      return cppmarker(p, end) ? LK_DROP : LK_COMMENT;
    case FK_C:
      return freeform ? LK_CODE : cline(p, end, sentinel);
    case FK_BLANK:
      return blankline(p, end, sentinel);
    default:
      return LK_CODE;
    }
  }
}

// ---- initial lines ------------------------------------------------------------------------

static void putlabeldigit(char c, int col)
{
  stmtbuf[stmtlen] = (uint8_t)c;
  stmtflg[stmtlen] = 0;
  stmtplace[stmtlen] = placeof(col, 0);
  stmtlen++;
}

// Fixed-form initial line: label field and continuation column. Answers the 0-based column
// where the text starts, or -1 when the line is dropped.
static int fixinitial(const char *p, const char *end)
{
  int len = (int)(end - p);
  if (len >= 6 && memcmp(p, "      ", 6) == 0) return 6; // the common case: no label
  if (len > 0 && p[0] == '&') {
    linecond(9055, 0);
    linemsg(199, 0, "");
    return -1;
  }
  int i = 0;
  if (len > 0 && (p[0] == 'X' || p[0] == 'x' || p[0] == 'Y' || p[0] == 'y')) {
    linecond(p[0] == 'X' || p[0] == 'x' ? 9072 : 9146, 0);
    if (!xycompile) xydrop = true;
    i = 1;
  }
  bool bad = false;
  for (; i < 5 && i < len; i++) {
    char c = p[i];
    if (isdigitc(c)) {
      putlabeldigit(c, i);
    } else if (c == ' ' || c == '\f') {
    } else if (c == '\t' && (tabdialect() || (dialect & (DIA_SUN | DIA_LAHEY)))) {
      tabline = true;
      char n = i + 1 < len ? p[i + 1] : 0;
      bool contcol = (dialect & DIA_LAHEY) ? !(isletterc(n) || n == ' ' || n == '\t') : isdigitc(n);
      if (i + 1 >= len) return i + 1;
      if (!contcol) {
        if (dialect & (DIA_SUN | DIA_LAHEY)) linecoloff = 6 - (i + 1);
        return i + 1;
      }
      if (n != '0') {
        linemsg(199, i + 1, "");
        return -1;
      }
      return i + 2;
    } else if (!bad) {
      if (c == '\t') tabline = true;
      linemsg(2, i, "");
      bad = true;
    }
  }
  if (len <= 5) return len;
  if (p[5] != ' ' && p[5] != '0') {
    linemsg(199, 5, "");
    return -1;
  }
  return 6;
}

// Free-form initial line: blanks, label digits, leading ';'. Answers the text column, -1 when
// the line is dropped.
static int freelabel(const char *p, const char *end)
{
  const char *q = p;
  while (q < end && (*q == ' ' || *q == '\t')) q++;
  while (q < end && isdigitc(*q)) {
    if (stmtlen < STMTBUFSIZE) putlabeldigit(*q, (int)(q - rawline));
    q++;
  }
  while (q < end && (*q == ' ' || *q == '\t' || (*q == ';' && langlevel >= 2))) q++;
  if (q < end && *q == '&') {
    if (!contmark) {
      linemsg(199, (int)(q - rawline), "");
      return -1;
    }
    q++;
  }
  if (langlevel >= 2 && q >= end) return -1;
  return (int)(q - rawline);
}

// ---- continuation lines -------------------------------------------------------------------

// Fixed-form continuation: answers the 0-based text column, or -1 when the line starts a
// statement of its own.
static int fixcont(const char *p, const char *end)
{
  int len = (int)(end - p);
  if (len >= 6 && memcmp(p, "     ", 5) == 0) // the common case: a blank label field
    return p[5] == ' ' || p[5] == '0' || p[5] == '\t' ? -1 : 6;
  if (len > 0 && p[0] == '&') {
    linecond(9055, 0);
    return 1;
  }
  int digitcol = -1;
  for (int i = 0; i < 5 && i < len; i++) {
    char c = p[i];
    if (c == ' ' || c == '\f') continue;
    if (c == '\t') {
      char n = i + 1 < len ? p[i + 1] : 0;
      if (tabdialect() || (dialect & DIA_SUN)) {
        if (n < '1' || n > '9') return -1;
        tabline = true;
        if (dialect & DIA_SUN) linecoloff = 6 - (i + 2);
        return i + 2;
      }
      if (dialect & DIA_LAHEY) {
        if (isletterc(n) || n == ' ' || n == '\t' || i + 1 >= len) return -1;
        tabline = true;
        linecoloff = 6 - (i + 2);
        return i + 2;
      }
      return -1;
    }
    if (digitcol >= 0) continue;
    if (c < '1' || c > '9') return -1;
    digitcol = i;
  }
  if (len <= 5 || p[5] == ' ' || p[5] == '0' || p[5] == '\t') return -1;
  if (digitcol >= 0) linemsg(262, digitcol, "");
  return 6;
}

// Free form: a continuation only after a line that ended with its '&'.
static int freecont(const char *p, const char *end)
{
  const char *q = p;
  while (q < end && (*q == ' ' || *q == '\t')) q++;
  if (contmark == 2 && (q >= end || *q != '&')) return -1;
  if (q < end && *q == '&') q++;
  return (int)(q - rawline);
}

// Whether a line that is dropped ends with a continuation '&' (quotes followed roughly).
static bool droppedcontinues(const char *p, const char *end)
{
  char quote = 0;
  const char *last = nullptr;
  for (const char *q = p; q < end; q++) {
    if (quote) {
      if (*q == quote) quote = 0;
    } else if (*q == '\'' || *q == '"') {
      quote = *q;
    } else if (*q == '!') {
      break;
    } else if (!isblankc(*q)) {
      last = q;
    }
  }
  return last && *last == '&';
}

// The text column of an HPF line after its sentinel, -1 when it does not fit the statement.
static int hpftext(const char *s, bool initial)
{
  const char *t = s + 5;
  if (!freeform && s == rawline) {
    char c = rawend > t ? *t : ' ';
    bool cont = c != ' ' && c != '0' && c != '\t';
    if (initial) {
      if (!cont) return (int)(t - rawline) + (rawend > t ? 1 : 0);
      linemsg(199, 5, "");
      return -1;
    }
    return cont ? 6 : -1;
  }
  if (initial) return freelabel(t, rawend);
  if (!freeform) return -1;
  return freecont(t, rawend);
}

// ---- one line of code ---------------------------------------------------------------------

// A code line that begins the next statement is left with its judgement, unless classify
// blanked its first byte or judged it while the form was undecided or in a segment include.
static int leavecode(int kind)
{
  pendfast = false;
  pendform = kind == LK_CODE && *rawline == rawfirst && !insegment() ? curform : FORM_AUTO;
  pendmaxcol = maxcol;
  return leavepending();
}

// Whether the pending line's judgement still holds; it is used once. Outside the undecided form
// free form follows from the form.
static bool pendjudged()
{
  bool same = pendform == curform && curform != FORM_AUTO && pendmaxcol == maxcol;
  pendform = FORM_AUTO;
  return same;
}

static void setfirstline()
{
  int n = rawisrest ? restlnum : srclineno;
  stmtcurline = stmtstartline = n;
  if (incdepth == 0) stmtline = n;
}

// Counts and lists the line being examined (a rest line is neither).
static void takeline(bool comment)
{
  if (rawisrest) return;
  if (staton && statcounting()) countlines(1, rawend - rawline, comment);
  if (liston) listline(rawline, rawend - rawline);
}

// A line past the limits is read and dropped, and so is every further continuation line: in
// free form as long as the dropped lines end with their '&'. Answers 0 at the statement's end,
// -1 to read on.
static int droppedline(int textcol)
{
  if (!freeform) return -1;
  contmark = droppedcontinues(rawline + textcol, rawend) ? 1 : 0;
  return contmark ? -1 : 0;
}

// Stores the line kept and taken in the statement's tables; answers its 1-based text column.
static int storeline(int textcol)
{
  int used = fill + (int)(rawend - rawline) + 1;
  if (stmttoolong || stmtnlines >= MAXSTMTLINES || used >= MAXSTMTBYTES) {
    stmttoolongmsg(textcol);
    return droppedline(textcol);
  }
  int i = stmtnlines++;
  stmtlines[i].beg = rawline;
  stmtlines[i].text = rawline + textcol;
  stmtlines[i].end = rawend;
  stmtlines[i].coloff = linecoloff;
  stmtlnum[i] = (uint32_t)(rawisrest ? restlnum : srclineno);
  fill = used;
  contmark = 0;
  if (staton && statcounting()) {
    if (stmtnlines > rdstats.maxlines) rdstats.maxlines = stmtnlines;
    if (used > rdstats.maxbytes) rdstats.maxbytes = used;
  }
  return textcol + 1;
}

// Stores the accepted line in the statement's tables; answers its 1-based text column.
static int acceptline(int textcol)
{
  keepline();
  takeline(false);
  return storeline(textcol);
}

// The next line of the statement or of the next one: an initial line when none is gathered.
static int codeline(int kind, const char *sentinel)
{
  const char *p = rawline, *end = rawend;
  linecoloff = 0;
  if (stmtnlines == 0) {
    stmtlen = 1;
    stmtindent = 0;
    setfirstline();
    hpfstmt = kind == LK_HPF;
    int col;
    if (kind == LK_HPF)
      col = hpftext(sentinel, true);
    else if ((dialect & DIA_AOS) && end > p && p[0] == '%')
      col = 0;
    else if (freeform)
      col = freelabel(p, end);
    else
      col = fixinitial(p, end);
    if (col < 0) {
      stmtlen = 1;
      xydrop = false;
      takeline(false);
      return -1;
    }
    stmtbody = stmtlen;
    return acceptline(col);
  }
  if ((kind == LK_HPF) != (hpfstmt != 0)) return leavecode(kind);
  int col;
  if (kind == LK_HPF)
    col = hpftext(sentinel, false);
  else if (freeform)
    col = freecont(p, end);
  else
    col = fixcont(p, end);
  if (col < 0) return leavecode(kind);
  return acceptline(col);
}

// ---- the common fixed-form line ------------------------------------------------------------

// Nearly every line of fixed-form code is a comment with C, c or * first, or has blanks and
// label digits in columns 1 to 5 and a blank or '0' in column 6 (or a continuation mark after
// five blanks), its text not starting with a tab, form feed, '!' or ';'. Where comments pass
// (commentspassable), such lines are judged here at once, with the outcome classify and
// codeline would reach; any other line is handed back, read but not judged. The state that
// commentspassable asks beyond the rules holds there: no line is pending or waiting, and the
// line read is no first line.
enum { FL_OTHER = -2, FL_EOF = -1 };

// Columns 1 to 5 of a labelled line: blanks and digits, each flagged so that one OR of the
// five tells whether any other byte stands there.
static constexpr std::array<uint8_t, 256> labelfield = [] {
  std::array<uint8_t, 256> t{};
  t.fill(2);
  t[' '] = 0;
  for (int c = '0'; c <= '9'; c++) t[c] = 0;
  return t;
}();

// A line judged here is counted as takeline counts it: it is no rest line, and no listing is on.
static void fastcount(bool comment)
{
  if (staton && statcounting()) countlines(1, rawend - rawline, comment);
}

static void fastcomment()
{
  fastcount(true);
  passcomments();
}

// acceptline for a line judged here.
static int fastaccept(int textcol)
{
  keepline();
  fastcount(false);
  return storeline(textcol);
}

// An initial line as fastlines judged it begins the statement: label digits in columns 1 to 5
// when label, the text from column 7, of which the first indent bytes are blanks that statement
// assembly need not scan again. Answers what acceptline does.
static int fastinitial(bool label, int indent)
{
  const char *p = rawline;
  linecoloff = 0;
  stmtlen = 1;
  stmtindent = indent;
  setfirstline();
  hpfstmt = 0;
  if (label)
    for (int i = 0; i < 5; i++)
      if (isdigitc(p[i])) putlabeldigit(p[i], i);
  stmtbody = stmtlen;
  return fastaccept(6);
}

// Reads and takes lines while they are of the common kinds: answers a text column (a line
// joined the statement), 0 (the line read begins the next statement), FL_EOF at the end of
// input, or FL_OTHER with a line read that the general path judges.
static int fastlines()
{
  for (;;) {
    if (!readphysical()) return FL_EOF;
    const char *p = rawline;
    int len = (int)(rawend - p);
    if (len == 0) {
      fastcomment();
      continue;
    }
    if (passfirsts[(uint8_t)p[0]]) {
      if (len >= 2 && passseconds[(uint8_t)p[1]]) return FL_OTHER;
      fastcomment();
      continue;
    }
    if (len < 6) return FL_OTHER;
    bool initial = true, label = false;
    int indent = 0;
    uint32_t head;
    memcpy(&head, p, 4);
    if (head == 0x20202020u && p[4] == ' ') {
      char c5 = p[5];
      if (c5 == ' ') {
        const char *q = skipspaces(p + 6, rawend);
        while (q < rawend && *q == ' ') q++;
        if (q >= rawend || q - p >= maxcol) {
          fastcomment();
          continue;
        }
        if (*q == '!' || *q == ';' || *q == '\t' || *q == '\f') return FL_OTHER;
        indent = (int)(q - (p + 6));
      } else if (c5 == '\t' || c5 == '\f') {
        return FL_OTHER;
      } else {
        initial = c5 == '0';
      }
    } else {
      uint8_t other = labelfield[(uint8_t)p[0]] | labelfield[(uint8_t)p[1]] | labelfield[(uint8_t)p[2]] |
                      labelfield[(uint8_t)p[3]] | labelfield[(uint8_t)p[4]];
      if (other || (p[5] != ' ' && p[5] != '0')) return FL_OTHER;
      label = true;
    }
    int col;
    if (stmtnlines > 0) {
      // An initial line ends the statement; so does any line after HPF directive lines.
      // It is left pending as leavecode leaves it: its first byte is as read, and no segment
      // include is open.
      if (initial || hpfstmt) {
        pendfast = initial;
        pendindent = indent;
        pendform = curform;
        pendmaxcol = maxcol;
        linepending = true;
        pendeof = false;
        return 0;
      }
      linecoloff = 0;
      col = fastaccept(6);
    } else {
      if (!initial) return FL_OTHER; // a continuation line with no statement to continue
      col = fastinitial(label, indent);
    }
    if (col >= 0) return col;
  }
}

// getsrcline past its common cases, and every case after them: start is FL_OTHER when a line
// fastlines read waits to be judged, FL_EOF when it met the end of input, 0 otherwise.
[[gnu::noinline]] static int readlines(int start)
{
  for (;; start = 0) {
    bool judged = false;
    if (start == FL_EOF) {
      goto endinput;
    } else if (start == FL_OTHER) {
    } else if (linepending) {
      linepending = false;
      if (pendeof) {
        pendeof = false;
        goto endinput;
      }
      rawagain = true;
      judged = pendjudged();
    } else if (restwaiting) {
      restwaiting = false;
      rawisrest = true;
      rawagain = false;
    } else if (srceof && incdepth == 0) {
      return 0;
    } else if (!srceof && fixedrules()) {
      int col = fastlines();
      if (col >= 0) return col;
      if (col == FL_EOF) goto endinput;
    } else if (!readphysical()) {
      goto endinput;
    }
    {
      const char *sentinel = nullptr;
      int kind = judged ? LK_CODE : classify(&sentinel);
      switch (kind) {
      case LK_COMMENT:
        takeline(true);
        if (commentspassable()) passcomments(); // most comments come in runs
        continue;
      case LK_DROP:
        continue;
      case LK_LISTED:
        listline(rawline, rawend - rawline);
        continue;
      case LK_END:
        segstop = true;
        goto endinput;
      case LK_DOLLAR:
        keepline();
        if (stmtnlines > 0) return leavepending();
        setfirstline();
        takeline(false);
        dollardir(rawline);
        continue;
      default:
        break;
      }
      int col = codeline(kind, sentinel);
      if (col < 0) continue;
      return col;
    }
  endinput:
    srceof = true;
    if (stmtnlines > 0) {
      linepending = true;
      pendeof = true;
      recordlastline();
      return 0;
    }
    if (!srcpop()) return 0;
  }
}

// The common cases are taken before the frame of the general loop is built: the initial line of
// a statement as fastlines left it pending, and lines read where fastlines may judge them.
int getsrcline()
{
  // Free form reads no further line unless the last one ended with its '&'.
  if (stmtnlines > 0 && freeform && !contmark) return 0;
  if (linepending) {
    if (!pendfast || pendeof || stmtnlines > 0) return readlines(0);
    linepending = false;
    rawagain = true;
    if (!pendjudged()) return readlines(FL_OTHER);
    int col = fastinitial(memcmp(rawline, "     ", 5) != 0, pendindent);
    return col >= 0 ? col : readlines(0);
  }
  if (restwaiting || srceof || !fixedrules()) return readlines(0);
  int col = fastlines();
  return col >= 0 ? col : readlines(col);
}

// ---- helpers of the statement assembly ----------------------------------------------------

int ampcont(const char *text, const char *end, int col, bool inconst)
{
  if (!freeform) return 0;
  for (const char *q = text; q < end && col < maxcol; q++, col++) {
    if (isblankc(*q)) continue;
    return *q == '!' && !inconst;
  }
  return 1;
}

int semisplit(const char *text, const char *end, int col)
{
  if (langlevel < 2) return 0;
  for (const char *q = text; q < end; q++, col++) {
    if (col >= maxcol) return 0;
    if (isblankc(*q) || *q == ';') continue;
    return *q == '!' ? 0 : col + 1;
  }
  return 0;
}

// ---- per file -----------------------------------------------------------------------------

const char *srcname;
constexpr int SRCPATHSIZE = 256; // a name from the file table: 255 characters and the NUL
static char srcpath[SRCPATHSIZE];
bool dcompile;
bool xycompile;
bool condskip;
bool asmskip;
bool segstop;
int fileintsize = 4;
int filelogsize = 4;

void srcinit()
{
  if (curfile >= 1 && curfile <= nfilnam) {
    strcpyn(srcpath, getfnameWithDir(curfile), SRCPATHSIZE);
    srcname = srcpath;
  }
  memset(inctab, 0, sizeof inctab);
  incdepth = 0;
  linepending = pendeof = restwaiting = rawisrest = rawagain = false;
  pendform = FORM_AUTO;
  rawinplace = false;
  settledslot = 0;
  srceof = false;
  srclineno = 0;
  stmtcurline = stmtline = stmtstartline = 0;
  stmtnlines = 0;
  fill = 0;
  rawline = rawend = linesbuf;
  linesbuf[0] = 0;
  semicol = 0;
  contmark = 0;
  condskip = asmskip = segstop = false;
  dcompile = xycompile = dlines;
  fileintsize = filelogsize = dfltintsize;
  reqform = formbyext(srcname);
  resetform();
  hpifreset();
}

void srcclose()
{
  for (incframe &f : inctab)
    if (f.fpno && (int)f.fpno != srcstream) {
      iclose((int)f.fpno);
      f.fpno = 0;
    }
  incdepth = 0;
  hpiffree();
}

int incparentline() { return incdepth > 0 ? (int)inctab[incdepth - 1].incline : 0; }
