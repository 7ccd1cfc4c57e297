// Temporary names for files handed to child processes (preprocessor output, sort input, helper
// lists): they live in one private directory of the run, readable only by its user, which is
// removed with everything in it when the run ends, by whatever exit.
#include "base.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

constexpr int TEMPNAMESIZE = 64; // the directory and one name inside it

static char tempdirpath[sizeof TEMPTEMPLATE];
static pid_t tempdirowner; // a forked child must not remove its parent's directory
static unsigned tempseq;

static void atexitclean() { removetemps(); }

static void maketempdir()
{
  memcpy(tempdirpath, TEMPTEMPLATE, sizeof TEMPTEMPLATE);
  if (!mkdtemp(tempdirpath)) {
    tempdirpath[0] = 0;
    interr("mkdtemp");
  }
  tempdirowner = getpid();
  static bool registered;
  if (!registered) {
    registered = true;
    atexit(atexitclean);
  }
}

const char *vtmpnam(int slot)
{
  (void)slot;
  static char name[TEMPNAMESIZE];
  if (!tempdirpath[0] || tempdirowner != getpid()) maketempdir();
  snprintf(name, sizeof name, "%s/qv%06u", tempdirpath, ++tempseq);
  return name;
}

void removetempdir()
{
  if (!tempdirpath[0] || tempdirowner != getpid()) return;
  if (DIR *d = opendir(tempdirpath)) {
    int fd = dirfd(d);
    while (dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlinkat(fd, e->d_name, 0);
    closedir(d);
  }
  rmdir(tempdirpath);
  tempdirpath[0] = 0;
}
