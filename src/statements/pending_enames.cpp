// Stand-in until the ENTRY heading lands: the current unit has no ENTRY names.
#include "statements.h"

locsym *ENAMES[MAXENAMES];
int nenames;
