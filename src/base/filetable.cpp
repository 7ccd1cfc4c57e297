// The source-file table: every file of the run by its 1-based number, with the path split into
// directory, base name and extension.
#include "base.h"

#include <cstdio>

const char *getfnameWithDir(int i)
{
  (void)i;
  interr("getfnameWithDir");
}

int safeunlink(const char *name, const char *tag)
{
  (void)tag;
  return remove(name);
}
