// Statement assembly: the lines of one statement joined into the statement buffer, blanks and
// comments dropped, letters folded outside constants, character and Hollerith constants
// encoded, lines split at ';', the column limit checked and the punctuation counted that lets
// the statement loop recognise assignments without a keyword lookup.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"

#include <array>
#include <cstdio>
#include <cstring>

uint8_t stmtbuf[STMTBUFSIZE + 3];
// The flags of the next position gather in place, at stmtflg[stmtlen], as blanks and line breaks
// are passed, and every flag past it is clear (startstate clears what the last image set): a
// stored byte needs no flag store of its own.
uint8_t stmtflg[STMTBUFSIZE + 3];
uint32_t stmtplace[STMTBUFSIZE + 3];
int stmtbody;
int stmtlen;
int stmtpos;
int eqcount;
int arrowcount;
int dcoloncount;
int firstcolon;
int lvl0comma;
uint32_t hpfstmt;
bool allocopen;
stmtstate prevstmt;

// stmtlen never passes this: the two newlines and the NUL follow the text.
constexpr int TEXTEND = STMTBUFSIZE;
constexpr int HOLLDIGITS = 4; // digits of a Hollerith count that are read (up to 9,999)

enum asmstate { AS_CODE, AS_CHAR, AS_HOLL };

// The state of the statement being assembled.
static int state;          // asmstate
static int plev, blev;     // parenthesis and bracket levels
static int ifmark;         // the IF-end mark: where an IF's action statement begins; 0 cleared
static int lasteq;         // position of the last counted '='
static int lastcolon;      // position of the last lone ':' at level 0
static bool slashseen;     // a '/' stood at level 0
static bool full;          // the image reached the buffer's end
static uint8_t delim;      // the open constant's delimiter ('h' for Hollerith)
static int cstart;         // its marker position; 0 when it is not stored
static int clen;           // characters stored in it
static int cline;          // its first statement line, for messages
static bool justclosed;    // its delimiter was the last character read
static int hremain;        // Hollerith characters still to come
static int hcount;         // the Hollerith count

static bool isupperc(int c) { return c >= 'A' && c <= 'Z'; }
static bool isblankc(int c) { return c == ' ' || c == '\t' || c == '\f'; }
static bool decfamily() { return (dialect & DIA_DEC) != 0; }

void savestmtstate()
{
  prevstmt.eqcount = eqcount;
  prevstmt.arrowcount = arrowcount;
  prevstmt.dcoloncount = dcoloncount;
  prevstmt.firstcolon = firstcolon;
  prevstmt.lvl0comma = lvl0comma;
  prevstmt.hpfstmt = hpfstmt;
  prevstmt.curstmt = curstmt;
  prevstmt.curkind = curkind;
  prevstmt.indepnew = indepnew;
}

void clrstmtstate(int save)
{
  if (save == 1) savestmtstate();
  eqcount = arrowcount = dcoloncount = firstcolon = lvl0comma = 0;
  hpfstmt = 0;
  curstmt = nullptr;
  curkind = 0;
  indepnew = 0;
}

// ---- storing ------------------------------------------------------------------------------

static void imagefull(int col)
{
  full = true;
  stmttoolongmsg(col);
}

static void put(uint8_t c, int col, int li)
{
  if (full) return;
  if (stmtlen >= TEXTEND) {
    imagefull(col);
    return;
  }
  stmtbuf[stmtlen] = c;
  stmtplace[stmtlen] = placeof(col, li);
  stmtlen++;
}

// Opens a constant at stmtlen: marker and four bytes for its length and end place.
static void openconst(uint8_t marker, uint8_t d, int col, int li)
{
  state = marker == 'h' ? AS_HOLL : AS_CHAR;
  delim = d;
  clen = 0;
  cline = li;
  justclosed = false;
  cstart = 0;
  if (full) return;
  if (stmtlen + 6 > TEXTEND) {
    imagefull(col);
    return;
  }
  cstart = stmtlen;
  put(marker, col, li);
  for (int i = 0; i < 4; i++) {
    stmtbuf[stmtlen] = 0;
    stmtflg[stmtlen] = 0;
    stmtplace[stmtlen] = placeof(col, li);
    stmtlen++;
  }
}

// Ends the stored constant: its length and end place go into the reserved bytes.
static void closeconst(uint8_t closer, int endcol, int col, int li)
{
  if (!cstart) return;
  stmtbuf[cstart + 1] = (uint8_t)(clen >> 8);
  stmtbuf[cstart + 2] = (uint8_t)clen;
  stmtbuf[cstart + 3] = (uint8_t)endcol;
  stmtbuf[cstart + 4] = (uint8_t)li;
  stmtbuf[stmtlen] = closer;
  stmtflg[stmtlen] = 0;
  stmtplace[stmtlen] = placeof(col, li);
  stmtlen++;
}

// One character of a constant; the closing byte always keeps its room.
static void putconst(uint8_t c, int col, int li)
{
  if (!cstart) return;
  if (stmtlen + 1 >= TEXTEND) {
    closeconst(delim == 'h' ? 'h' : delim, col, col, li);
    cstart = 0;
    imagefull(col);
    return;
  }
  stmtbuf[stmtlen] = c;
  stmtflg[stmtlen] = 0;
  stmtplace[stmtlen] = placeof(col, li);
  stmtlen++;
  clen++;
}

// ---- recognition --------------------------------------------------------------------------

// The word's length is known where it is written: the compare takes no call.
template <size_t N> static bool textbegins(int pos, const char (&word)[N])
{
  constexpr int n = (int)N - 1;
  if (pos < 1 || pos + n > stmtlen) return false;
  return memcmp(stmtbuf + pos, word, (size_t)n) == 0;
}

static bool quoteopens()
{
  return langlevel >= 2 ||
         (dialect & (DIA_AOS | DIA_SUN | DIA_OS32 | DIA_CRAY | DIA_SGI | DIA_HPUX | DIA_NCUBE | DIA_EPC | DIA_LAHEY));
}

static bool escapes()
{
  if (dialect & (DIA_SUN | DIA_EPC)) return true;
  if (langlevel >= 2) return (dialect & (DIA_OVMS | DIA_TRU64)) != 0;
  return (dialect & (DIA_TRU64 | DIA_SGI | DIA_ULTRIX)) != 0;
}

// The apostrophe of a record number, as in READ(1'5). It follows a unit: one right after the "("
// opens a character constant, as in READ ('(') // 'A)', V.
static bool recordsep()
{
  if (!(decfamily() || (dialect & DIA_SUN)) || plev != 1 || !ifmark) return false;
  if (stmtlen > stmtbody && stmtbuf[stmtlen - 1] == '(') return false;
  return textbegins(ifmark, "FIND(") || textbegins(ifmark, "DELETE(") || textbegins(ifmark, "READ(") ||
         textbegins(ifmark, "WRITE(");
}

// Whether the letter just read ends a Hollerith count; answers the count or -1.
static int hollcount(uint8_t c)
{
  if (c == 'R') {
    if (!(decfamily() || (dialect & (DIA_OS32 | DIA_CRAY)))) return -1;
    if (decfamily() && !(dialect & (DIA_OS32 | DIA_CRAY)) && !textbegins(stmtbody, "DATA")) return -1;
  } else if (c == 'L') {
    if (!(dialect & DIA_CRAY)) return -1;
  } else if (c != 'H') {
    return -1;
  }
  if ((c == 'R' || c == 'L') && (dialect & DIA_CRAY) && textbegins(stmtbody, "FORMAT(")) return -1;
  int d0 = stmtlen;
  while (d0 > stmtbody && isdigitc(stmtbuf[d0 - 1])) d0--;
  if (d0 == stmtlen || d0 <= stmtbody) return -1;
  uint8_t b = stmtbuf[d0 - 1];
  if (isupperc(b) || b == '_') return -1;
  if (b == '?' && (dialect & DIA_AOS)) return -1;
  if (b == '$' && (decfamily() || (dialect & (DIA_LAHEY | DIA_EPC | DIA_NCUBE | DIA_HPUX | DIA_SGI | DIA_CRAY | DIA_SUN))))
    return -1;
  if (b == '*') {
    int i = stmtbody;
    while (i < d0 - 1 && isupperc(stmtbuf[i])) i++;
    if (i == d0 - 1) return -1; // a length such as REAL*8
  }
  int n = 0;
  for (int i = d0; i < stmtlen && i < d0 + HOLLDIGITS; i++) n = n * 10 + (stmtbuf[i] - '0');
  return n;
}

static void equalsign(int pos)
{
  if (plev < 2) ifmark = 0;
  if (plev != 0 || slashseen) return;
  uint8_t prev = pos > stmtbody ? stmtbuf[pos - 1] : 0;
  if (prev == '<' || prev == '>') return;
  if (prev == '=' && lasteq == pos - 1) {
    eqcount--;
    lasteq = 0;
    return;
  }
  eqcount++;
  lasteq = pos;
}

// A "::" inside brackets ends the type specification of an array constructor, not a declaration's
// attributes.
static void colon(int pos)
{
  if (plev != 0 || blev != 0) return;
  if (dcoloncount == 0 && lastcolon == pos - 1 && lastcolon > 0) {
    dcoloncount = 1;
    if (firstcolon == lastcolon) firstcolon = 0;
    lastcolon = 0;
    return;
  }
  if (firstcolon == 0) firstcolon = pos;
  lastcolon = pos;
}

// ---- the column limit ---------------------------------------------------------------------

// A fault the run cannot go on past in any pass: the reason names the file and line and is
// printed whatever the pass. fmt takes the path and the line number as its two "%s".
[[noreturn]] static void readerstop(const char *code, const char *fmt, int lnum)
{
  const char *path;
  int line;
  if (!srcposition(&path, &line)) path = srcname ? srcname : "";
  char num[16];
  snprintf(num, sizeof num, "%d", lnum);
  sysmsg(code, fmt, path, num);
  exitrun(4);
}

[[noreturn]] static void col72stop(int lnum)
{
  readerstop("F-531", "%s - Line %s\nLine(s) exceed 72 columns; check or rerun with -e. Analysis terminated.",
             lnum);
}

// Judges what stands beyond column 72: blanks, a trailing comment, one '&', sequence digits.
static void chkcol72(const srcline &l, const char *p, int col, int li)
{
  if (maxcol != 72) return;
  bool tab = false;
  for (const char *q = l.beg; q < l.end && q < l.beg + 5; q++) tab |= *q == '\t';
  bool amp = false, seq = false;
  for (; p < l.end; p++, col++) {
    uint8_t c = (uint8_t)*p;
    if (isblankc(c)) continue;
    if (c == '!') {
      if (langlevel < 2) {
        msgline = (int)stmtlnum[li];
        msgloc(-1 - col);
        condmsg(9005, "");
      }
      return;
    }
    if (c == ';') {
      if (langlevel < 2) {
        msgline = (int)stmtlnum[li];
        msgloc(-1 - col);
        condmsg(9070, "");
      }
      return;
    }
    if (c == '&' && !amp && !seq) {
      amp = true;
      continue;
    }
    if (isdigitc(c) && decfamily() && !freeform && !tab && col + l.coloff < 80 && !amp) {
      seq = true;
      continue;
    }
    col72stop((int)stmtlnum[li]);
  }
}

// ---- one line -----------------------------------------------------------------------------

enum scanend { SC_LINE, SC_SPLIT };

// A note located at a column of statement line li.
static void notehere(int number, int col, int li)
{
  msgline = (int)stmtlnum[li];
  msgloc(-1 - col);
  condmsg(number, "");
}

// The characters of code that are stored as they are, letters folded, with nothing to count
// or follow: each maps to the byte stored, every other character to 0.
static constexpr std::array<uint8_t, 256> plaincode = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 1; c < 256; c++) t[c] = (uint8_t)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (uint8_t c : {' ', '\t', '\f', '!', ';', '&', '(', ')', '[', ']', '=', ',', ':', '>', '/', '\'', '"'}) t[c] = 0;
  for (uint8_t c : {'H', 'R', 'L', 'h', 'r', 'l'}) t[c] = 0; // a Hollerith count may end here
  return t;
}();

// How a run of code (coderun) treats a character: stored as it is (letters folded), a blank, a
// letter that may end a Hollerith count, punctuation it follows itself, or a stop.
enum codeclass : uint8_t { CC_STOP, CC_PLAIN, CC_BLANK, CC_HOLL, CC_OPEN, CC_CLOSE, CC_COMMA, CC_EQUAL };

static constexpr std::array<uint8_t, 256> codeclasses = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; c++) t[c] = plaincode[c] ? CC_PLAIN : CC_STOP;
  t[' '] = CC_BLANK;
  for (uint8_t c : {'H', 'R', 'L', 'h', 'r', 'l'}) t[c] = CC_HOLL;
  t['('] = CC_OPEN;
  t[')'] = CC_CLOSE;
  t[','] = CC_COMMA;
  t['='] = CC_EQUAL;
  return t;
}();

enum { RB_BLANK = -1, RB_STOP = -2 };

// The ')' at n that closes level 1: it ends the condition of an IF whose '(' opened the statement,
// and there the action statement begins. The text before n is stored, though a run of code has
// not yet moved stmtlen up to n.
static void closelevel1(int n)
{
  plev = 0;
  if (ifmark == stmtbody && stmtbody + 3 <= n && memcmp(stmtbuf + stmtbody, "IF(", 3) == 0)
    ifmark = n + 1;
  else
    ifmark = 0;
}

// What a run of code does with character c at place n, as scanline would: answers the byte to
// store, RB_BLANK, or RB_STOP for a character that needs more (a constant, a comment, a possible
// Hollerith count). Called per character from two places: inline.
static inline int runbyte(uint8_t c, int n)
{
  switch (codeclasses[c]) {
  case CC_PLAIN:
    return plaincode[c];
  case CC_BLANK:
    return RB_BLANK;
  case CC_HOLL: // a count needs a digit just before the letter
    return n > stmtbody && isdigitc(stmtbuf[n - 1]) ? RB_STOP : c & ~0x20;
  case CC_OPEN:
    plev++;
    if (n - 8 >= stmtbody && memcmp(stmtbuf + n - 8, "ALLOCATE", 8) == 0) allocopen = true;
    return c;
  case CC_CLOSE:
    if (plev == 1) closelevel1(n);
    else if (plev > 1) plev--;
    return c;
  case CC_COMMA:
    if (plev < 2) ifmark = 0;
    if (plev == 0 && blev == 0) lvl0comma = 1;
    return c;
  case CC_EQUAL:
    equalsign(n);
    return c;
  default:
    return RB_STOP;
  }
}

// A run of code from p up to stop. Each character takes at most one place, so the room for the
// whole run is tested once and the place lives in a local. Answers where the run ended.
static const char *coderun(const srcline &l, const char *p, const char *stop, int li, bool *first)
{
  if (full) return p;
  if (stop - p > TEXTEND - stmtlen) stop = p + (TEXTEND - stmtlen);
  // Locals for what each place stores: a byte store may alias any global, l.beg included.
  // The place of the byte at q is q less base: its column with the line above it.
  // The place is taken as q plus its negative, one addition the store's address needs anyway.
  const uint32_t neg = (uint32_t)(((uintptr_t)li << 16) - (uintptr_t)l.beg);
  ptrdiff_t n = stmtlen;
  const char *q = p;
  for (; q < stop; q++) {
    uint8_t c = (uint8_t)*q;
    int b = plaincode[c]; // plain code first: most of it, then the blank between words
    if (!b) {
      if (c == ' ') {
        stmtflg[n] |= 1;
        // Indentation is skipped a word at a time; a lone blank between words is not.
        if (q + 1 < stop && q[1] == ' ') q = skipspaces(q + 1, stop) - 1;
        continue;
      }
      b = runbyte(c, (int)n);
      if (b == RB_STOP) break;
    }
    stmtbuf[n] = (uint8_t)b;
    stmtplace[n] = (uint32_t)(uintptr_t)q + neg;
    n++;
  }
  if (n > stmtlen) *first = false;
  stmtlen = (int)n;
  return q;
}

// Assembles the text of statement line li; answers SC_SPLIT when a ';' ended the statement.
static int scanline(int li)
{
  const srcline &l = stmtlines[li];
  const char *p = l.text;
  // The blanks the line reader found opening the statement are passed as a run of code would.
  if (li == 0 && stmtindent > 0 && stmtindent < l.end - p) {
    stmtflg[stmtlen] |= 1;
    p += stmtindent;
  }
  int col = (int)(p - l.beg);
  int lastcol = maxcol - l.coloff; // the first column past the text
  bool first = true; // nothing of this line's text examined yet
  const char *runstop = l.end - l.beg > lastcol ? l.beg + lastcol : l.end;
  for (; p < l.end; p++, col++) {
    if (state == AS_CODE) {
      p = coderun(l, p, runstop, li, &first);
      col = (int)(p - l.beg);
      if (p == l.end) break;
    }
    if (col >= lastcol) {
      chkcol72(l, p, col, li);
      break;
    }
    uint8_t c = (uint8_t)*p;
    // Characters of a constant continued from the line before are text of this line: a ';'
    // after them ends the statement.
    if (state != AS_CODE) first = false;
    if (state == AS_HOLL) {
      if (freeform && c == '&' && ampcont(p + 1, l.end, col + 1 + l.coloff, true)) {
        contmark = 2;
        return SC_LINE;
      }
      putconst(c, col, li);
      if (--hremain == 0) {
        closeconst('h', col + 1, col, li);
        state = AS_CODE;
      }
      continue;
    }
    if (state == AS_CHAR) {
      if (justclosed) {
        justclosed = false;
        if (c == delim) {
          // A doubled delimiter: the closing byte stays, as a character of the constant.
          if (cstart) {
            if (stmtlen >= TEXTEND) {
              cstart = 0;
              imagefull(col);
            } else {
              clen++;
            }
          }
          continue;
        }
        state = AS_CODE;
      } else {
        if (c == '\\' && escapes()) {
          notehere(9147, col, li);
          if (p + 1 < l.end && col + 1 + l.coloff < maxcol) {
            p++, col++;
            putconst(*p == delim ? '@' : (uint8_t)*p, col, li);
          }
          continue;
        }
        if (freeform && c == '&' && ampcont(p + 1, l.end, col + 1 + l.coloff, true)) {
          contmark = 2;
          return SC_LINE;
        }
        if (c == delim) {
          closeconst(c, col + 1, col, li);
          justclosed = true;
          continue;
        }
        putconst(c, col, li);
        continue;
      }
    }
    // Code: what a run takes is taken the same way here (a run stops short of a full image);
    // the rest follows.
    int b = runbyte(c, stmtlen);
    if (b == RB_BLANK) {
      stmtflg[stmtlen] |= 1;
      continue;
    }
    if (b != RB_STOP) {
      first = false;
      put((uint8_t)b, col, li);
      continue;
    }
    bool wasfirst = first;
    first = false;
    switch (c) {
    case ' ':
    case '\t':
    case '\f':
      stmtflg[stmtlen] |= 1;
      first = wasfirst;
      continue;
    case '!':
      if ((dialect & DIA_OS32) && !freeform) break;
      if (langlevel < 2) notehere(9005, col, li);
      movetocomment(l.end - p);
      return SC_LINE;
    case ';':
      if (langlevel < 2) {
        notehere(9070, col, li);
        movetocomment(l.end - p);
        return SC_LINE;
      }
      if (wasfirst) {
        first = true;
        continue;
      }
      semicol = semisplit(p + 1, l.end, col + 1);
      return SC_SPLIT;
    case '&':
      if (freeform && ampcont(p + 1, l.end, col + 1 + l.coloff, false)) {
        contmark = 1;
        movetocomment(l.end - p - 1);
        return SC_LINE;
      }
      break;
    case '[':
      blev++;
      break;
    case ']':
      if (blev > 0) blev--;
      break;
    case ':':
      colon(stmtlen);
      break;
    case '>':
      if (plev == 0 && lasteq > 0 && lasteq == stmtlen - 1) {
        eqcount--;
        arrowcount++;
        lasteq = 0;
      }
      break;
    case '/':
      if (plev == 0) slashseen = true;
      break;
    case '\'':
    case '"':
      if (c == '"' && !quoteopens()) break;
      if (recordsep()) {
        put('r', col, li);
        continue;
      }
      openconst(c == '\'' ? 'a' : 'q', c, col, li);
      continue;
    default:
      if (c >= 'a' && c <= 'z') c = (uint8_t)(c - 'a' + 'A');
      if (c == 'H' || c == 'R' || c == 'L') {
        int n = hollcount(c);
        if (n >= 0) {
          int d0 = stmtlen;
          while (isdigitc(stmtbuf[d0 - 1]) && d0 - 1 >= stmtbody) d0--;
          // The digits are taken back, and with them any flag after the first.
          for (int i = d0 + 1; i <= stmtlen; i++) stmtflg[i] = 0;
          stmtlen = d0;
          int dcol = placecol(d0), dli = placeline(d0);
          openconst('h', 'h', dcol, dli);
          hcount = hremain = n;
          if (n == 0) {
            closeconst('h', col + 1, col, li);
            state = AS_CODE;
          }
          continue;
        }
      }
      break;
    }
    put(c, col, li);
  }
  return SC_LINE;
}

// Blanks added to a constant at the end of a short SUN line: one more than the columns left.
static int sunpad(int li)
{
  const srcline &l = stmtlines[li];
  int endcol = (int)(l.end - l.beg) + l.coloff;
  if (endcol > maxcol) endcol = maxcol;
  int taken = endcol - (int)(l.text - l.beg) - l.coloff;
  int pad = maxcol - 5 - taken;
  return pad > 0 ? pad : 0;
}

static void constantmsg(int number, const char *inserts)
{
  msgloc(cstart ? cstart : stmtlen > 1 ? stmtlen - 1 : 1);
  errmsg(number, inserts);
}

// The statement's end: its last line and the column past that line's text.
static void endplace(int *li, int *col)
{
  *li = stmtnlines > 0 ? stmtnlines - 1 : 0;
  *col = stmtnlines > 0 ? (int)(stmtlines[*li].end - stmtlines[*li].beg) : 0;
}

// A constant still open at the statement's end is closed there.
static void closeatend()
{
  int li, endcol;
  endplace(&li, &endcol);
  if (state == AS_CHAR) {
    if (!stmttoolong) constantmsg(67, "");
    closeconst(delim, endcol, endcol, li);
    return;
  }
  if (!stmttoolong) {
    msgargs[0].setint(hcount - hremain);
    msgargs[1].setint(hcount);
    constantmsg(62, "dd");
  }
  closeconst('h', endcol, endcol, li);
}

// Assembles every line of the statement from its first.
static void assemble()
{
  int li = 0;
  for (;;) {
    int r = scanline(li);
    if (r == SC_SPLIT) break;
    const srcline &l = stmtlines[li];
    int endcol = (int)(l.end - l.beg);
    bool pad = (dialect & DIA_SUN) && ((state == AS_CHAR && !freeform && !justclosed) || state == AS_HOLL);
    if (pad && contmark != 2) {
      int n = sunpad(li);
      if (state == AS_HOLL && n > hremain) n = hremain;
      for (int i = 0; i < n; i++) putconst(' ', endcol, li);
      if (state == AS_HOLL && (hremain -= n) == 0) {
        closeconst('h', endcol, endcol, li);
        state = AS_CODE;
      }
    }
    bool ampjoin = contmark == 1;
    if (!getsrcline()) break;
    li = stmtnlines - 1;
    if (state == AS_CODE && !ampjoin) stmtflg[stmtlen] |= 2;
    if (state == AS_CODE && ampjoin && freeform) {
      const srcline &n = stmtlines[li];
      if (n.text > n.beg && n.text[-1] != '&') stmtflg[stmtlen] |= 1;
    }
  }
  if ((state == AS_CHAR && !justclosed) || state == AS_HOLL) closeatend();
  state = AS_CODE;
}

// Two newlines and a NUL end the image. They take no place: a place at or past the text's end
// is told from the statement's last line (poslincol).
static void finishimage()
{
  stmtbuf[stmtlen] = stmtbuf[stmtlen + 1] = '\n';
  stmtbuf[stmtlen + 2] = 0;
  if (stmtlen == 1) stmtflg[1] = 0; // no text: no flag
  stmtflg[stmtlen + 1] = stmtflg[stmtlen + 2] = 0;
}

static void startstate()
{
  memset(stmtflg + 1, 0, (size_t)stmtlen + 2); // what the last image flagged
  state = AS_CODE;
  plev = blev = 0;
  lasteq = lastcolon = 0;
  slashseen = false;
  full = false;
  cstart = 0;
  justclosed = false;
  allocopen = false;
  stmtlen = stmtbody = 1;
}

// The AOS '%' statements: %INCLUDE, %LIST, and the stop on any other.
static int percentline()
{
  int b = stmtbody;
  if (textbegins(b + 1, "INCLUDE")) {
    stmtpos = b + 8 < stmtlen ? b + 8 : stmtlen;
    return PRE_PINCLUDE;
  }
  if (textbegins(b + 1, "LIST")) {
    stmtpos = b + 5 < stmtlen ? b + 5 : stmtlen;
    return PRE_PLIST;
  }
  stmtpos = b + 1 < stmtlen ? b + 1 : stmtlen;
  msgloc(b);
  errmsg(35, "");
  readerstop("F-PCTLINE", "%s - Line %s\nUnknown % line (only %INCLUDE and %LIST are known). Analysis terminated.",
             stmtcurline);
}

// Reads and assembles the next statement: a prechret, PRE_LABEL with its label not yet read.
static int readstmt()
{
  for (bool retry = false;; retry = true) {
    clrstmtstate(retry ? 0 : 1); // a dropped X or Y statement is no predecessor
    startstate();
    newstmtlines();
    ifmark = 0;
    if (!getsrcline()) {
      finishimage();
      return PRE_EOF;
    }
    if (curform == FORM_AUTO) formbystmt((int)(stmtlines[0].text - stmtlines[0].beg) + 1);
    semicol = 0;
    ifmark = stmtbody;
    assemble();
    finishimage();
    if (!freeform && stmtisxy()) continue;
    if ((dialect & DIA_AOS) && !freeform && stmtbody < stmtlen && stmtbuf[stmtbody] == '%') return percentline();
    return stmtbody == 1 ? PRE_NOLABEL : PRE_LABEL;
  }
}

// The statement from its record: the flags of the last image are cleared as startstate clears
// them.
[[gnu::noinline]] static int replaystmt()
{
  clrstmtstate(1);
  memset(stmtflg + 1, 0, (size_t)stmtlen + 2);
  int r = replayload();
  finishimage();
  return r;
}

int precharb(labelrec **label)
{
  if (label) *label = nullptr;
  int r;
  if (replaymode == RM_REPLAY) {
    r = replaystmt();
  } else {
    if (replaymode != RM_OFF) replaymark();
    r = readstmt();
    if (replaymode != RM_OFF) replaykeep(r);
  }
  if (r != PRE_LABEL && r != PRE_NOLABEL && r != PRE_EOF) return r; // a '%' line placed the scan
  stmtpos = 1;
  if (r != PRE_LABEL) return r;
  gettok();
  labelrec *lab = getlabel();
  if (label) *label = lab;
  stmtpos = stmtbody;
  return PRE_LABEL;
}

bool srcposition(const char **path, int *line)
{
  if (incdepth > 0 && inctab[incdepth - 1].path)
    *path = inctab[incdepth - 1].path;
  else if (srcname)
    *path = srcname;
  else
    return false;
  *line = srclineno;
  return true;
}
