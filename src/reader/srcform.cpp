// The source form: the form asked for a file (option or extension), the detection of the form
// of a file of automatic form from its first lines and statement, and the column limit.
#include "reader.h"

#include "../driver/driver.h"

#include <cstring>

int reqform;
int curform;
int freeform;
int maxcol = 72;

void setmaxcol() { maxcol = freeform || extlines ? 132 : 72; }

void resetform()
{
  curform = reqform;
  freeform = curform == FORM_FREE;
  setmaxcol();
}


bool beginscharacter(const char *p, const char *end)
{
  static const char word[] = "CHARACTER";
  if (end - p < 9) return false;
  for (int i = 0; i < 9; i++)
    if ((p[i] & ~0x20) != word[i]) return false;
  return true;
}

// A tentative judgement of each line while the form is undecided.
void formbyline(const char *p, const char *end)
{
  if (reqform != FORM_AUTO) {
    freeform = reqform == FORM_FREE;
    setmaxcol();
    return;
  }
  const char *q = p;
  while (q < end && (*q == ' ' || *q == '\f')) q++;
  if (q >= end) return;
  char c = *q;
  long col = q - p;
  if (c == '!' || (c == ';' && langlevel < 2)) return;
  bool free;
  if (c == '\t' && col < 5)
    free = false;
  else if ((c == 'C' || c == 'c') && col == 0)
    free = beginscharacter(p, end);
  else if (c == '*' && col == 0)
    free = false;
  else if (col >= 5)
    free = false;
  else
    free = isletterc(c) || c == ';';
  freeform = free;
  setmaxcol();
}

// The final judgement, by the first statement: text before column 7 without label or tab.
void formbystmt(int textcol)
{
  if (reqform != FORM_AUTO)
    curform = reqform;
  else
    curform = stmtbody == 1 && textcol < 7 && !tabline ? FORM_FREE : FORM_FIXED;
  freeform = curform == FORM_FREE;
  setmaxcol();
}

// The form asked for a file: the form option, else the extension (any case).
int formbyext(const char *path)
{
  if (formopt != FORM_AUTO) return formopt;
  if (!path) return FORM_AUTO;
  // The last '.' of the file's own name, found from the end: every file is asked about in
  // each pass.
  const char *end = path + strlen(path);
  const char *dot = end;
  while (dot > path && dot[-1] != '.' && dot[-1] != '/') dot--;
  if (dot == path || dot[-1] != '.') return FORM_AUTO;
  dot--;
  struct extform {
    const char *ext;
    int form;
  };
  static const extform exts[] = {
    {".f90", FORM_FREE},
    {".f95", FORM_FREE},
    {".f03", FORM_FREE},
    {".f08", FORM_FREE},
    {".f",   FORM_FIXED},
    {".f77", FORM_FIXED},
    {".for", FORM_FIXED},
  };
  size_t n = (size_t)(end - dot);
  for (const extform &e : exts)
    if (strlen(e.ext) == n && nocasecmp(dot, e.ext) == 0) return e.form;
  return FORM_AUTO;
}
