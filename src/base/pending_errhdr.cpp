// Stand-in until the message header is printed by its owner.
#include "base.h"

void errhdr(int n, int shortform)
{
  (void)shortform;
  char text[40];
  snprintf(text, sizeof text, "#%d- ", n);
  outstr(text);
}
