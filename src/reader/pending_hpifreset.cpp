// Stand-in until conditional compilation lands.
#include "reader.h"

void hpifreset() {}
