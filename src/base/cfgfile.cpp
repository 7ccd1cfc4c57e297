// Configuration and helper-file lookup through QUARNCFG and DAVAZARED.
#include "base.h"

#include <cstdlib>
#include <cstring>

static void joinpath(char *out, size_t outsize, const char *dir, const char *name)
{
  size_t n = strlen(dir);
  snprintf(out, outsize, "%s%s%s", dir, n && dir[n - 1] != '/' ? "/" : "", name);
}

int cfgfile(const char *name, int which, char *out, size_t outsize)
{
  (void)which;
  const char *cfg = getenv("QUARNCFG");
  if (cfg && *cfg) {
    joinpath(out, outsize, cfg, name);
    if (canopenregular(out)) return 0;
  }
  const char *home = getenv("DAVAZARED");
  if (home) joinpath(out, outsize, home, name);
  else snprintf(out, outsize, "%s", name);
  return 1;
}
