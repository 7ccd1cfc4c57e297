// Stand-in until the statistics land: a count right-aligned in 8 columns and a blank.
#include "driver.h"

void prncatcnt(int count)
{
  if (count < 0) {
    outstr("  <supp> ");
    return;
  }
  outintw((uint64_t)count, 8);
  outstr(" ");
}
