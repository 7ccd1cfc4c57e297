// The sorted global list and the propagation of argument usage along call chains.
#include "global.h"

qlist *xrefpool;

void glosort() {}
