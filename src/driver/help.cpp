// Help text: one section of the help file "quarn.hls" printed on the report. A line beginning
// with ">>" and a digit starts that section; the section runs to the next ">>" line or the end.
#include "driver.h"

#include <cerrno>

constexpr int HELPLINE = 132;   // characters of a help-file line that are kept
constexpr int HELPPATH = 1024;  // the help file's path as found by the configuration lookup

void prnhelp(int section)
{
  mkpagehdr(REVISION);
  outstr("\n");
  char path[HELPPATH];
  cfgfile("quarn.hls", 0, path, sizeof path);
  errno = 0;
  int slot = txtopen(path, 0, nullptr);
  if (!slot) sysmsg("@F-TXTOPN", "\ncan't open %s as input", path);
  char line[HELPLINE + 1];
  bool inside = false;
  int got;
  while ((got = iread(slot, line, sizeof line)) > 0) {
    if (line[0] == '>' && line[1] == '>') {
      if (inside) break;
      inside = line[2] - '0' == section && line[2] >= '0' && line[2] <= '9';
      continue;
    }
    if (!inside) continue;
    outstrn(line, got - 1);
    outstr("\n");
  }
  iclose(slot);
}
