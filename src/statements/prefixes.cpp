// Forward-typed procedures: until their analysis is built there is nothing to resolve or clear.
#include "statements.h"

void ProcFwdTypes(int final) { (void)final; }
void ProcFwdClear() {}
