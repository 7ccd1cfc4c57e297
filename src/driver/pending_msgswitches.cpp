// Stand-in until option processing defines the message switches.
#include "driver.h"

bool noteson;
bool warnon;
bool usageon;
bool templmode;
uint32_t porttargets = 0x800;
