// Message texts: the inserts (%0 to %9 by their letters, %p for the matched dialects), comments
// in braces and the open end "~~", expanded into lines word-wrapped to the page width.
#include "base.h"

#include "../symbols/symbols.h"

#include <cstring>

// Writes the text of one insert into out (always terminated); returns its length.
int insertext(int slot, char letter, char *out, int outsize)
{
  const msgarg &a = msgargs[slot];
  const char *s = "???"; // a slot that points at nothing
  switch (letter >= 'A' && letter <= 'Z' ? letter + 32 : letter) {
  case 'd':
    snprintf(out, outsize, "%d", a.number);
    return (int)strlen(out);
  case 'r':
    snprintf(out, outsize, a.real >= 1e20 ? "%.2e" : "%.0f", a.real);
    return (int)strlen(out);
  case 'f':
    if (a.text && a.number >= 0) {
      int n = a.number < outsize - 1 ? a.number : outsize - 1;
      memcpy(out, a.text, n);
      out[n] = 0;
      return n;
    }
    break;
  case 's': if (a.text) s = a.text; break;
  case 'y': if (a.object && symname(a.object)) s = symname(a.object); break;
  case 't': if (typshortname(a.number)) s = typshortname(a.number); break;
  case 'q': if (a.type && gettypname(a.type, 1)) s = gettypname(a.type, 1); break;
  case 'g': if (a.type && gettypname(a.type, 2)) s = gettypname(a.type, 2); break;
  default: s = "(### BAD LETTER IN MESSAGE CODE ###)"; break;
  }
  snprintf(out, outsize, "%s", s);
  return (int)strlen(out);
}

// The output line of a message text and where it may be cut.
struct wrapline {
  char buf[MSGWRAPBUF + 1];
  int len;      // characters held
  int start;    // first character that is not indent
  int lastbl;   // position of the last blank after start, -1 when none
  int limit;    // characters the line may hold
};

static void cutlines(wrapline &w)
{
  while (w.len > w.limit) {
    int cut, next;
    if (w.lastbl > w.start) cut = w.lastbl, next = w.lastbl + 1;
    else {
      // Every line takes at least one character past its indent, whatever the width.
      cut = w.limit > w.start ? w.limit : w.start + 1;
      next = cut;
    }
    outstrn(w.buf, cut);
    outstr("\n");
    int rest = w.len - next;
    int indent = wrapindent < MSGWRAPBUF / 2 ? wrapindent : MSGWRAPBUF / 2;
    memmove(w.buf + indent, w.buf + next, rest);
    memset(w.buf, ' ', indent);
    w.len = indent + rest;
    w.start = indent;
    w.lastbl = -1;
    w.limit = pagewidth - 1;
  }
}

static void putchars(wrapline &w, const char *s, int n, bool breaks)
{
  for (int i = 0; i < n && w.len < MSGWRAPBUF; i++) {
    if (breaks && s[i] == ' ') w.lastbl = w.len;
    w.buf[w.len++] = s[i];
  }
  cutlines(w);
}

// The long names of the dialects the conditional message matched, separated by ", ".
static void putdialects(wrapline &w)
{
  bool first = true;
  for (int d = 0; d < NDIALECTS; d++) {
    if (!dialects[d].longname || !(dialects[d].mask & condmask)) continue;
    if (!first) putchars(w, ", ", 2, false);
    putchars(w, dialects[d].longname, (int)strlen(dialects[d].longname), false);
    first = false;
  }
}

void prnmsgtext(const char *text, const char *inserts)
{
  static wrapline w;
  w.len = w.start = 0;
  w.lastbl = -1;
  w.limit = pagewidth - linelen - 1;
  int ninserts = (int)strlen(inserts);
  bool open = false;
  for (const char *p = text; *p; p++) {
    if (p[0] == '%') {
      char c = p[1];
      if (!c) break;
      p++;
      if (c >= '0' && c <= '9') {
        char ins[MSGWRAPBUF + 1];
        int slot = c - '0';
        int n = slot < ninserts ? insertext(slot, inserts[slot], ins, sizeof ins)
                                : (int)strlen(strcpy(ins, "???"));
        putchars(w, ins, n, false);
      } else if (c == 'p') putdialects(w);
      else if (c == '%') putchars(w, "%", 1, false);
      else putchars(w, "(### BAD DIGIT IN MESSAGE CODE ###)", 35, false);
    } else if (p[0] == '{') {
      while (p[1] && p[1] != '}') p++;
      if (p[1]) p++;
    } else if (p[0] == '~' && p[1] == '~') {
      open = true;
      break;
    } else putchars(w, p, 1, true);
  }
  if (w.len > 0) {
    outstrn(w.buf, w.len);
    if (!open) outstr("\n");
  }
}
