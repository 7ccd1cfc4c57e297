// The -C words of the interface-tool hand-off: accepted and checked, without further effect.
#include "driver.h"

#include <cstring>
#include <strings.h>

constexpr int ENSEMBLEMAX = 4; // sub-words after ensemble
static const char CADREHELP[] = "Valid cadre options are:  teamwork, ensemble, keepfim";
static const char ENSEMBLEHELP[] = "Valid ensemble options are:  system, function";

static const char *teamworkfile; // recorded and not read

enum cadreword { CW_TEAMWORK, CW_ENSEMBLE, CW_KEEPFIM };
static const char *const cadrewords[] = {"teamwork", "ensemble", "keepfim"};
constexpr int NCADREWORDS = sizeof cadrewords / sizeof cadrewords[0];

// One sub-word of ensemble (n characters, any case): a beginning of system, function or all, or
// a text starting with dir=.
static bool ensembleword(const char *s, size_t n)
{
  if (n >= 4 && strncasecmp(s, "dir=", 4) == 0) return true;
  static const char *const subwords[] = {"system", "function", "all"};
  for (const char *w : subwords)
    if (n <= strlen(w) && strncasecmp(s, w, n) == 0) return true;
  return false;
}

static bool ensemblelist(const char *list)
{
  int count = 0;
  for (const char *p = list;; p++) {
    const char *end = strchr(p, ',');
    size_t n = end ? (size_t)(end - p) : strlen(p);
    if (++count > ENSEMBLEMAX || !ensembleword(p, n)) return false;
    if (!end) return true;
    p = end;
  }
}

int optcadre(optslot *opts)
{
  for (const optval *v = opts[OPT_CADRE].values; v; v = v->next) {
    char *w = wordcopy(v->text, '=');
    const char *value;
    int i = wordmatch(w, cadrewords, NCADREWORDS, &value);
    if (i == WM_AMBIGUOUS) badswval(OPT_CADRE, v, "Ambiguous word.");
    if (i == WM_NONE) badswval(OPT_CADRE, v, CADREHELP);
    if (i == CW_TEAMWORK) {
      if (!value || !*value)
        sysmsg("F-SWTVAL", "\nA filename must be given with the -Cteamwork=file switch\n");
      teamworkfile = value;
    } else if (i == CW_ENSEMBLE && value && !ensemblelist(value)) {
      badswval(OPT_CADRE, v, ENSEMBLEHELP);
    }
  }
  (void)teamworkfile;
  return 0;
}
