// The message file "quarn.err": texts, categories, severities and switch states of the numbered
// diagnostics and the conditional-message definitions, loaded once at start-up.
#include "base.h"

int loadmsgfile()
{
  char path[1024];
  cfgfile("quarn.err", 0, path, sizeof path);
  FILE *fp = fopen(path, "r");
  if (!fp) sysmsg("@F-TXTOPN", "can't open %s", path);
  fclose(fp);
  return 1;
}
