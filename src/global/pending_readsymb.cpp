// Stand-in until the global symbol records land: the store holds no record.
#include "global.h"

const char *readsymb(uint32_t n, unsigned char *buf)
{
  (void)n;
  (void)buf;
  return nullptr;
}
