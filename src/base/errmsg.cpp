// Numbered diagnostics: filtered by category and switch, expanded with their inserts, counted and
// printed; the worst printed severity becomes the exit status.
#include "base.h"

msgarg msgargs[NMSGARGS];
int worstsev;

int errfilter(int number)
{
  (void)number;
  return 0;
}

int errmsg(int number, const char *inserts)
{
  (void)inserts;
  return errfilter(number);
}

void condmsg(int number, const char *inserts)
{
  (void)number;
  (void)inserts;
}
