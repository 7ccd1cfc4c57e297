// Include names and where they are found: the DEC name forms (LIB(MODULE), /LIST, logical names
// mapped through LOGICALNAMEMAPPING), the name switches, an include's own directory, and the
// search through the including file's directory, the -I directories, the working directory and
// "/usr/include". Names are joined to each directory, so the working directory never changes.
#include "reader.h"

#include "../driver/driver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static char lowerc(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

static bool samenocase(const char *a, const char *b)
{
  for (; *a && *b; a++, b++)
    if (lowerc(*a) != lowerc(*b)) return false;
  return *a == *b;
}

// A logical name before the ':' at colon, found in LOGICALNAMEMAPPING ("SYS=/opt/inc;LIB=/x"),
// becomes its directory.
static void maplogical(char *name, size_t colon)
{
  const char *map = getenv("LOGICALNAMEMAPPING");
  if (!map) return;
  for (const char *e = map; *e;) {
    const char *end = strchr(e, ';');
    if (!end) end = e + strlen(e);
    const char *eq = (const char *)memchr(e, '=', (size_t)(end - e));
    if (eq && (size_t)(eq - e) == colon && memcmp(e, name, colon) == 0) {
      char out[INCNAMEMAX + 1];
      int n = 0;
      for (const char *d = eq + 1; d < end && n < INCNAMEMAX; d++) out[n++] = *d;
      if (n < INCNAMEMAX) out[n++] = '/';
      for (const char *r = name + colon + 1; *r && n < INCNAMEMAX; r++) out[n++] = *r;
      out[n] = 0;
      memcpy(name, out, (size_t)n + 1);
      return;
    }
    e = *end ? end + 1 : end;
  }
}

const char *vmsincspec(char *name)
{
  static char module[INCNAMEMAX + 1];
  const char *result = nullptr;
  size_t colon = 0;
  bool hascolon = false;
  for (size_t i = 0; name[i]; i++) {
    char c = name[i];
    if (c == '(') {
      strcpyn(module, name + i + 1, sizeof module);
      if (char *close = strchr(module, ')')) *close = 0;
      if (module[0]) result = module;
      name[i] = 0;
      break;
    }
    if (c == '/' && (samenocase(name + i, "/nolist") || samenocase(name + i, "/list"))) {
      name[i] = 0;
      break;
    }
    if (c == ':' && !hascolon) colon = i, hascolon = true;
  }
  if (hascolon) maplogical(name, colon);
  return result;
}

// Drops the head of the name up to and including position cut.
static void drophead(char *name, const char *cut)
{
  if (cut) memmove(name, cut + 1, strlen(cut + 1) + 1);
}

void increname(char *name)
{
  if (dialect & DIA_DEC) {
    if (const char *module = vmsincspec(name)) strcpyn(name, module, INCNAMEMAX + 1);
  }
  if (lcincludes)
    for (char *p = name; *p; p++) *p = lowerc(*p);
  if (ignorelogicals) {
    const char *cut = nullptr;
    for (const char *p = name; *p; p++)
      if (*p == ']' || (*p == ':' && p[1] != '\\' && p[1] != '/')) cut = p;
    drophead(name, cut);
  }
  if (pathignore) {
    const char *cut = nullptr;
    for (const char *p = name; *p; p++)
      if (*p == '/' || *p == '\\') cut = p;
    drophead(name, cut);
  }
}

// ---- an include's directory ---------------------------------------------------------------

// Appends n characters to out (size bytes), answering false when they do not fit.
static bool append(char *out, int size, int *len, const char *text, int n)
{
  if (*len + n >= size) return false;
  memcpy(out + *len, text, (size_t)n);
  *len += n;
  out[*len] = 0;
  return true;
}

// A directory written without a final '/', except the root.
static void dropslash(char *out, int *len)
{
  while (*len > 1 && out[*len - 1] == '/') out[--*len] = 0;
}

bool incdirin(const char *cwd, const char *name, char *out, int size)
{
  const char *p = name;
  while (p[0] == '.' && p[1] == '/') p += 2;
  int len = 0;
  out[0] = 0;
  if (p[0] == '/') {
    int last = (int)(strrchr(p, '/') - p);
    if (!append(out, size, &len, p, last == 0 ? 1 : last)) return false;
    return true;
  }
  if (!cwd || cwd[0] != '/') return false;
  int ups = 0;
  while (p[0] == '.' && p[1] == '.' && p[2] == '/') p += 3, ups++;
  const char *last = strrchr(p, '/');
  if (ups == 0) {
    if (!last || last == p) return false;
    if (!append(out, size, &len, cwd, (int)strlen(cwd))) return false;
    dropslash(out, &len);
    if (out[len - 1] != '/' && !append(out, size, &len, "/", 1)) return false;
    return append(out, size, &len, p, (int)(last - p));
  }
  int slashes = 0;
  for (const char *c = cwd; *c; c++) slashes += *c == '/';
  if (ups > slashes) return false;
  // Keep the working directory through its (slashes - ups + 1)-th '/'.
  int keep = 0;
  for (int seen = 0; cwd[keep]; keep++)
    if (cwd[keep] == '/' && ++seen == slashes - ups + 1) break;
  if (!append(out, size, &len, cwd, keep + 1)) return false;
  if (last && !append(out, size, &len, p, (int)(last - p))) return false;
  dropslash(out, &len);
  return true;
}

const char *incdir(const char *name)
{
  char cwd[CWDSIZE];
  if (!getcwd(cwd, sizeof cwd)) return nullptr;
  char out[INCDIRMAX];
  if (!incdirin(cwd, name, out, sizeof out)) return nullptr;
  return qstrdup(poolbyname("local"), out);
}

// ---- the search ---------------------------------------------------------------------------

// The directory a relative directory names, from the working directory; empty when unknown.
static void absolutedir(const char *dir, char *out, int size)
{
  int len = 0;
  out[0] = 0;
  if (dir[0] != '/') {
    if (!workdir[0] || !append(out, size, &len, workdir, (int)strlen(workdir))) return;
    if (dir[0] && !append(out, size, &len, "/", 1)) return;
  }
  if (!append(out, size, &len, dir, (int)strlen(dir))) {
    out[0] = 0;
    return;
  }
  dropslash(out, &len);
}

// Only a regular file is an include file; dir empty stands for the working directory.
int incopenin(const char *dir, const char *name, incfound *found)
{
  char path[INCPATHMAX];
  int len = 0;
  path[0] = 0;
  if (name[0] != '/' && dir[0]) {
    if (!append(path, sizeof path, &len, dir, (int)strlen(dir))) return 0;
    if (path[len - 1] != '/' && !append(path, sizeof path, &len, "/", 1)) return 0;
  }
  if (!append(path, sizeof path, &len, name, (int)strlen(name))) return 0;
  int fp = txtopen(path, 0, nullptr);
  if (!fp) return 0;
  found->mtime = txtmtime(fp);
  memcpy(found->path, path, (size_t)len + 1);
  absolutedir(dir, found->where, sizeof found->where);
  return fp;
}

// The directory of the innermost include that has one.
static const char *framedirnow()
{
  for (int d = incdepth - 1; d >= 0; d--)
    if (inctab[d].dir) return inctab[d].dir;
  return nullptr;
}

// One place of the search; a name that is there but cannot be opened (a directory, a device, no
// permission) keeps its reason, so that the places tried after it do not hide it.
static int tryin(const char *dir, const char *name, incfound *found, int *refused)
{
  errno = ENOENT;
  int fp = incopenin(dir, name, found);
  if (!fp && errno != ENOENT && !*refused) *refused = errno;
  return fp;
}

int incsearch(const char *name, bool usrinclude, incfound *found)
{
  int refused = 0;
  const char *first = framedirnow();
  int fp = tryin(first ? first : srcdir, name, found, &refused);
  if (!fp && name[0] != '/') {
    for (const optval *v = incdirs; v && !fp; v = v->next) fp = tryin(v->text, name, found, &refused);
    if (!fp) fp = tryin(workdir, name, found, &refused);
    if (!fp && usrinclude) fp = tryin("/usr/include", name, found, &refused);
  }
  if (!fp) errno = refused ? refused : ENOENT;
  return fp;
}
