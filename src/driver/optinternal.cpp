// The -Z words: internal switches for debugging, layout and the customer mode, matched exactly and
// with letter case. Also the banner of the title word and the working-directory change.
#include "driver.h"

#include <climits>
#include <cstring>

bool ztables;
bool dumpxref;
bool nosmashing;
bool debtree;
bool skinny;
bool lcincludes;
bool ignorelogicals;
int treeshrink;
int treechop;
bool funglo;
bool showglo;

// The words that only raise a flag; a null flag is a word accepted without effect.
struct zflag {
  const char *word;
  bool *flag;
};

static const zflag zflags[] = {
  {"deb9",               &ztables},
  {"tables",             &ztables},
  {"dump_xref",          &dumpxref},
  {"nosmashing",         &nosmashing},
  {"qmdebug",            &qmdebugmode},
  {"qmsane",             &qmsanemode},
  {"memory",             nullptr},
  {"ntgui",              nullptr},
  {"debtree",            &debtree},
  {"skinny",             &skinny},
  {"lowercase_includes", &lcincludes},
  {"ignore_logicals",    &ignorelogicals},
  {"debug",              &debugmode},
  {"test",               &ztestmode},
  {"tez4170",            &veldamode},
  {"funGLO",             &funglo},
  {"showGLO",            &showglo},
  {"debugIFI",           &debugifi},
};

// The number after treeshrink or treechop, with an optional '=' or ':' before it; a value that is
// not a decimal number of at least 1 leaves the limit as it is.
static void treelimit(const char *text, int *limit)
{
  if (*text == '=' || *text == ':') text++;
  if (!*text) return;
  long n = 0;
  for (const char *p = text; *p; p++) {
    if (*p < '0' || *p > '9') return;
    n = n * 10 + (*p - '0');
    if (n > INT_MAX) return;
  }
  if (n >= 1) *limit = (int)n;
}

static bool prefixed(const char *word, const char *prefix, size_t n)
{
  return strncmp(word, prefix, n) == 0;
}

static void changedir(const char *dir)
{
  int r = mychdir(dir, 1);
  if (r == 1) return;
  flushreport();
  fflush(stdout);
  fprintf(stderr, "Unexpected error %d in mychdir\n", r);
  exitrun(4);
}

int optinternal(const char *word)
{
  for (const zflag &z : zflags)
    if (strcmp(word, z.word) == 0) {
      if (z.flag) *z.flag = true;
      return 1;
    }
  if (strcmp(word, "title") == 0) {
    outstr(unscramble(titlebanner));
    flushreport();
    return 0;
  }
  if (prefixed(word, "curdir=", 7)) changedir(word + 7);
  else if (prefixed(word, "treeshrink", 10)) treelimit(word + 10, &treeshrink);
  else if (prefixed(word, "treechop", 8)) treelimit(word + 8, &treechop);
  else if (!prefixed(word, "crunchname", 10)) return 2;
  return 1;
}
