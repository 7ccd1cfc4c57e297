// The source-file table: every file of the run by its 1-based number, with the path split into
// directory, base name and extension, its date and its last line. Messages, cross-references,
// the database and the dependency order name files by these numbers. A file may keep the
// descriptor that the file-list scan opened, so that the passes read it without opening it again.
#include "base.h"

#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

constexpr int MAXPATHLEN = INT16_MAX; // the part lengths are 16-bit
constexpr int HELDFDMAX = 8192;       // descriptors kept open for the passes; past it, files reopen
constexpr int FDRESERVE = 64;         // descriptors left for INCLUDE files, listings, temporaries

filnam *filnamtab;
int nfilnam;
static int filnamcap;

qlist *runpermpool()
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, "perm") == 0) return p;
  return qcreate(0, "perm");
}

void initfilnam(int n)
{
  if (n < 0) n = 0;
  filnamtab = (filnam *)qcalloc(runpermpool(), sizeof(filnam) * (size_t)(n > 0 ? n : 1));
  filnamcap = n;
  nfilnam = 0;
}

int addfilnam(const char *path)
{
  size_t len = strlen(path);
  if (nfilnam >= filnamcap || len > (size_t)MAXPATHLEN)
    sysmsg("F-INTERR", "\ninternal error in addfilnam: %s\n", path);
  int slash = -1, dot = -1;
  for (int i = (int)len - 1; i >= 0; i--) {
    if (path[i] == '/') {
      slash = i;
      break;
    }
    if (path[i] == '.' && dot < 0) dot = i;
  }
  filnam &f = filnamtab[nfilnam++];
  memset(&f, 0, sizeof f);
  f.path = qstrdup(runpermpool(), path);
  f.dirlen = (int16_t)(slash + 1);
  f.extlen = (int16_t)(dot < 0 ? 0 : (int)len - dot);
  f.baselen = (int16_t)((int)len - f.dirlen - f.extlen);
  f.heldfd = -1;
  f.heldsize = -1;
  return nfilnam;
}

static const filnam &entry(int i, const char *routine)
{
  if (i < 1 || i > nfilnam) interr(routine);
  return filnamtab[i - 1];
}

// The parts lie inside the path, which holds no NUL: a copy of known length.
static const char *part(char *buf, const char *from, int len)
{
  if (len > FNAMEBUF - 1) len = FNAMEBUF - 1;
  memcpy(buf, from, (size_t)len);
  buf[len] = 0;
  return buf;
}

const char *getfname(int i)
{
  static char buf[FNAMEBUF];
  const filnam &f = entry(i, "getfname");
  return part(buf, f.path + f.dirlen, f.baselen + f.extlen);
}

const char *getfilext(int i)
{
  static char buf[FNAMEBUF];
  const filnam &f = entry(i, "getfilext");
  return part(buf, f.path + f.dirlen + f.baselen, f.extlen);
}

const char *getfnameDirOnly(int i)
{
  static char buf[FNAMEBUF];
  const filnam &f = entry(i, "getfnameDirOnly");
  return part(buf, f.path, f.dirlen);
}

// The system libraries are named without their directory, which differs between installations.
const char *getfnameWithDir(int i)
{
  static char buf[FNAMEBUF];
  const filnam &f = entry(i, "getfnameWithDir");
  const char *name = f.path + f.dirlen;
  if (f.extlen == 4 && (nocasecmp(name, "unixlib.lbt") == 0 || nocasecmp(name, "vmslib.lbt") == 0))
    return part(buf, name, f.baselen + f.extlen);
  return part(buf, f.path, f.dirlen + f.baselen + f.extlen);
}

void setfiledate(int i, uint32_t date)
{
  entry(i, "setfiledate");
  filnamtab[i - 1].filedate = date;
}

uint32_t getfiledate(int i) { return entry(i, "getfiledate").filedate; }

static int nheld;

static filnam &entryrw(int i, const char *routine)
{
  entry(i, routine);
  return filnamtab[i - 1];
}

// How many descriptors the run may hold: the soft limit is raised towards the hard one when a
// large program needs it, always leaving a reserve for what the passes open besides.
static int heldlimit()
{
  static int limit = -1;
  if (limit >= 0) return limit;
  rlimit rl;
  limit = 0;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return limit;
  rlim_t want = (rlim_t)HELDFDMAX + FDRESERVE;
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
    rlimit up = rl;
    up.rlim_cur = rl.rlim_max == RLIM_INFINITY || rl.rlim_max > want ? want : rl.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &up) == 0) rl = up;
  }
  rlim_t cur = rl.rlim_cur == RLIM_INFINITY ? want : rl.rlim_cur;
  limit = cur > (rlim_t)FDRESERVE ? (int)((cur > want ? want : cur) - FDRESERVE) : 0;
  return limit;
}

bool holdfilefd(int i, int fd, uint32_t mtime, int64_t size)
{
  filnam &f = entryrw(i, "holdfilefd");
  if (fd < 0 || f.heldfd >= 0 || nheld >= heldlimit()) return false;
  f.heldfd = fd;
  f.heldmtime = mtime;
  f.heldsize = size;
  nheld++;
  return true;
}

void closeheldfd(int i)
{
  filnam &f = entryrw(i, "closeheldfd");
  if (f.heldfd < 0) return;
  close(f.heldfd);
  f.heldfd = -1;
  nheld--;
}

// Descriptors opened one after another mostly hold consecutive numbers: each such run is closed
// by one call, where a call per file cost a system call per file.
static void closerun(int first, int last)
{
  if (first < 0 || close_range((unsigned)first, (unsigned)last, 0) == 0) return;
  for (int fd = first; fd <= last; fd++) close(fd); // a kernel without close_range
}

void closeheldfds()
{
  int first = -1, last = -1;
  for (int i = 0; i < nfilnam; i++) {
    filnam &f = filnamtab[i];
    if (f.heldfd < 0) continue;
    if (first < 0 || f.heldfd != last + 1) {
      closerun(first, last);
      first = f.heldfd;
    }
    last = f.heldfd;
    f.heldfd = -1;
    nheld--;
  }
  closerun(first, last);
}
