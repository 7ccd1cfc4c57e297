// Stand-in until the header template is printed by its owner.
#include "base.h"

void errtmpl(int n, int shortform) { errhdr(n, shortform); }
