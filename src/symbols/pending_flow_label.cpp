// Path analysis until it lands: labelled statements make no nodes.
#include "symbols.h"

void flow_label(labelrec *label) { (void)label; }
