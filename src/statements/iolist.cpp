// I/O lists: items of input lists are set, items of output lists referenced, DATA object lists go
// to the DATA object parser; parenthesised groups are nested lists or implied DO loops, whose
// control variable is set before the inner list is analysed.
#include "statements.h"

#include "../driver/driver.h"
#include "../expr/expr.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

constexpr int IOGROUPDEPTH = 200; // nested groups analysed as lists; deeper ones are expressions

static int groupdepth; // groups open in the item being analysed
int dataimpdo;         // implied DOs of a DATA object list open



static bool isopen(uint8_t c) { return c == '(' || c == '['; }
static bool isclose(uint8_t c) { return c == ')' || c == ']'; }

// The end of the item at the scan position: a comma at its own level ("/" too for DATA objects)
// or the list's end; -1 after a message.
static int itemend(uint32_t mode, int stop)
{
  int p = stmtpos, depth = 0, start, len, type;
  while (p < stop) {
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER || len != 1) continue;
    uint8_t c = stmtbuf[start];
    if (isopen(c)) {
      depth++;
    } else if (isclose(c)) {
      if (depth-- == 0) {
        msgloc(start);
        errmsg(157, "");
        return -1;
      }
    } else if (depth == 0 && (c == ',' || (c == '/' && (mode & IOL_DATA)))) {
      return start;
    }
  }
  if (depth > 0) {
    msgloc(stop < stmtlen ? stop : stmtlen);
    errmsg(7, "");
    return -1;
  }
  return stop;
}

int iolist(uint32_t mode, int end)
{
  int stop = end > 0 && end < stmtlen ? end : stmtlen;
  // A lone leading marker is passed over; a name that begins with one is an item.
  uint8_t c = nextchar(stmtpos);
  bool marker = c == '?' || c == '_' || (c == '$' && !(dialect & DIA_SGI));
  if (stmtpos < stop && marker && !isnamechar(nextchar(stmtpos + 1))) stmtpos++;
  for (;;) {
    int e = itemend(mode, stop);
    if (e < 0 || !iosublist(mode, e)) return 0;
    stmtpos = e;
    if (e >= stop || stmtbuf[e] != ',') return 1;
    stmtpos = e + 1;
  }
}

int iolistopt(uint32_t mode)
{
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (start >= stmtlen) return 1;
  return iolist(mode, 0);
}

// The ")" matching the "(" at open, before end; -1 when it is not there.
static int closing(int open, int end)
{
  int p = open, depth = 0, start, len, type;
  while (p < end) {
    peektok(&p, &start, &len, &type);
    if (type != TT_OTHER || len != 1) continue;
    if (isopen(stmtbuf[start])) depth++;
    else if (isclose(stmtbuf[start]) && --depth == 0) return start;
  }
  return -1;
}

// The control variable of an implied DO in the group open..close: a name followed by "=" right
// after a comma of the group's own level; 0 none. *comma receives that comma's position.
static int dovariable(int open, int close, int *comma)
{
  int p = open + 1, depth = 0, start, len, type;
  bool aftercomma = false;
  while (p < close) {
    peektok(&p, &start, &len, &type);
    if (type == TT_NAME && depth == 0 && aftercomma && nextchar(p) == '=' && nextchar(p + 1) != '=') return start;
    aftercomma = false;
    if (type != TT_OTHER || len != 1) continue;
    uint8_t c = stmtbuf[start];
    if (isopen(c)) depth++;
    else if (isclose(c)) depth--;
    else if (c == ',' && depth == 0) {
      aftercomma = true;
      *comma = start;
    }
  }
  return 0;
}

// One bound of the loop control, followed by "," (more) or the group's ")"; *known tells whether
// its value is known, in *v.
static bool dobound(int close, bool more, bool *known, int64_t *v)
{
  if (!expr(EX_VALUE)) return false;
  *known = *known && expres.known && intvalr(&expres.type, &expres.value, v);
  gettok();
  if (more && tokis(',')) return true;
  if (!more && tokpos == close) return true;
  if (more) errmsg(36, "");
  else errmsg(7, "");
  return false;
}

static int implieddo(uint32_t mode, int open, int var, int comma, int close, int end)
{
  stmtpos = var;
  if (!expr(EX_SCALAR) || !expres.sym) return 0;
  markuse(expres.sym, QB_SET | QB_REF, var);
  if (mode & IOL_DATA) dataok = 0;
  locsym *control = expres.sym;
  gettok(); // the "=" found with the variable
  bool known = true;
  int64_t first = 0, last = 0, step = 1;
  bool done = dobound(close, true, &known, &first) && expr(EX_VALUE);
  if (done) {
    known = known && expres.known && intvalr(&expres.type, &expres.value, &last);
    gettok();
    if (tokis(',')) done = dobound(close, false, &known, &step);
    else if (tokpos != close) errmsg(7, ""), done = false;
  }
  stmtpos = open + 1;
  groupdepth++;
  if (mode & IOL_DATA) {
    dataimpdo++;
    dataloopopen(control, done && known, first, last, step);
  }
  int r = iolist(mode, comma);
  if (mode & IOL_DATA) {
    dataloopclose();
    dataimpdo--;
  }
  groupdepth--;
  stmtpos = end;
  return r;
}

// The classes of an output item: values and designators, at Fortran 90 level in WRITE, PRINT and
// INQUIRE also sections, array values and structure values.
static uint32_t outclasses()
{
  uint32_t cls = EX_VALUE | EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR;
  if (langlevel != 1 && (isstmt(SK_WRITE) || isstmt(SK_PRINT) || isstmt(SK_INQUIRE)))
    cls |= EX_SECTION | EX_STRUCTSECT | EX_ARRAYEXPR | EX_STRUCTCONS | EX_DTVALUE | EX_DTARRAY;
  return cls;
}

// A DATA object; the parser leaves the token after it read.
static int dataitem()
{
  if (!dataobj()) {
    dataok = 0;
    return 0;
  }
  stmtpos = tokpos;
  return 1;
}

static int plainitem(uint32_t mode, int end)
{
  int pos = stmtpos;
  bool out = (mode & IOL_OUTPUT) != 0;
  if (mode & IOL_DATA) {
    if (!dataitem()) return 0;
  } else {
    if (!out && !(mode & IOL_INPUT)) interr("iosublist");
    uint32_t cls = expr(out ? outclasses() : EX_SCALAR | EX_ARRAY | EX_STRUCT | EX_STRUCTARR);
    if (!cls) return 0;
    iomarkdesig(cls, out ? QB_REF : QB_SET, pos);
  }
  int p = stmtpos, start, len, type;
  peektok(&p, &start, &len, &type);
  if (start < end) {
    msgloc(start);
    errmsg(36, "");
  }
  stmtpos = end;
  return 1;
}

int iosublist(uint32_t mode, int end)
{
  int open = stmtpos;
  // "(/" opens an array constructor, an item of its own, and no group.
  bool constructor = langlevel != 1 && nextchar(open + 1) == '/';
  if (nextchar(open) == '(' && !constructor && groupdepth < IOGROUPDEPTH) {
    int close = closing(open, end);
    bool whole = close == end - 1;
    int comma = 0, var = whole ? dovariable(open, close, &comma) : 0;
    if (var) return implieddo(mode, open, var, comma, close, end);
    if (close > 0 && (whole || !(mode & IOL_OUTPUT))) {
      stmtpos = open + 1;
      groupdepth++;
      int r = iolist(mode, close);
      groupdepth--;
      if (!r) return 0;
      if (!whole) {
        msgloc(close + 1);
        errmsg(36, "");
      }
      stmtpos = end;
      return 1;
    }
  }
  return plainitem(mode, end);
}
