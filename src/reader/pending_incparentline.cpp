// Stand-in until the include stack is kept.
#include "reader.h"

int incparentline() { return 0; }
