// Stand-in until the location block is printed by its owner.
#include "base.h"

void errloc(int flag) { (void)flag; }
