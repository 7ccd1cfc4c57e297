// Stand-in until the HPF directive handlers lands.
#include "statements.h"

int indepnew;
