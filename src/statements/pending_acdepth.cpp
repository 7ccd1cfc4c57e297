// Open array constructors until the constructor analysis lands.
#include "statements.h"

int acdepth;
