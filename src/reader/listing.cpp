// The source listing of -l and -i, and the reader's statistics: lines and characters of code
// and comments, for the main file and for include files.
#include "reader.h"

#include "../driver/driver.h"

#include <cstdio>

readerstats rdstats;

void listline(const char *line, long len)
{
  if (!liston || passno != 1 || curfile <= 0) return;
  if (incdepth > 0 && !inclist) return;
  char head[24];
  if (incdepth == 0)
    snprintf(head, sizeof head, "  %5d ", srclineno);
  else
    snprintf(head, sizeof head, "%d>%5d ", incdepth, srclineno);
  outstr(head);
  outstrn(line, len);
  outstr("\n");
}

// The reporting pass counts what it reads; so does a pass that keeps or checks the records
// the reporting pass replays, which takes back its counts after each statement (replaykeep).
bool statcounting() { return staton && (reportpass || replaymode == RM_RECORD || replaymode == RM_CHECK); }

void countlines(long lines, long chars, bool comment)
{
  if (!statcounting()) return;
  if (incdepth == 0) {
    rdstats.mainlines += lines;
    (comment ? rdstats.maincomment : rdstats.maincode) += chars;
  } else {
    rdstats.inclines += lines;
    (comment ? rdstats.inccomment : rdstats.inccode) += chars;
  }
}

// The rest of a line turned out to be a comment.
void movetocomment(long chars)
{
  if (!statcounting() || chars <= 0) return;
  if (incdepth == 0) {
    rdstats.maincode -= chars;
    rdstats.maincomment += chars;
  } else {
    rdstats.inccode -= chars;
    rdstats.inccomment += chars;
  }
}
