// Configuration and helper-file lookup through QUARNCFG and DAVAZARED; without DAVAZARED, the
// current directory and then the home beside the running program (installed or built).
#include "base.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

constexpr size_t EXEPATHMAX = 4096; // the longest path Linux gives for the running program

static void joinpath(char *out, size_t outsize, const char *dir, const char *name)
{
  size_t n = strlen(dir);
  snprintf(out, outsize, "%s%s%s", dir, n && dir[n - 1] != '/' ? "/" : "", name);
}

// The directory of the running program, with its final '/'; empty when it is not known.
static const char *exedir()
{
  static char dir[EXEPATHMAX];
  static bool known;
  if (known) return dir;
  known = true;
  ssize_t n = readlink("/proc/self/exe", dir, sizeof dir - 1);
  dir[n > 0 ? n : 0] = 0;
  char *slash = strrchr(dir, '/');
  if (slash) slash[1] = 0;
  else dir[0] = 0;
  return dir;
}

// The homes beside the program: an installation's share/quarn beside its bin, then a build's
// home beside the program. The first that holds the file gives the path.
static bool besideprogram(const char *name, char *out, size_t outsize)
{
  static const char *const homes[] = {"../share/quarn/", "home/"};
  const char *dir = exedir();
  if (!dir[0]) return false;
  for (const char *h : homes) {
    snprintf(out, outsize, "%s%s%s", dir, h, name);
    if (canopenregular(out)) return true;
  }
  return false;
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
  if (home) {
    joinpath(out, outsize, home, name);
    return 1;
  }
  if (canopenregular(name) || !besideprogram(name, out, outsize)) snprintf(out, outsize, "%s", name);
  return 1;
}
