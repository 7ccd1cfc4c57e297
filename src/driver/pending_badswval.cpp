/*
 * Formats a rejected switch value with its help text and leaves through exitrun(4).
 */
#include "driver.h"
void badswval(int slot, const optval *value, const char *help)
{
  (void)slot;
  char text[SYSMSGLINE * 2];
  snprintf(text, sizeof text, "\nillegal switch value %s\n%s", value->text, help);
  prtsysmsg("F-IVVALU", text);
  exitrun(4);
}
