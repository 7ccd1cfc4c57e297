// The HPF sentinel: a comment line that carries a High Performance Fortran directive.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

static int lowerc(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// "!HPF$" in any form, "*HPF$" and "CHPF$" in fixed form, any case; the line ends at its NUL.
int hpfsentinel(const char *line)
{
  if (!hpflevel) return 0;
  char c = line[0];
  if (c != '!' && (freeform || (c != '*' && c != 'C' && c != 'c'))) return 0;
  static const char rest[] = "hpf";
  for (int i = 0; i < 3; i++)
    if (lowerc((unsigned char)line[i + 1]) != rest[i]) return 0;
  return line[4] == '$';
}
