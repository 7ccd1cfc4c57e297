// INTERFACE state until the INTERFACE handlers land.
#include "statements.h"

int intf_state;
