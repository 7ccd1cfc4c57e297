// Stand-in until statement assembly maps positions to source places.
#include "reader.h"

void poslincol(int pos, int *col, int *line)
{
  (void)pos;
  *col = 0;
  *line = 1;
}
