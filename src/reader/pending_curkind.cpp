// Stand-in until the keyword classifier lands.
#include "reader.h"

int curkind;
