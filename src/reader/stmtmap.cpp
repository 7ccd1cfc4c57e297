// The places and texts of the assembled statement: the source line and column of a statement
// position, for message locations, and a readable text of part of the statement.
#include "reader.h"

#include <cstring>

static bool ismarker(uint8_t c) { return c == 'a' || c == 'q' || c == 'h'; }

// poslincol past its common case: no lines, or a position outside the image.
void poslincolrest(int pos, int *col, int *line)
{
  if (stmtnlines == 0) {
    *col = 0;
    *line = 1;
    return;
  }
  if (pos < 1) pos = 1;
  if (pos < stmtlen) {
    *col = placecol(pos);
    *line = placeline(pos) + 1;
    return;
  }
  // Past the end: just after the last character when it stands on the last line.
  *line = stmtnlines;
  int last = stmtlen - 1;
  if (last >= stmtbody && last >= 1 && placeline(last) + 1 == stmtnlines)
    *col = placecol(last) + 1;
  else
    *col = (int)(stmtlines[stmtnlines - 1].text - stmtlines[stmtnlines - 1].beg);
}

const char *stmttext(int from, int to)
{
  static char text[STMTTEXTMAX + 4];
  int n = 0;
  int end = to <= 0 || to > stmtlen ? stmtlen : to;
  bool cut = false;
  auto add = [&](char c) {
    if (n < STMTTEXTMAX)
      text[n++] = c;
    else
      cut = true;
  };
  for (int i = from < 1 ? 1 : from; i < end && !cut;) {
    if (i > from && stmtflg[i]) add(' ');
    uint8_t c = stmtbuf[i];
    if (ismarker(c) && i + 4 < stmtlen) {
      int len = stmtbuf[i + 1] << 8 | stmtbuf[i + 2];
      int first = i + 5;
      if (first + len > stmtlen) len = stmtlen - first;
      add('\'');
      for (int k = 0; k < len && !cut; k++) add((char)stmtbuf[first + k]);
      add('\'');
      i = first + len + 1;
      continue;
    }
    add((char)c);
    i++;
  }
  if (cut) {
    n = STMTTEXTMAX - 3;
    memcpy(text + n, "...", 3);
    n += 3;
  }
  text[n] = 0;
  return text;
}
