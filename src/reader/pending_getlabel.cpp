// Stand-in until the label records lands.
#include "reader.h"

labelrec *getlabel() { return nullptr; }
