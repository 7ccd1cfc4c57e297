/*
 * Storage for a global text pointer, null at program start.
 */
#include "driver.h"
char *cpptext;
