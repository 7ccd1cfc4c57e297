// Stand-in until the keyword classifier lands.
#include "reader.h"

const stmtkey *curstmt;
