// Conditional messages: one number that stands for up to ten numbered messages, each raised when
// its source dialects meet the run's dialect and its targets meet the portability targets.
#include "base.h"

#include "../driver/driver.h"

void condmsg(int number, const char *inserts)
{
  msgcalls++;
  if (!reportpass || unitquiet) return;
  if (number < CONDBASE || number >= CONDBASE + NCONDMSG) return;
  const condent &c = condmsgs[number - CONDBASE];
  if (c.count == CONDUNDEF) msgfilerr(number, " missing", 1);
  for (int i = 0; i < c.count; i++) {
    const conditem &it = c.items[i];
    if (!(it.dialects & (uint32_t)dialect) || !(it.targets & porttargets)) continue;
    condmask = porttargets & it.targets;
    errmsg(it.number, inserts);
  }
}
