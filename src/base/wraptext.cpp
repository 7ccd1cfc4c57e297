// Word-wrapped printing of a text at the page width: later lines are indented to the column
// where the text began (5 when that leaves too little room).
#include "base.h"

#include "../driver/driver.h"

#include <cstring>

constexpr int WRAPROOM = 30; // columns a continuation needs beside its indent, else indent 5

// Write the line up to the cut and start the next one with the indent and the rest.
static void cutline(char *buf, int &n, int cut, int rest, int indent, int &lines)
{
  outstrn(buf, cut);
  if (!templmode) outstr("\n"), lines++;
  int carry = n - rest;
  memmove(buf + indent, buf + rest, (size_t)carry);
  memset(buf, ' ', (size_t)indent);
  n = indent + carry;
}

int wraptext(const char *text)
{
  char buf[2 * RPTLINE + 2];
  int indent = pagewidth - linelen < WRAPROOM ? 5 : linelen;
  int limit = pagewidth - linelen - 1;
  if (limit < 1) limit = 1;
  if (limit > RPTLINE) limit = RPTLINE;
  int start = 0; // characters before this are the indent of a continuation
  int n = 0, lastblank = -1, lines = 0;
  for (const char *p = text; *p; p++) {
    buf[n++] = *p;
    if (*p == ' ') lastblank = n - 1;
    while (n > limit) {
      // Cut at the last blank (dropped), or at the limit; every line takes at least one character.
      bool atblank = lastblank >= start;
      int cut = atblank ? lastblank : limit;
      int rest = atblank ? lastblank + 1 : limit;
      cutline(buf, n, cut, rest, indent, lines);
      start = indent;
      limit = pagewidth - 1 > indent ? pagewidth - 1 : indent + 1;
      if (limit > RPTLINE) limit = RPTLINE;
      lastblank = -1;
      for (int i = indent; i < n; i++)
        if (buf[i] == ' ') lastblank = i;
    }
  }
  if (n > start) {
    outstrn(buf, n);
    outstr("\n");
    lines++;
  }
  return lines;
}
