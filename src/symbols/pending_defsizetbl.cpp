// Stand-in until unit begin lands: the default sizes by type-statement code, the Cray table under
// the Cray dialect, the normal one with the unit's default LOGICAL and INTEGER sizes; the default
// types built from them.
#include "symbols.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

uint8_t default_types[NTYPEKW];

static uint32_t normalsizes[NTYPEKW] = {0, 1, 4, 4, 4, 8, 8, 16, 1};
static const uint32_t craysizes[NTYPEKW] = {0, 1, 8, 8, 8, 16, 16, 16, 1};

const uint32_t *defsizetbl()
{
  if (dialect & DIA_CRAY) return craysizes;
  normalsizes[2] = (uint32_t)unitlogsize;
  normalsizes[3] = (uint32_t)unitintsize;
  return normalsizes;
}
