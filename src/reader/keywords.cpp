// The keyword classifier: the statement keyword table with its index by first letter, and the
// match of the statement text against it, construct names included.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <utility>

constexpr stmtkey stmtkeys[NSTMTKEYS + 1] = {
#define STMTKEY(kw, ty, io, db, kind, num, f77, f90, latest, own) \
  {kw, ty, io, db, SK_##kind, f77, f90, latest, own},
#include "stmtkeys.def"
#undef STMTKEY
  {" ", 0, 0, 0, SK_NONE, 0, 0, 0, 0},
};

int keyindex[NKEYINDEX];
static bool indexbuilt;

// The rows that can fit a statement, by its first three characters (a letter, then A..Z or any
// other, twice), each list with the probe of every row: the first eight bytes of the keyword and
// a mask of those it has, tested against eight statement bytes at one compare. Only keywords of
// which one begins the other can both stand at a place, and the longer must be tried first; the
// rest of a list is free, and the shorter keywords, the common statements among them, go first.
// The lists depend on the table alone: they are built by the compiler, not at every start.
constexpr int NCLASS = 27;
constexpr int NLISTS = 26 * NCLASS * NCLASS;
constexpr int MAXLISTROWS = 512; // list entries: a two-letter keyword fills every list of its pair
constexpr int PROBEBYTES = 8;
struct keyprobe {
  uint64_t head, mask;
  int16_t len, row;
};
static bool keyletters[NSTMTKEYS]; // a fixed-form name that begins with the keyword runs on past it
static const stmtkey *bykind[MAXSTMTKIND + 1];

constexpr int DLG_SGI = 0x100;
constexpr int DLG_LAHEY = 0x10000;

// A character's class in the list index: its letter, or NCLASS - 1 for any other.
struct classtab {
  uint8_t of[256] = {};
  constexpr classtab()
  {
    for (int c = 0; c < 256; c++) of[c] = c >= 'A' && c <= 'Z' ? (uint8_t)(c - 'A') : (uint8_t)(NCLASS - 1);
  }
};
static constexpr classtab keyclass;

static constexpr int charclass(uint8_t c) { return keyclass.of[c]; }

static constexpr int keylen(int r)
{
  int n = 0;
  while (stmtkeys[r].keyword[n]) n++;
  return n;
}

// Keyword r begins with the first len characters of keyword i.
static constexpr bool beginswith(int i, int r, int len)
{
  for (int k = 0; k < len; k++)
    if (stmtkeys[i].keyword[k] != stmtkeys[r].keyword[k]) return false;
  return true;
}

// The order of row r in its lists: after every longer keyword that begins with its own (all of
// its letter, rows from..to), then by length.
constexpr int RANKSTEP = 100; // more than any keyword's length
static constexpr int listrank(int r, int from, int to)
{
  int count = 0, len = keylen(r);
  for (int i = from; i < to; i++)
    if (keylen(i) > len && beginswith(i, r, len)) count++;
  return count * RANKSTEP + len;
}

// The probe of row r: its first bytes as an eight-byte load of the statement would hold them.
static constexpr keyprobe probeof(int r)
{
  keyprobe k{0, 0, (int16_t)keylen(r), (int16_t)r};
  int n = k.len < PROBEBYTES ? k.len : PROBEBYTES;
  for (int i = 0; i < n; i++) {
    int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (PROBEBYTES - 1 - i);
    k.head |= (uint64_t)(uint8_t)stmtkeys[r].keyword[i] << shift;
    k.mask |= (uint64_t)0xff << shift;
  }
  return k;
}

struct keylists {
  int first[NKEYINDEX] = {}; // the first row of each letter, then the blank row
  int16_t start[NLISTS + 1] = {};
  keyprobe probes[MAXLISTROWS] = {};
  bool ok = true; // every keyword has two characters or more and the entries fit
};

static constexpr keylists buildlists()
{
  keylists t{};
  int *first = t.first, r = 0;
  for (int i = 0; i < 26; i++) {
    first[i] = r;
    while (r < NSTMTKEYS && stmtkeys[r].keyword[0] == 'A' + i) r++;
  }
  first[26] = r;
  for (int k = 0; k < NSTMTKEYS; k++)
    if (keylen(k) < 2 || keylen(k) >= RANKSTEP) t.ok = false; // one letter would fill every list of its letter
  int n = 0;
  for (int pair = 0; pair < 26 * NCLASS; pair++) {
    int letter = pair / NCLASS, second = pair % NCLASS;
    int16_t rows[NSTMTKEYS] = {};
    int rank[NSTMTKEYS] = {};
    int m = 0;
    for (int k = first[letter]; k < first[letter + 1]; k++) {
      if (charclass((uint8_t)stmtkeys[k].keyword[1]) != second) continue;
      rows[m] = (int16_t)k;
      rank[m] = listrank(k, first[letter], first[letter + 1]);
      for (int j = m++; j > 0 && rank[j - 1] > rank[j]; j--) { // by rank, table order among equals
        std::swap(rank[j - 1], rank[j]);
        std::swap(rows[j - 1], rows[j]);
      }
    }
    for (int third = 0; third < NCLASS; third++) {
      t.start[pair * NCLASS + third] = (int16_t)n;
      for (int i = 0; i < m; i++) {
        const char *kw = stmtkeys[rows[i]].keyword;
        if (kw[2] != 0 && charclass((uint8_t)kw[2]) != third) continue;
        if (n == MAXLISTROWS) {
          t.ok = false;
          return t;
        }
        t.probes[n++] = probeof(rows[i]);
      }
    }
  }
  t.start[NLISTS] = (int16_t)n;
  return t;
}

static constexpr keylists keylist = buildlists();
static_assert(keylist.ok, "a keyword of one character, or more list entries than MAXLISTROWS");
static constexpr const int16_t *liststart = keylist.start;
static constexpr const keyprobe *listprobes = keylist.probes;

static void markletters()
{
  for (int r = 0; r < NSTMTKEYS; r++) {
    keyletters[r] = true;
    for (const char *p = stmtkeys[r].keyword; *p; p++) keyletters[r] &= *p >= 'A' && *p <= 'Z';
  }
}

void indexkey()
{
  for (int i = 0; i < NKEYINDEX; i++) keyindex[i] = keylist.first[i];
  int r = keyindex[26];
  markletters();
  for (const stmtkey *&k : bykind) k = nullptr;
  if (r != NSTMTKEYS || stmtkeys[r].keyword[0] != ' ' || stmtkeys[r].keyword[1] != 0) interr("indexkey");
  for (int k = 0; k < NSTMTKEYS; k++) {
    int kind = stmtkeys[k].kind;
    if (kind < 1 || kind > MAXSTMTKIND || bykind[kind]) interr("indexkey");
    bykind[kind] = &stmtkeys[k];
  }
  indexbuilt = true;
}

const stmtkey *kindkey(int kind)
{
  if (!indexbuilt) indexkey();
  return kind >= 1 && kind <= MAXSTMTKIND ? bykind[kind] : nullptr;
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

// The keyword of probe k matches when its whole text stands at pos, w holding the bytes from
// pos; answers the position after it, or 0.
static int keymatch(const keyprobe &k, int pos, uint64_t w)
{
  if ((w & k.mask) != k.head || k.len > stmtlen - pos) return 0;
  const char *kw = stmtkeys[k.row].keyword;
  for (int i = PROBEBYTES; i < k.len; i++)
    if (stmtbuf[pos + i] != (uint8_t)kw[i]) return 0;
  return pos + k.len;
}

// In free form a keyword ends where a blank or line break stood, or before a non-name character.
bool freekeyend(int p)
{
  if (p >= stmtlen || stmtflg[p]) return true;
  uint8_t c = stmtbuf[p];
  bool name = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?' || c == '_';
  if (c == '$') name = (dialect & DLG_SGI) != 0;
  return !name;
}

// After a leading name read with its notes (a ':' and a letter follow it): its length when it
// is a construct name, else 0.
static int ctnamelen()
{
  if (tokkind != TT_NAME) return 0;
  if (stmtbuf[stmtpos] != ':' || stmtbuf[stmtpos + 1] < 'A' || stmtbuf[stmtpos + 1] > 'Z') return 0;
  if (langlevel != 2 && !(langlevel == 1 && (dialect & DLG_LAHEY))) return 0;
  return toklen;
}

// The row whose keyword stands at keypos, with the position after it in *after; null when none.
// The image ends with two newlines, of the class of no letter: the two bytes after keypos are
// there to be read. Inline: the classifier's one step for every keyword statement.
[[gnu::always_inline]] static inline const stmtkey *matchrow(int keypos, int *after)
{
  const uint8_t *t = stmtbuf + keypos;
  if (t[0] < 'A' || t[0] > 'Z') return nullptr;
  int list = ((t[0] - 'A') * NCLASS + charclass(t[1])) * NCLASS + charclass(t[2]);
  uint64_t w = probewindow(keypos);
  for (const keyprobe *k = listprobes + liststart[list], *e = listprobes + liststart[list + 1]; k < e; k++) {
    int end = keymatch(*k, keypos, w);
    if (end && (!freeform || freekeyend(end))) {
      *after = end;
      return &stmtkeys[k->row];
    }
  }
  return nullptr;
}

static bool namedconstruct(int kind)
{
  return kind == SK_IF || kind == SK_DO || kind == SK_SELECTCASE || kind == SK_WHERE ||
         kind == SK_BLOCK || kind == SK_FORALL || kind == SK_ASSOCIATE || kind == SK_CRITICAL ||
         kind == SK_SELECTTYPE;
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

  // The keyword is sought at the start first: most statements have no construct name, and a
  // fixed-form name that begins with a keyword of letters is read on from its end.
  int after = 0, namelen = 0, keypos = start;
  const stmtkey *row = matchrow(start, &after);
  int from = row && !freeform && keyletters[row - stmtkeys] ? after : start + 1;
  if (!plainname(from)) {
    gettok();
    namelen = ctnamelen();
    if (namelen) {
      keypos = stmtpos + 1;
      row = matchrow(keypos, &after);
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
