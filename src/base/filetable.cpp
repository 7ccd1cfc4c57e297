// The source-file table: every file of the run by its 1-based number, with the path split into
// directory, base name and extension, its date and its last line. Messages, cross-references,
// the database and the dependency order name files by these numbers.
#include "base.h"

#include <cstring>

constexpr int MAXPATHLEN = INT16_MAX; // the part lengths are 16-bit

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
