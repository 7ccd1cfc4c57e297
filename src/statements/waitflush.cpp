// WAIT and FLUSH: the unit, then keyword items, each keyword at most once (UNIT and DONE count as
// one); unit, DONE and ID values are integer expressions, END, EOR and ERR labels, IOMSG and
// IOSTAT variables that are set, ASYNCHRONOUS a character constant.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

#include <cstring>

// The keywords and the value each takes; the flag bit is shared by keywords that exclude each other.
enum wfvalue { WF_INT, WF_LABEL, WF_VAR, WF_CHAR };

struct wfkey {
  const char *keyword;
  uint8_t value; // wfvalue
  uint8_t flag;  // bit number of the repeat flag
  uint8_t wait;  // known to WAIT
  uint8_t flush; // known to FLUSH
};

static const wfkey wfkeys[] = {
  {"UNIT",         WF_INT,   0, 1, 1},
  {"DONE",         WF_INT,   0, 1, 0},
  {"END",          WF_LABEL, 1, 1, 0},
  {"EOR",          WF_LABEL, 2, 1, 0},
  {"ERR",          WF_LABEL, 3, 1, 1},
  {"ID",           WF_INT,   4, 1, 0},
  {"IOMSG",        WF_VAR,   5, 1, 1},
  {"IOSTAT",       WF_VAR,   6, 1, 1},
  {"ASYNCH",       WF_CHAR,  7, 1, 0},
  {"ASYNCHRONOUS", WF_CHAR,  7, 1, 0},
};

static const wfkey *wffind(bool wait)
{
  for (const wfkey &k : wfkeys) {
    int n = (int)strlen(k.keyword);
    if ((wait ? k.wait : k.flush) && toklen == n && memcmp(stmtbuf + tokpos, k.keyword, (size_t)n) == 0) return &k;
  }
  return nullptr;
}

// An integer expression, referenced; 858 only for a type known not to be an integer.
static bool intvalue()
{
  int pos = stmtpos;
  if (!expr(EX_VALUE)) return false;
  int kw = typkwcode(expres.type.code);
  if (expres.type.code != DT_UNK && expres.type.code != DT_IC && kw != TK_INTEGER && kw != TK_BYTE) {
    msgloc(pos);
    errmsg(858, "");
    return false;
  }
  return true;
}

static bool wfvalue(int value)
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (value == WF_INT) return intvalue();
  gettok();
  if (value == WF_LABEL) {
    if (tokkind != TT_INT) {
      errmsg(43, "");
      return false;
    }
    labelrec *label = getlabel();
    if (local_checks_on && label) {
      uselabel(label, LBL_BRANCH);
      flow_cond_jump(label);
    }
    return true;
  }
  if (value == WF_CHAR) {
    if (tokkind != TT_CHAR) {
      errmsg(868, "");
      return false;
    }
    return true;
  }
  if (tokkind != TT_NAME) {
    errmsg(3, "");
    return false;
  }
  stmtpos = start;
  uint32_t cls = expr(EX_SCALAR);
  if (!cls) return false;
  iomarkdesig(cls, QB_SET, start);
  return true;
}

// One keyword item at its keyword token; false when the statement is given up.
static bool wfitem(bool wait, uint32_t *seen)
{
  const wfkey *k = tokkind == TT_NAME ? wffind(wait) : nullptr;
  if (tokkind == TT_NAME && !k) {
    msgargs[0].settext((const char *)stmtbuf + tokpos, toklen);
    errmsg(232, "f");
  }
  gettok();
  if (!tokis('=')) {
    errmsg(861, "");
    return false;
  }
  if (nextchar(stmtpos) == '=') {
    gettok();
    errmsg(28, "");
    return false;
  }
  uint8_t c = nextchar(stmtpos);
  if (c == ',' || c == ')' || c == '\n') {
    errmsg(28, "");
    return false;
  }
  if (!k) {
    int pos = stmtpos;
    uint32_t cls = expr(EX_VALUE | EX_SCALAR | EX_ARRAY);
    if (cls) iomarkdesig(cls, QB_INDET, pos);
    return cls != 0;
  }
  if (*seen & (1u << k->flag)) errmsg(860, "");
  *seen |= 1u << k->flag;
  return wfvalue(k->value);
}

static void waitflush(bool wait)
{
  if (!stmtorderkind(curkind) || passno == 0) return;
  gettok();
  if (!tokis('(')) {
    errmsg(17, "");
    return;
  }
  uint32_t seen = 0;
  bool aftercomma = false;
  for (bool first = true;; first = false) {
    int p = stmtpos, start, len, type;
    peektok(&p, &start, &len, &type);
    bool keyword = type == TT_NAME && nextchar(p) == '=' && nextchar(p + 1) != '=';
    bool closes = type == TT_OTHER && len == 1 && stmtbuf[start] == ')';
    if (first && !keyword && !closes && start < stmtlen && stmtbuf[start] != '=') {
      if (!intvalue()) return;
      seen |= 1;
    } else {
      gettok();
      if (tokiseos()) {
        errmsg(aftercomma ? 856 : 7, "");
        return;
      }
      if (tokis(')')) {
        if (aftercomma) errmsg(42, "");
        break;
      }
      if (tokis('=') || !keyword) {
        errmsg(861, "");
        return;
      }
      if (!wfitem(wait, &seen)) return;
    }
    gettok();
    aftercomma = tokis(',');
    if (aftercomma) continue;
    if (tokis(')')) break;
    errmsg(tokiseos() ? 7 : 25, "");
    return;
  }
  expeos(1);
}

void shwait() { waitflush(true); }
void shflush() { waitflush(false); }
