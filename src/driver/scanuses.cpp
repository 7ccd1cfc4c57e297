// The USE scan: finds out which intrinsic modules a source file uses, by matching each line
// against small regular expressions (".*" and the anchors '^' and '$' only), so that only the
// helper sources of modules actually used join the file list.
#include "driver.h"

#include <cstring>

constexpr int SCANLINE = 8192; // a line read by the scan: 8,191 characters and the NUL

bool rxcase = true;

// The three patterns of one module: a USE of it, a USE in a '!' comment, a NON_INTRINSIC USE.
struct usepats {
  const char *used;
  const char *comment;
  const char *nonintr;
};

static const usepats pats[NHELPERS] = {
#define HELPER(id, file, module) {"USE.*" module, "!.*USE.*" module, "USE.*NON_INTRINSIC.*" module},
#include "helpers.def"
#undef HELPER
};

int rxstar(int c, const char *pattern, const char *text)
{
  // Shortest first: the rest of the pattern here, then after each further c.
  do {
    if (rxhere(pattern, text)) return 1;
  } while (*text != '\0' && (*text++ == c || c == '.'));
  return 0;
}

int rxhere(const char *pattern, const char *text)
{
  if (pattern[0] == '\0') return 1;
  if (pattern[1] == '*') return rxstar(pattern[0], pattern + 2, text);
  if (pattern[0] == '$' && pattern[1] == '\0') return *text == '\0';
  if (*text != '\0' && pattern[0] == *text) return rxhere(pattern + 1, text + 1);
  return 0;
}

int rxmatch(const char *pattern, char *text)
{
  if (rxcase) ucase(text);
  if (pattern[0] == '^') return rxhere(pattern + 1, text);
  do {
    if (rxhere(pattern, text)) return 1;
  } while (*text++ != '\0');
  return 0;
}

static int usesmodule(int m, char *line)
{
  const usepats &p = pats[m];
  return rxmatch(p.used, line) && !rxmatch(p.comment, line) && !rxmatch(p.nonintr, line);
}

// Whether a line of len characters holds "USE" in any case: a quick test before the patterns,
// eight characters at a time for a 'U' or 'u'.
static bool hasuse(const char *line, int len)
{
  constexpr uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
  constexpr uint64_t LOWER = 0x2020202020202020u, US = 0x7575757575757575u; // 'u' in each byte
  for (int i = 0; i + 2 < len;) {
    if (i + 8 <= len) {
      uint64_t w;
      memcpy(&w, line + i, 8);
      uint64_t x = (w | LOWER) ^ US;
      if (!((x - ONES) & ~x & HIGH)) { // none of the eight is 'U' or 'u'
        i += 8;
        continue;
      }
    }
    for (int stop = i + 8 < len ? i + 8 : len; i < stop; i++)
      if (i + 2 < len && (line[i] | 0x20) == 'u' && (line[i + 1] | 0x20) == 's' && (line[i + 2] | 0x20) == 'e')
        return true;
  }
  return false;
}

void scanuses(const char *path, int flags[NHELPERS])
{
  int asked = 0;
  for (int m = 0; m < NHELPERS; m++) asked |= flags[m];
  if (!asked) return;
  int slot = txtopen(path, 0, nullptr);
  if (!slot) {
    fprintf(stdout, "can't open %s\n", path);
    exitrun(4);
  }
  int found[NHELPERS] = {};
  int open = 0; // modules asked about and not found yet
  for (int m = 0; m < NHELPERS; m++) open += flags[m] != 0;
  // One pass over the file answers every module: a module is used when any one line shows it.
  char *line;
  for (int len; open > 0 && (len = txtview(slot, SCANLINE - 1, &line)) >= 0;) {
    if (!hasuse(line, len)) continue; // every pattern needs it
    ucase(line);
    for (int m = 0; m < NHELPERS; m++) {
      if (flags[m] && !found[m] && usesmodule(m, line)) {
        found[m] = 1;
        open--;
      }
    }
  }
  iclose(slot);
  for (int m = 0; m < NHELPERS; m++)
    if (flags[m]) flags[m] = found[m];
  // IEEE_ARITHMETIC brings in everything public in IEEE_EXCEPTIONS.
  if (flags[HLP_IEEEA]) flags[HLP_IEEEE] = 1;
}
