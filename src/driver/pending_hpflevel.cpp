/*
 * Storage for one global integer, zero at program start.
 */
#include "driver.h"
int hpflevel;
