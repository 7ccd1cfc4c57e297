// Decision count of the cyclomatic complexity until the unit code keeps it.
#include "symbols.h"

int decisions = 1;
