// The command line: switches, their values and the file names, read into the option slots.
#include "driver.h"



optslot *optarray;

int procopts(optslot **opts, int argc, char **argv, fifo *names)
{
  (void)opts;
  (void)names;
  if (argc <= 1) return 2;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] == '-') {
      char letter[2] = {argv[i][1], 0};
      sysmsg("F-UNKSWT", "\nunknown switch -%s", letter);
    }
    nsrcfiles++;
  }
  return 0;
}
