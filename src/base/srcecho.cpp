// The echo of one source line above a diagnostic: tabs expanded, control characters shown as
// '^' and a letter, cut at the page width with "..." when more text follows.
#include "base.h"

// Where a column of the line lands in the echo, tabs and control characters expanded.
static int echocolumn(const char *text, int column)
{
  int pos = 0, i = 0;
  for (; i < column && text[i]; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\t') pos = (pos / 8 + 1) * 8;
    else if (c < 32) pos += 2;
    else pos++;
  }
  return pos + (column > i ? column - i : 0);
}

int prnsrcline(const char *text, int column)
{
  char echo[RPTLINE + 2];
  int limit = pagewidth - linelen;
  if (limit > RPTLINE) limit = RPTLINE;
  if (limit < 0) limit = 0;
  int n = 0, i = 0;
  for (; text[i] && n < limit; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\t') {
      int to = (n / 8 + 1) * 8;
      while (n < to && n < limit) echo[n++] = ' ';
    } else if (c < 32) {
      echo[n++] = '^';
      if (n < limit) echo[n++] = (char)(c + 64);
    } else {
      echo[n++] = (char)c;
    }
  }
  bool more = false;
  for (int j = i; text[j] && !more; j++) more = text[j] != ' ' && text[j] != '\t';
  if (more && n > 3) echo[n - 3] = echo[n - 2] = echo[n - 1] = '.';
  while (n > 0 && echo[n - 1] == ' ') n--;
  echo[n++] = '\n';
  outstrn(echo, n);
  return echocolumn(text, column);
}
