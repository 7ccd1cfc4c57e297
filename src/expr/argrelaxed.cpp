// The relaxed-line test: type findings are not made on a statement whose source line names a
// procedure whose interface body uses IMPORT. The line is read back from its file once per
// statement and kept with its file and line number for the next argument or item.
#include "expr.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../statements/statements.h"

#include <cstdio>
#include <cstring>

constexpr int RELAXPATH = 1024; // bytes of the path kept with the line; longer paths are read each time

static char lastpath[RELAXPATH];
static int lastline = -1;
static bool lastread;           // the kept line could be read
static char lasttext[FILELINE + 1];

static bool readline(const char *path, int line)
{
  size_t n = strlen(path);
  if (line == lastline && n < RELAXPATH && memcmp(lastpath, path, n + 1) == 0) return lastread;
  lastread = getfileline(path, line, lasttext) == 0;
  if (!lastread) lasttext[0] = 0;
  lastline = n < RELAXPATH ? line : -1;
  if (n < RELAXPATH) memcpy(lastpath, path, n + 1);
  if (debugifi) {
    if (lastread) fprintf(stderr, "chkarg:%s\n", lasttext);
    else fprintf(stderr, "chkarg Unable to get %s:%d", path, line);
  }
  return lastread;
}

bool relaxedline()
{
  if (showglo || !implistany()) return false;
  const char *path = incdepth > 0 && msgfile && *msgfile ? msgfile : srcname;
  int line = incdepth > 0 ? msgline : stmtline;
  return path && readline(path, line) && implistinline(lasttext);
}
