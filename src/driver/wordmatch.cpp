// Word matching of the word switches: a word is known by its leading letters when they begin
// exactly one table word; the character after them introduces the word's value. Also the
// lower-cased copies the handlers work on, kept in the pool "perm".
#include "driver.h"

#include <cstring>

static bool wordchar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int wordmatch(const char *word, const char *const *table, int n, const char **value)
{
  size_t len = 0;
  while (wordchar(word[len])) len++;
  if (value) *value = word[len] ? word + len + 1 : nullptr;
  if (len == 0) return WM_NONE;
  int found = WM_NONE;
  for (int i = 0; i < n; i++) {
    if (strncmp(table[i], word, len) != 0) continue;
    if (table[i][len] == 0) return i; // an exact match beats any longer candidate
    found = found == WM_NONE ? i : WM_AMBIGUOUS;
  }
  return found;
}

char *wordcopy(const char *text, char stop)
{
  char *copy = qstrdup(runpermpool(), text);
  for (char *p = copy; *p && *p != stop; p++)
    if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
  return copy;
}
