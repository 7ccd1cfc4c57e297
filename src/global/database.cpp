// The analysis database: global records, cross-references and messages of a run, written with
// byte-order marks and section trailers and restored in a later run.
#include "global.h"

int qdbread(const char *name)
{
  (void)name;
  return 0;
}

void qdbwrite(struct optslot *opts) { (void)opts; }
