// HPF directives until they land: the SEQUENCE or NOSEQUENCE default of the unit.
#include "statements.h"

uint32_t hpfseqdflt;

void hpfunitreset() { hpfseqdflt = 0; }
