// Host flag until the statement loop lands.
#include "reader.h"

bool hostcontains;
