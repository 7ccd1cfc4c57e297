// Small utilities: bit vectors, the guarded deletion that never removes a file of the source-file
// table, the run-wide list of include-file names, and the patchable built-in preprocessor path.
#include "base.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int bitvec(uint8_t *vec, int index, int op, int size)
{
  if (index < 0 || index >= size) return -1;
  uint8_t bit = (uint8_t)(1u << (index % 8));
  uint8_t &byte = vec[index / 8];
  if (op < 0) return (byte & bit) != 0;
  if (op == 0) {
    byte &= (uint8_t)~bit;
    return 0;
  }
  byte |= bit;
  return 1;
}

// A source file reached under another spelling of its path is still the same file.
static bool samefile(const char *a, const struct stat &b, bool bvalid)
{
  struct stat st;
  return bvalid && stat(a, &st) == 0 && st.st_dev == b.st_dev && st.st_ino == b.st_ino;
}

int safeunlink(const char *name, const char *tag)
{
  struct stat target;
  bool valid = stat(name, &target) == 0;
  for (int i = 0; i < nfilnam; i++) {
    const char *path = filnamtab[i].path;
    if (!path) {
      std::string what = std::string("SUNL ") + tag;
      interr(what.c_str());
    }
    if (strcmp(path, name) == 0 || samefile(path, target, valid)) interr("SUNL ");
  }
  return unlink(name);
}

// ---- include-file names ----

struct incname {
  char *name;
  uint32_t value;
  incname *next;
};

static incname *inchead, *inctail;
static int nincnames;

int addincnam(const char *name, uint32_t value)
{
  if (!name || !*name) return 0;
  int i = 1;
  for (incname *n = inchead; n; n = n->next, i++)
    if (strcmp(n->name, name) == 0) return i;
  qlist *pool = runpermpool();
  incname *n = (incname *)qmalloc(pool, sizeof(incname));
  n->name = qstrdup(pool, name);
  n->value = value;
  n->next = nullptr;
  if (inctail) inctail->next = n;
  else inchead = n;
  inctail = n;
  return ++nincnames;
}

const char *getincnam(int index)
{
  if (index < 1 || index > nincnames) return nullptr;
  incname *n = inchead;
  for (int i = 1; i < index; i++) n = n->next;
  return n->name;
}

uint32_t getincval(int index)
{
  if (index < 1 || index > nincnames) return 0;
  incname *n = inchead;
  for (int i = 1; i < index; i++) n = n->next;
  return n->value;
}

// ---- patchable defaults ----

// Writable and marked used so that the text stays whole in the program file and a patched value
// is read as patched, never folded in at build time.
[[gnu::used]] char cpppatch[] = "~P@HDR" "preprocessor:"
                                "/lib/cpp                          "
                                "~P@TRL";
static_assert(sizeof cpppatch == 6 + 13 + 34 + 6 + 1, "value area of 34 characters");

constexpr int PATCHVALMAX = 256; // value of a patchable default, NUL included

const char *patchval(const char *patch)
{
  static char out[PATCHVALMAX];
  const char *p = strchr(patch, ':');
  int n = 0;
  if (p)
    for (p++; *p && *p != ' ' && *p != '~' && n < PATCHVALMAX - 1; p++) out[n++] = *p;
  out[n] = 0;
  return out;
}
