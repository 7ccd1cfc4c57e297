// The progress line of -+ on standard output: "Parsed:" and a percentage rewritten in place with
// backspaces as the driver's figures change, erased by backspacing at the end of the parse phase.
#include "driver.h"

#include <cstdio>

enum progstate { PM_IDLE = 0, PM_PARSING = 2 };

static int progmode = PM_IDLE;
static int progshown; // the value on the line

void progress(int mode, int value)
{
  if (!summaryon) return;
  switch (mode) {
  case 1:
    progmode = PM_PARSING;
    progshown = 0;
    fputs("Parsed:   0%", stdout);
    break;
  case 2:
    if (progmode != PM_PARSING || value == progshown) return;
    progshown = value;
    printf("\b\b\b\b%3d%%", value);
    break;
  case 4:
    if (progmode != PM_PARSING) return;
    fputs("\b\b\b\b\b\b\b\b\b\b\b\b", stdout);
    progmode = PM_IDLE;
    break;
  default: return;
  }
  fflush(stdout);
}
