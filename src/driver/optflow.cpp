// The -F words: switch the data-flow analysis on, choose what it prints and reports, and select
// single paths for its path print (symbol, routine, line and path numbers).
#include "driver.h"

#include <climits>
#include <cstdlib>
#include <cstring>

bool flowon;
bool flowexpr;
bool flowunroll;
bool flowsave;
bool flowall;
bool flowabbrev = true;
bool flowmissingref;
bool flowdebugtransform;
bool flowdebugtransform2;
bool flowdebugexpr;
bool flowdebugpaths;
flowpath *flowpaths;

constexpr size_t NUMMAX = 40; // characters of a path or line number that are read
static const char FLOWHELP[] =
  "Valid dataflow options are:  On, All, Expr, Unroll, nnnnanomoly, nnnnrelevant, nnnnsimplify, "
  "Path:sym@rout@line=1-5, Save, Missing_referenced";

// Words that must be given whole.
struct flowexact {
  const char *word;
  bool *flag;
};

static const flowexact flowexacts[] = {
  {"expr",             &flowexpr},
  {"on",               &flowon},
  {"unroll",           &flowunroll},
  {"save",             &flowsave},
  {"debug_transform",  &flowdebugtransform},
  {"debug_transform2", &flowdebugtransform2},
  {"debug_expr",       &flowdebugexpr},
  {"debug_paths",      &flowdebugpaths},
};

enum flowword { FW_ALL, FW_UNABBREV, FW_MISSINGREF, FW_PATH };
static const char *const flowwords[] = {"all", "unabbrev", "missing_ref", "path"};
constexpr int NFLOWWORDS = sizeof flowwords / sizeof flowwords[0];

static bool isdelim(char c) { return c == '-' || c == '=' || c == ':' || c == '@'; }

static char *piececopy(const char *piece, size_t n)
{
  char *copy = (char *)qmalloc(runpermpool(), n + 1);
  memcpy(copy, piece, n);
  copy[n] = 0;
  return copy;
}

// The number a piece starts with, read from the piece alone (not across its delimiter).
static double piecenumber(const char *piece, size_t n)
{
  char buf[NUMMAX + 1];
  if (n > NUMMAX) n = NUMMAX;
  memcpy(buf, piece, n);
  buf[n] = 0;
  return strtod(buf, nullptr);
}

// A path selection: each piece of the word is named by the delimiter before it.
static void flowpathword(const char *w)
{
  flowpath *fp = (flowpath *)qcalloc(runpermpool(), sizeof(flowpath));
  fp->next = flowpaths;
  flowpaths = fp;
  const char *p = w;
  while (*p && !isdelim(*p)) p++;
  while (*p) {
    char delim = *p++;
    const char *piece = p;
    while (*p && !isdelim(*p)) p++;
    size_t n = (size_t)(p - piece);
    if (n == 0) continue;
    bool number = isdigitc(piece[0]);
    double v = number ? piecenumber(piece, n) : 0;
    if (delim == '@' && number)
      fp->line = v >= INT32_MAX ? INT32_MAX : (int32_t)v;
    else if (delim == '@')
      fp->routine = piececopy(piece, n);
    else if (!number)
      fp->symbol = piececopy(piece, n);
    else if (delim == '-')
      fp->last = v;
    else
      fp->first = fp->last = v;
  }
}

int optflow(optslot *opts)
{
  for (const optval *v = opts[OPT_FLOW].values; v; v = v->next) {
    char *w = wordcopy(v->text, 0);
    flowon = true;
    bool done = false;
    for (const flowexact &f : flowexacts)
      if (strcmp(w, f.word) == 0) *f.flag = done = true;
    if (done) {
      if (flowdebugtransform2) flowdebugtransform = true;
      continue;
    }
    switch (wordmatch(w, flowwords, NFLOWWORDS, nullptr)) {
    case FW_ALL: flowall = true; break;
    case FW_UNABBREV: flowabbrev = false; break;
    case FW_MISSINGREF: flowmissingref = true; break;
    case FW_PATH: flowpathword(w); break;
    default:
      flowon = false;
      badswval(OPT_FLOW, v, FLOWHELP);
    }
  }
  return 0;
}
