// Test helper: fills the statement image the way the statement assembly leaves it, from a short
// source text: upper case outside constants, blanks dropped (flag 1 on the next character), a
// '\n' in the text a continuation line break (flag 2 on the next character), '...' and "..."
// encoded as constants and {n:text} as a Hollerith constant of n characters.
#pragma once

#include "driver/driver.h"
#include "reader/reader.h"

#include <cstdlib>
#include <cstring>

inline void putconst(int &p, uint8_t marker, const char *text, int n, uint8_t close)
{
  stmtbuf[p] = marker;
  stmtbuf[p + 1] = (uint8_t)(n >> 8);
  stmtbuf[p + 2] = (uint8_t)n;
  stmtbuf[p + 3] = 0;
  stmtbuf[p + 4] = 0;
  stmtflg[p + 1] = stmtflg[p + 2] = stmtflg[p + 3] = stmtflg[p + 4] = 0;
  p += 5;
  for (int i = 0; i < n; i++, p++) {
    stmtbuf[p] = (uint8_t)text[i];
    stmtflg[p] = 0;
  }
  stmtbuf[p] = close;
  stmtflg[p++] = 0;
}

// label: digits of the label field (or empty); text: the statement text.
inline void fillstmt(const char *label, const char *text, int line = 1)
{
  memset(stmtflg, 0, sizeof stmtflg);
  int p = 1;
  for (const char *l = label; *l; l++) stmtbuf[p++] = (uint8_t)*l;
  stmtbody = p;
  uint8_t flag = 0;
  int lin = 0;
  for (const char *s = text; *s;) {
    char c = *s;
    if (c == ' ') {
      flag |= 1;
      s++;
      continue;
    }
    if (c == '\n') {
      flag |= 2;
      lin++;
      s++;
      continue;
    }
    stmtflg[p] = flag;
    flag = 0;
    if (c == '\'' || c == '"') {
      const char *e = strchr(s + 1, c);
      int n = e ? (int)(e - s - 1) : (int)strlen(s + 1);
      putconst(p, c == '\'' ? 'a' : 'q', s + 1, n, (uint8_t)c);
      s += n + (e ? 2 : 1);
      continue;
    }
    if (c == '{') {
      int n = atoi(s + 1);
      const char *t = strchr(s, ':') + 1;
      putconst(p, 'h', t, n, 'h');
      s = t + n + 1;
      continue;
    }
    stmtplace[p] = placeof((int)(s - text), lin);
    stmtbuf[p++] = (uint8_t)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    s++;
  }
  stmtlen = p;
  stmtbuf[p] = stmtbuf[p + 1] = '\n';
  stmtbuf[p + 2] = 0;
  stmtflg[p] = flag;
  stmtflg[p + 1] = stmtflg[p + 2] = 0;
  stmtpos = 1;
  stmtline = stmtcurline = line;
}

// The settings the statement tests start from: Fortran 2003 rules, the default dialect, fixed form.
inline void stmtdefaults()
{
  langlevel = 2;
  f2003rules = 1;
  dialect = 2;
  freeform = 0;
}
