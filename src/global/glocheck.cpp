// Global checking: program units checked against each other after the last file.
#include "global.h"

void glocheck() {}
