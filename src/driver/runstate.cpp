// Run-level state of the start-up and the parse phase, which runs the per-file driver through
// its slot with the progress line around it.
#include "driver.h"

bool noexit;
unsigned mergescope;
bool magiccom;
char magiclist[1024];
void (*driverslot)() = drivefiles;

void parsephase()
{
  progress(1);
  driverslot();
  progress(4);
}
