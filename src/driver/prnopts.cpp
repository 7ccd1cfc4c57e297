// The options summary that heads every report, level by level, and the same settings as switch
// texts for the database writer. Values holding the customer-mode word are never shown.
#include "driver.h"

#include <cstring>

static const char *const levelheads[] = {
  "", "Default options: ", "User options: ", "Local options: ", "Expanded options: ",
  "Command options: ",
};
static const char custword[] = "tez4170";

static int column; // output column while the summary is printed

static void put(const char *text)
{
  outstr(text);
  column += (int)strlen(text);
}

int prnoptlevel(int level)
{
  put(levelheads[level]);
  return (int)strlen(levelheads[level]);
}

void prnoptitem(const char *prefix, const char *wrapprefix, const char *text, int indent)
{
  int need = (int)(strlen(prefix) + strlen(text));
  if (column + need >= pagewidth && column > indent) {
    outstr("\n");
    column = 0;
    for (int i = 0; i < indent; i++) put(" ");
    prefix = wrapprefix;
  }
  put(prefix);
  put(text);
}

// A value that occurs again later in its list is shown at its last place only.
static bool repeated(const optval *v)
{
  for (const optval *w = v->next; w; w = w->next)
    if (strcmp(w->text, v->text) == 0) return true;
  return false;
}

static bool shown(const optval *v) { return !repeated(v) && !strstr(v->text, custword); }

static bool isvalueswitch(const swdef &row) { return !(row.flags & SW_BOOL); }

// The items of one row at one level; answers the indent once the heading is out.
static int prnrow(const optslot *opts, const swdef &row, int level, int indent)
{
  const optslot &slot = opts[row.slot];
  char sw[4] = {' ', '-', row.letter, 0};
  bool listed = isvalueswitch(row) && slot.state == OS_ON;
  if (!listed && (row.flags & SW_OPTVAL)) return indent;
  if (!listed) {
    if (slot.level != level) return indent;
    bool on = slot.state == OS_ON && !(row.letter == 'x' && xrefimplied);
    if (!indent) indent = prnoptlevel(level);
    if (on) prnoptitem(sw, sw, "", indent);
    else prnoptitem(" --", " --", sw + 2, indent);
    return indent;
  }
  bool first = true;
  for (const optval *v = slot.values; v; v = v->next) {
    if (v->level != level || !shown(v)) continue;
    if (!indent) indent = prnoptlevel(level);
    prnoptitem(first ? sw : ",", sw, v->text, indent);
    first = false;
  }
  return indent;
}

void prnopts(optslot *opts)
{
  column = 0;
  for (int level = OL_DEFAULT; level <= OL_COMMAND; level++) {
    int indent = 0;
    for (int i = 0; i < nswitches; i++)
      if (switchtab[i].letter != ' ') indent = prnrow(opts, switchtab[i], level, indent);
    if (indent) {
      outstr("\n");
      column = 0;
    }
  }
}

// One switch text in the "cmmdline" pool: dashes, the letter, then the text.
static char *switchtext(const char *dashes, char letter, const char *text)
{
  size_t nd = strlen(dashes), nt = strlen(text);
  char *s = optcopy(nullptr, nd + 1 + nt);
  memcpy(s, dashes, nd);
  s[nd] = letter;
  memcpy(s + nd + 1, text, nt + 1);
  return s;
}

void optstrings(const optslot *opts, void (*callback)(const char *text))
{
  for (int i = 0; i < nswitches; i++) {
    const swdef &row = switchtab[i];
    const optslot &slot = opts[row.slot];
    if (!isvalueswitch(row)) {
      callback(switchtext(slot.state == OS_ON ? "-" : "--", row.letter, ""));
      continue;
    }
    if (slot.state != OS_ON && !(row.flags & SW_OPTVAL)) {
      callback(switchtext("--", row.letter, ""));
      continue;
    }
    bool first = true;
    for (const optval *v = slot.values; v; v = v->next) {
      if (!shown(v)) continue;
      callback(first ? switchtext("-", row.letter, v->text) : switchtext("", ',', v->text));
      first = false;
    }
  }
}
