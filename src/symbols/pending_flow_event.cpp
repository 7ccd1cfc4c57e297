// Path-analysis events until the path analysis lands.
#include "symbols.h"

void flow_event(int code, const char *text)
{
  (void)code;
  (void)text;
}
