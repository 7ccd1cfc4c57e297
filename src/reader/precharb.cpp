// Statement assembly: physical lines joined into the normalised statement buffer.
#include "reader.h"

bool srcposition(const char **path, int *line)
{
  (void)path;
  (void)line;
  return false;
}
