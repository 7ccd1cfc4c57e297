// Stand-in until the file layer lands: writes the bytes to the slot's stream.
#include "base.h"

int iwrite(int slot, const void *data, int n)
{
  if (FILE *fp = myfpno(slot)) fwrite(data, 1, (size_t)n, fp);
  return n;
}
