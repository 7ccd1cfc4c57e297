// Statistics, the progress line and the run summary.
#include "driver.h"

void suppcats() {}
void prnstat() {}
void prnsummary() {}
void progress(int mode) { (void)mode; }
