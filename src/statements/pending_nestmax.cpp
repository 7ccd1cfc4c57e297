/*
 * Gives nestmax static storage, so it reads zero until assigned.
 */
#include "statements.h"
int nestmax;
