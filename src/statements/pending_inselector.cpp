// Stand-in until the KIND and length selectors land: no selector is being analysed.
#include "statements.h"

bool inselector;
