// The global entry of a module procedure until the merge lands: nothing to adjust.
#include "global.h"

void fixmodproc(locsym *proc) { (void)proc; }
