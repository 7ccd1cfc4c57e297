// The statement loop: statements of a program unit read, classified and dispatched.
#include "reader.h"

int blockunpaired;
int nmainprogs;
