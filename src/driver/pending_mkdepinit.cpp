// Module-dependency ordering until it lands: the visiting order is the table order, so that the
// dependency scan runs and the later passes read the files as listed.
#include "driver.h"

int *fileorder;

int mkdepinit()
{
  if (langlevel == 1 || !deppass || nfilnam <= 0) return 0;
  fileorder = (int *)qmalloc(runpermpool(), sizeof(int) * (size_t)nfilnam);
  for (int i = 0; i < nfilnam; i++) fileorder[i] = i + 1;
  return 1;
}
