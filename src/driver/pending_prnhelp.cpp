/*
 * Takes a section number and returns without printing anything.
 */
#include "driver.h"
void prnhelp(int section) { (void)section; }
