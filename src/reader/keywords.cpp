// The keyword classifier: the statement keyword table with its index by first letter, and the
// match of the statement text against it, construct names included.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstring>

const stmtkey stmtkeys[NSTMTKEYS + 1] = {
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) \
  {kw, ty, io, db, SK_##kind, f77, f90, latest, own},
#include "stmtkeys.def"
#undef STMTKEY
  {" ", 0, 0, 0, SK_NONE, 0, 0, 0, 0},
};

int keyindex[NKEYINDEX];
static bool indexbuilt;

// The rows of each first letter again by the keyword's second character (A..Z, then any other),
// last row first as the search takes them: a statement is matched against the few rows that can
// fit it.
constexpr int NSECOND = 27;
static int16_t pairstart[26 * NSECOND + 1];
static int16_t pairrows[NSTMTKEYS * NSECOND];
static const stmtkey *bykind[NSTMTKEYS + 1];

// Each row's keyword again for the match: its length and its first eight bytes, with a mask of
// the bytes it has among them, tested against eight statement bytes at one compare.
constexpr int PROBEBYTES = 8;
struct keyprobe {
  uint64_t head, mask;
  int len;
};
static keyprobe probes[NSTMTKEYS];

constexpr int DLG_SGI = 0x100;
constexpr int DLG_LAHEY = 0x10000;

static int secondclass(uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' : NSECOND - 1; }

// A keyword of one letter could follow any second character: it goes into every list.
static void indexpairs()
{
  int n = 0;
  for (int letter = 0; letter < 26; letter++)
    for (int second = 0; second < NSECOND; second++) {
      pairstart[letter * NSECOND + second] = (int16_t)n;
      for (int r = keyindex[letter + 1] - 1; r >= keyindex[letter]; r--) {
        uint8_t c = (uint8_t)stmtkeys[r].keyword[1];
        if (c == 0 || secondclass(c) == second) pairrows[n++] = (int16_t)r;
      }
    }
  pairstart[26 * NSECOND] = (int16_t)n;
}

static void indexprobes()
{
  static const uint8_t ones[PROBEBYTES] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  for (int r = 0; r < NSTMTKEYS; r++) {
    keyprobe &k = probes[r];
    k.len = (int)strlen(stmtkeys[r].keyword);
    size_t n = k.len < PROBEBYTES ? (size_t)k.len : PROBEBYTES;
    k.head = k.mask = 0;
    memcpy(&k.head, stmtkeys[r].keyword, n);
    memcpy(&k.mask, ones, n);
  }
}

void indexkey()
{
  int r = 0;
  for (int i = 0; i < 26; i++) {
    keyindex[i] = r;
    while (r < NSTMTKEYS && stmtkeys[r].keyword[0] == 'A' + i) r++;
  }
  keyindex[26] = r;
  indexpairs();
  indexprobes();
  for (const stmtkey *&k : bykind) k = nullptr;
  if (r != NSTMTKEYS || stmtkeys[r].keyword[0] != ' ' || stmtkeys[r].keyword[1] != 0) interr("indexkey");
  for (int k = 0; k < NSTMTKEYS; k++) {
    int kind = stmtkeys[k].kind;
    if (kind < 1 || kind > NSTMTKEYS || bykind[kind]) interr("indexkey");
    bykind[kind] = &stmtkeys[k];
  }
  indexbuilt = true;
}

const stmtkey *kindkey(int kind)
{
  if (!indexbuilt) indexkey();
  return kind >= 1 && kind <= NSTMTKEYS ? bykind[kind] : nullptr;
}

// The eight statement bytes from pos (those past the buffer's end as zeros) for the keyword
// match: bytes past the statement's end may stand among them, the match masks them off.
static uint64_t probewindow(int pos)
{
  uint64_t w = 0;
  int room = STMTBUFSIZE + 3 - pos;
  if (room >= PROBEBYTES) memcpy(&w, stmtbuf + pos, PROBEBYTES); // one load
  else memcpy(&w, stmtbuf + pos, (size_t)room);
  return w;
}

// The keyword of row r matches when its whole text stands at pos, w holding the bytes from pos;
// answers the position after it, or 0.
static int keymatch(int r, int pos, uint64_t w)
{
  const keyprobe &k = probes[r];
  if (k.len > stmtlen - pos || (w & k.mask) != k.head) return 0;
  const char *kw = stmtkeys[r].keyword;
  for (int i = PROBEBYTES; i < k.len; i++)
    if (stmtbuf[pos + i] != (uint8_t)kw[i]) return 0;
  return pos + k.len;
}

// In free form a keyword ends where a blank or line break stood, or before a non-name character.
static bool freekeyend(int p)
{
  if (p >= stmtlen || stmtflg[p]) return true;
  uint8_t c = stmtbuf[p];
  bool name = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?' || c == '_';
  if (c == '$') name = (dialect & DLG_SGI) != 0;
  return !name;
}

// Reads a leading "name:" and answers its length, or 0 when the statement has none.
static int probectname()
{
  ctnameprobe = true;
  gettok();
  ctnameprobe = false;
  if (tokkind != TT_NAME) return 0;
  if (stmtbuf[stmtpos] != ':' || stmtbuf[stmtpos + 1] < 'A' || stmtbuf[stmtpos + 1] > 'Z') return 0;
  if (langlevel != 2 && !(langlevel == 1 && (dialect & DLG_LAHEY))) return 0;
  return toklen;
}

static bool namedconstruct(int kind)
{
  return kind == SK_IF || kind == SK_DO || kind == SK_SELECTCASE || kind == SK_WHERE ||
         kind == SK_BLOCK || kind == SK_FORALL;
}

static void keepctname(int namepos, int namelen, int kind)
{
  int n = namelen < CTNAMELEN ? namelen : CTNAMELEN;
  ctname = (char *)qmalloc(localpool, (size_t)n + 1);
  for (int i = 0; i < n; i++) ctname[i] = (char)stmtbuf[namepos + i];
  ctname[n] = 0;
  if (veldamode && reportpass && zebfp) {
    char line[1200];
    int n = snprintf(line, sizeof line, "L %s %d %d %s %d %d\n", getfnameWithDir(curfile), stmtline,
                     kind, ctname, 2, nestdepth + 1);
    iwrite(zebfp, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
  }
}

const stmtkey *findkey()
{
  if (!indexbuilt) indexkey();
  int start = stmtpos;
  tokpos = start;
  msgloc(start);
  clrstmt();
  ctname = nullptr;
  uint8_t c = stmtbuf[start];
  if (start >= stmtlen || c < 'A' || c > 'Z') return nullptr;

  int namelen = probectname();
  int keypos = namelen ? stmtpos + 1 : start;
  const stmtkey *row = nullptr;
  int after = 0;
  c = stmtbuf[keypos];
  if (c >= 'A' && c <= 'Z') {
    int second = keypos + 1 < stmtlen ? secondclass(stmtbuf[keypos + 1]) : NSECOND - 1;
    int list = (c - 'A') * NSECOND + second;
    uint64_t w = probewindow(keypos);
    for (int i = pairstart[list]; i < pairstart[list + 1]; i++) {
      int r = pairrows[i];
      after = keymatch(r, keypos, w);
      if (after && (!freeform || freekeyend(after))) {
        row = &stmtkeys[r];
        break;
      }
    }
  }
  if (!row) {
    stmtpos = tokpos = start;
    msgloc(start);
    return nullptr;
  }
  if (namelen) {
    if (!namedconstruct(row->kind)) {
      msgloc(start);
      errmsg(706, "");
    } else {
      keepctname(start, namelen, row->kind);
    }
  }
  stmtpos = after;
  tokpos = keypos;
  msgloc(keypos);
  setstmt(row);
  return row;
}
