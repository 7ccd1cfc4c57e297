// Stand-in until source line reading lands.
#include "reader.h"

int incdepth;
