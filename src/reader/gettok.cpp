// The tokenizer: names, integers, constants and single characters read from the assembled
// statement, with one save slot for look-ahead, the expect-and-report helpers and the
// conformance checks on names.
#include "reader.h"

#include "../driver/driver.h"

int tokpos;
int toklen;
uint8_t tokkind;
uint8_t tokchar;
int tokclen;
const uint8_t *tokctext;

constexpr int DLG_SGI = 0x100;     // SGI and LAHEY: '$' does not begin a name
constexpr int DLG_LAHEY = 0x10000;
constexpr int CONSTHEAD = 5;       // marker, two length bytes, end column, end line

static int tokloc;        // the message location the last token set
static int last19line = -1; // statement line of the last message 19

struct tokslot {
  int pos, len, clen, loc;
  uint8_t kind, ch;
  const uint8_t *ctext;
};
static tokslot saved;

static bool isupperc(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The classes of a byte, looked up once a character on the per-token path: a name character, one
// that carries a note inside a name ('?', '_', '$'), one that begins a name, a constant marker,
// one that may begin a token of more than one byte. '$' begins a name only outside the SGI and
// LAHEY dialects: it has no CC_START.
enum : uint8_t { CC_NAME = 1, CC_ODD = 2, CC_START = 4, CC_CONST = 8, CC_LONG = 16 };
struct charclasstab {
  uint8_t of[256] = {};
  constexpr charclasstab()
  {
    for (int c = 'A'; c <= 'Z'; c++) of[c] = CC_NAME | CC_START | CC_LONG;
    for (int c = '0'; c <= '9'; c++) of[c] = CC_NAME | CC_LONG;
    of['_'] = of['?'] = CC_NAME | CC_ODD | CC_START | CC_LONG;
    of['$'] = CC_NAME | CC_ODD | CC_LONG;
    of['a'] = of['q'] = of['h'] = CC_CONST | CC_LONG;
  }
};
static constexpr charclasstab cclass;

bool isnamechar(uint8_t c) { return cclass.of[c] & CC_NAME; }

static bool isnamestart(uint8_t c)
{
  if (c == '$') return (dialect & (DLG_SGI | DLG_LAHEY)) == 0;
  return cclass.of[c] & CC_START;
}

// The end of the name whose first character stands at pos. What the checks on a name need is
// gathered on the way: the classes of its inner characters and, in fixed form, their blank and
// line-break flags (a free-form name ends at a flagged position). Forced inline: as a call, with
// its answers through memory, it costs more than the loop itself on the per-token path.
[[gnu::always_inline]] static inline int scanname(int pos, uint8_t *classes, uint8_t *flags)
{
  int p = pos + 1, len = stmtlen;
  uint8_t k, cls = 0, flg = 0;
  if (freeform) {
    while (p < len && ((k = cclass.of[stmtbuf[p]]) & CC_NAME) && !stmtflg[p]) cls |= k, p++;
  } else {
    while (p < len && ((k = cclass.of[stmtbuf[p]]) & CC_NAME)) cls |= k, flg |= stmtflg[p], p++;
  }
  *classes = cls;
  *flags = flg;
  return p;
}

// Classifies the token at pos without side effects: its end and type, and for a constant its
// character count. Never scans past stmtlen.
static int scantok(int pos, int *end, int *clen)
{
  if (pos >= stmtlen) {
    *end = stmtlen;
    return TT_OTHER;
  }
  uint8_t c = stmtbuf[pos];
  int p = pos + 1;
  if (isnamestart(c)) {
    uint8_t classes, flags;
    *end = scanname(pos, &classes, &flags);
    return TT_NAME;
  }
  if (isdigitc(c)) {
    while (p < stmtlen && isdigitc(stmtbuf[p])) p++;
    *end = p;
    return TT_INT;
  }
  if (cclass.of[c] & CC_CONST) {
    int n = 0;
    if (pos + 2 < stmtlen) n = (stmtbuf[pos + 1] << 8) | stmtbuf[pos + 2];
    *clen = n;
    p = pos + CONSTHEAD + n + 1;
    if (p > stmtlen) p = stmtlen; // a damaged constant ends with the statement
    *end = p;
    return c == 'h' ? TT_HOLL : TT_CHAR;
  }
  *end = p;
  return TT_OTHER;
}

static void raiseat(int pos, int number)
{
  msgloc(pos);
  condmsg(number, "");
}

// The conformance notes on the characters of a name and its inner blanks or line breaks; kept out
// of line, as the note paths below are, so that the common token costs few registers.
[[gnu::noinline]] static void namenotes(int end)
{
  if (tokchar == '?') raiseat(tokpos, 9009);
  else if (tokchar == '_' || tokchar == '$') raiseat(tokpos, 9135);
  uint8_t flags = 0;
  for (int p = tokpos + 1; p < end; p++) {
    uint8_t c = stmtbuf[p];
    if (c == '?') raiseat(p, 9009);
    else if (c == '_' && langlevel == 1) raiseat(p, 9007);
    else if (c == '$') raiseat(p, 9008);
    flags |= stmtflg[p];
  }
  msgloc(tokpos);
  // A line break inside a name is a fixed-form continuation, which may split a name anywhere (a
  // free-form name ends at a break that no '&' pair joins).
  if ((flags & 1) && stmtcurline != last19line) {
    last19line = stmtcurline;
    msgargs[0].settext((const char *)stmtbuf + tokpos, toklen);
    errmsg(19, "f");
  }
}

// Most names hold no character with a note and no inner blank: the scan that found the name's
// end tells.
static void namechecks(uint8_t classes, uint8_t flags)
{
  int end = tokpos + toklen;
  if (((classes | cclass.of[tokchar]) & CC_ODD) || flags) namenotes(end);
}

// A character or Hollerith constant token: its notes and its text.
[[gnu::noinline]] static void constnotes(int clen)
{
  if (tokkind == TT_HOLL) raiseat(tokpos, 9011);
  else if (tokchar == 'q' && langlevel == 1) raiseat(tokpos, 9010);
  if (clen == 0 && langlevel == 1) raiseat(tokpos, 9123);
  tokclen = clen;
  tokctext = stmtbuf + tokpos + CONSTHEAD;
}

// The token at pos when it may be longer than its first byte c and is no name that gettok reads
// itself: an integer, a constant, a name that begins with '$', or a '$' that begins no name.
// Kept out of line, so that the one-byte tokens cost few registers.
[[gnu::noinline]] static void longtoken(int pos, uint8_t c)
{
  if (pos < stmtlen && isnamestart(c)) {
    uint8_t classes, flags;
    stmtpos = scanname(pos, &classes, &flags);
    toklen = stmtpos - pos;
    tokkind = TT_NAME;
    namechecks(classes, flags);
    return;
  }
  int end, clen = 0;
  tokkind = (uint8_t)scantok(pos, &end, &clen);
  stmtpos = end;
  toklen = end - pos;
  if (tokkind == TT_CHAR || tokkind == TT_HOLL) {
    constnotes(clen);
    msgloc(pos);
  }
}

void gettok()
{
  if (stmtpos > stmtlen) stmtpos = stmtlen;
  int pos = stmtpos;
  uint8_t c = stmtbuf[pos];
  tokpos = tokloc = pos;
  tokchar = c;
  msgloc(pos);
  // Most tokens are an operator or a delimiter of one byte, or the end of the statement, where
  // the image holds a newline: one look-up tells. The end spans nothing and leaves the position.
  uint8_t k = cclass.of[c];
  if (!(k & CC_LONG)) {
    int one = pos < stmtlen;
    tokkind = TT_OTHER;
    stmtpos = pos + one;
    toklen = one;
    return;
  }
  if (!(k & CC_START)) {
    longtoken(pos, c);
    return;
  }
  // A name that begins with a letter, the next most common token, is read here with the class
  // of its first byte already at hand. The newline after the statement is no name character:
  // it ends the scan without a test of the length.
  int p = pos + 1;
  uint8_t cls = k, flg = 0;
  if (freeform) {
    while (((k = cclass.of[stmtbuf[p]]) & CC_NAME) && !stmtflg[p]) cls |= k, p++;
  } else {
    while ((k = cclass.of[stmtbuf[p]]) & CC_NAME) cls |= k, flg |= stmtflg[p], p++;
  }
  stmtpos = p;
  toklen = p - pos;
  tokkind = TT_NAME;
  if ((cls & CC_ODD) || flg) namenotes(p);
}

// The classifier's reading of the name at stmtpos, whose characters before from it knows to be
// name characters: the name, read as gettok reads it, when no ':' and letter follow it. Then
// its notes are not due here (the handler reads the name again and reports them) and its end is
// found by a loop that gathers nothing else. Answers false, reading nothing, when a ':' and a
// letter follow: the name may be a construct's, for gettok to read with its notes.
bool plainname(int from)
{
  int pos = stmtpos, end = from, len = stmtlen;
  if (freeform) {
    while (end < len && (cclass.of[stmtbuf[end]] & CC_NAME) && !stmtflg[end]) end++;
  } else {
    while (end < len && (cclass.of[stmtbuf[end]] & CC_NAME)) end++;
  }
  if (stmtbuf[end] == ':' && isupperc(stmtbuf[end + 1])) return false;
  tokpos = tokloc = pos;
  tokchar = stmtbuf[pos];
  tokkind = TT_NAME;
  toklen = end - pos;
  stmtpos = end;
  msgloc(pos);
  return true;
}

void peektok(int *pos, int *start, int *len, int *type)
{
  int p = *pos > stmtlen ? stmtlen : *pos;
  int end, clen = 0;
  *type = scantok(p, &end, &clen);
  *start = p;
  *len = end - p;
  *pos = end;
}

void savetok()
{
  saved = {tokpos, toklen, tokclen, tokloc, tokkind, tokchar, tokctext};
}

void resttok()
{
  tokpos = saved.pos;
  toklen = saved.len;
  tokclen = saved.clen;
  tokkind = saved.kind;
  tokchar = saved.ch;
  tokctext = saved.ctext;
  tokloc = saved.loc;
  msgloc(tokloc);
  if (!tokiseos()) stmtpos = tokpos + toklen;
}

void chknamelen(int n)
{
  if (n <= 6) return;
  bool rules2003 = langlevel != 1 && f2003rules;
  if (rules2003) {
    if (n >= 64) condmsg(9001, "");
    return;
  }
  if (n <= 31) {
    if (langlevel == 1) condmsg(9000, "");
  } else if (n == 32) {
    condmsg(9001, "");
  } else if (n <= 36) {
    condmsg(9129, "");
  } else {
    condmsg(9130, "");
  }
}

// Reads to the ')' closing an open '(' (or to the end); with stopcomma also after a ',' at depth 1.
static void skipto(bool stopcomma)
{
  int depth = 1;
  for (;;) {
    gettok();
    if (tokiseos()) return;
    if (tokkind != TT_OTHER) continue;
    if (tokchar == '(') depth++;
    else if (tokchar == ')' && --depth == 0) return;
    else if (tokchar == ',' && stopcomma && depth == 1) return;
  }
}

void skipparen() { skipto(false); }
void skiparg() { skipto(true); }


int expeos(int read)
{
  if (read == 1) gettok();
  if (tokiseos()) return 0;
  errmsg(20, "");
  return -1;
}

int explpar(int read)
{
  if (read == 1) gettok();
  if (tokis('(')) return 0;
  errmsg(17, "");
  return -2;
}

int exprpar(int read)
{
  if (read == 1) gettok();
  if (tokis(')')) return 0;
  errmsg(7, "");
  return -2;
}

int expdcolon(int read)
{
  if (read == 1) gettok();
  if (tokis(':') && stmtpos < stmtlen && stmtbuf[stmtpos] == ':') {
    gettok();
    return 0;
  }
  errmsg(616, "");
  return -2;
}

static uint8_t upperc(uint8_t c) { return c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c; }

int optkeyw(const char *keyword)
{
  msgloc(stmtpos);
  if (!keyword || !*keyword || stmtpos >= stmtlen) return 0;
  int n = 0;
  while (keyword[n]) n++;
  if (freeform) {
    savetok();
    gettok();
    bool same = tokkind == TT_NAME && toklen == n;
    for (int i = 0; same && i < n; i++) same = stmtbuf[tokpos + i] == upperc((uint8_t)keyword[i]);
    if (same) return 1;
    resttok();
    return 0;
  }
  if (stmtpos + n > stmtlen) return 0;
  for (int i = 0; i < n; i++)
    if (stmtbuf[stmtpos + i] != upperc((uint8_t)keyword[i])) return 0;
  stmtpos += n;
  return 1;
}
