// The -M words: the dependency pre-pass and its ".dep" file, the exit status, preprocessor text,
// HPF, library and database merging, INCLUDE name handling, magic comments and help.
#include "driver.h"

#include <cstring>

bool deppass = true;
int depfpno;
char *depname;
bool ansimaxloc = true;
bool uselbt;
bool libcom;
bool libext;
bool pathignore;
bool allcalls;
bool magicshow;
bool oldintrinmsgs;

enum miscword {
  MW_DEPEND, MW_NOEXIT, MW_HELP, MW_CPP, MW_HPF, MW_ANSIMAXLOC, MW_USELBT, MW_LIBCOM, MW_LIBEXT,
  MW_IGNORELOGICALS, MW_PATHIGNORE, MW_OMP, MW_XOMP, MW_ALLCALLS, MW_OLDINTRINMSGS, MW_MAGICCOM,
  MW_MAGICSHOW,
};

static const char *const miscwords[] = {
  "depend",          "noexit",      "help",   "cpp",      "hpf",          "ansi_maxloc",
  "uselbt",          "libcom",      "libext", "ignore_logicals", "path_ignore", "omp",
  "xomp",            "allcalls",    "oldintrinmsgs", "magiccom", "magicshow",
};
constexpr int NMISCWORDS = sizeof miscwords / sizeof miscwords[0];

// The ".dep" file named by depend; one that cannot be opened is reported and the run goes on.
static void opendepfile(char *name)
{
  if (depfpno) iclose(depfpno);
  depname = name;
  depfpno = txtopen(name, 2 | 4, ".dep");
  if (!depfpno) sysmsg("@E-STMOPN", "can't open %s as output", name);
}

// hpf=n: a level above 0, else 1.
static int hpfvalue(const char *text)
{
  long n = 0;
  for (const char *p = text; p && *p >= '0' && *p <= '9'; p++) {
    n = n * 10 + (*p - '0');
    if (n > 1000000) break;
  }
  return n > 0 ? (int)n : 1;
}

int optmisc(optslot *opts)
{
  deppass = true;
  if (depfpno) iclose(depfpno);
  depfpno = 0;
  depname = nullptr;
  cpptext = nullptr;
  uselbt = false;
  bool hpfword = false, maxlocword = false;
  for (const optval *v = opts[OPT_MISC].values; v; v = v->next) {
    char *w = wordcopy(v->text, ':');
    const char *value;
    int i = wordmatch(w, miscwords, NMISCWORDS, &value);
    if (i == WM_AMBIGUOUS) badswval(OPT_MISC, v, "Ambiguous word.");
    if (i == WM_NONE) badswval(OPT_MISC, v, "Invalid -M sub-option");
    char *text = value && *value ? w + (value - w) : nullptr; // the word is our own copy
    switch (i) {
    case MW_DEPEND:
      if (langlevel != 2) break;
      deppass = true;
      if (text) opendepfile(text);
      break;
    case MW_NOEXIT: noexit = true; break;
    case MW_HELP: prnhelp(5); return 1;
    case MW_CPP: cpptext = text; break;
    case MW_HPF:
      hpfword = true;
      if (langlevel == 2) hpflevel = hpfvalue(text);
      break;
    case MW_ANSIMAXLOC: maxlocword = true; break;
    case MW_USELBT: uselbt = true; break;
    case MW_LIBCOM: libcom = true; break;
    case MW_LIBEXT: libext = true; break;
    case MW_IGNORELOGICALS: ignorelogicals = true; break;
    case MW_PATHIGNORE: ignorelogicals = pathignore = true; break;
    case MW_OMP:
    case MW_XOMP: return 1;
    case MW_ALLCALLS: allcalls = true; break;
    case MW_OLDINTRINMSGS: oldintrinmsgs = true, argcheckmode = -1; break;
    case MW_MAGICCOM: magiccom = true; break;
    case MW_MAGICSHOW: magiccom = magicshow = true; break;
    }
  }
  if (hpfword) ansimaxloc = maxlocword; // hpf takes FINDLOC, MAXLOC and MINLOC away unless asked
  return 0;
}
