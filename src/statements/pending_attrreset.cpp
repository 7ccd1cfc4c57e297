// Per-unit state of the attribute statements until they land: the default accessibility of a
// module and the IMPORT seen in an interface body.
#include "statements.h"

uint32_t dfltaccess;
uint8_t importbody;

void attrreset()
{
  dfltaccess = 0;
  importbody = 0;
}
