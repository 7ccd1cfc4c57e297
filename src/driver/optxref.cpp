// The -X words: each value is one selection rule (a verb, then usage, storage-class, symbol-kind
// and name selectors in this order) or one display word of the symbol-table listing.
#include "driver.h"

#include "../global/global.h"

#include <cstring>

// Translates the values of the OPT_XREF slot into selection rules and display flags for the symbol
// listing. Each value is split at '-' or '.' by parsexvalue, which looks its words up with
// findxword and fills an xvalue. optxref then either passes a display word to setdisplay or hands
// the selectors to addxrule by way of addvaluerule. The rule list is rebuilt on each call and
// starts with a rule for everything, and the order of the values matters because later rules are
// added on top of earlier ones.
bool tabularon;
bool legendon;
bool noeqv;
bool xreflower;

constexpr int XWORDMAX = 16; // longer than every table word: such a word cannot match

// The three verbs must stay first: parsexvalue takes an action up to XA_NO as a verb and, once
// selectors and named are dealt with, whatever is left as a display word.
enum xaction : uint8_t {
  XA_ONLY, XA_AND, XA_NO, XA_TABULAR, XA_FREEFORM, XA_LINENOS, XA_NOLINENOS, XA_LEGEND,
  XA_NOLEGEND, XA_LOWER, XA_UPPER, XA_HELP, XA_NOEQV, XA_SELECT, XA_NAMED,
};

// Order groups: a value's words come in strictly increasing groups.
enum xgroup : int8_t { XG_VERB = 0, XG_USAGE = 1, XG_STORAGE = 2, XG_KIND = 3, XG_NAMED = 4 };

struct xword {
  const char *word;
  xgroup group;
  xaction action;
  uint8_t neg;   // the negated form of a selector
  uint64_t mask; // usage bits, storage-class or symbol-kind bits
};

// A selector and its negated form share one mask and differ only in neg. Some masks unite others:
// global 0x5 is common 0x1 plus external 0x4, and variables 0x380 is scalars 0x80, arrays 0x100
// and records 0x200.
static const xword xwords[] = {
  {"only",          XG_VERB,    XA_ONLY,      0, 0},
  {"and",           XG_VERB,    XA_AND,       0, 0},
  {"no",            XG_VERB,    XA_NO,        0, 0},
  {"tabular",       XG_VERB,    XA_TABULAR,   0, 0},
  {"notabular",     XG_VERB,    XA_FREEFORM,  0, 0},
  {"freeform",      XG_VERB,    XA_FREEFORM,  0, 0},
  {"linenumbers",   XG_VERB,    XA_LINENOS,   0, 0},
  {"nolinenumbers", XG_VERB,    XA_NOLINENOS, 0, 0},
  {"legend",        XG_VERB,    XA_LEGEND,    0, 0},
  {"nolegend",      XG_VERB,    XA_NOLEGEND,  0, 0},
  {"lowercase",     XG_VERB,    XA_LOWER,     0, 0},
  {"nolowercase",   XG_VERB,    XA_UPPER,     0, 0},
  {"uppercase",     XG_VERB,    XA_UPPER,     0, 0},
  {"nouppercase",   XG_VERB,    XA_LOWER,     0, 0},
  {"help",          XG_VERB,    XA_HELP,      0, 0},
  {"used",          XG_USAGE,   XA_SELECT,    0, 0xf0308007},
  {"unused",        XG_USAGE,   XA_SELECT,    1, 0xf0308007},
  {"referenced",    XG_USAGE,   XA_SELECT,    0, 0x20000000},
  {"unreferenced",  XG_USAGE,   XA_SELECT,    1, 0x20000000},
  {"set",           XG_USAGE,   XA_SELECT,    0, 0x40000000},
  {"unset",         XG_USAGE,   XA_SELECT,    1, 0x40000000},
  {"called",        XG_USAGE,   XA_SELECT,    0, 0x8000},
  {"uncalled",      XG_USAGE,   XA_SELECT,    1, 0x8000},
  {"indeterminate", XG_USAGE,   XA_SELECT,    0, 0x10000000},
  {"determinable",  XG_USAGE,   XA_SELECT,    1, 0x10000000},
  {"actualarg",     XG_USAGE,   XA_SELECT,    0, 0x40000},
  {"notactualarg",  XG_USAGE,   XA_SELECT,    1, 0x40000},
  {"initialized",   XG_USAGE,   XA_SELECT,    0, 0x300000},
  {"uninitialized", XG_USAGE,   XA_SELECT,    1, 0x300000},
  {"declared",      XG_USAGE,   XA_SELECT,    0, 0x80000},
  {"undeclared",    XG_USAGE,   XA_SELECT,    1, 0x80000},
  {"implicit",      XG_USAGE,   XA_SELECT,    0, 0x400000000},
  {"explicit",      XG_USAGE,   XA_SELECT,    1, 0x400000000},
  {"equivalenced",  XG_USAGE,   XA_SELECT,    0, 0x8000000},
  {"unequivalenced",XG_USAGE,   XA_SELECT,    1, 0x8000000},
  {"associated",    XG_USAGE,   XA_SELECT,    0, 0x200000000},
  {"unassociated",  XG_USAGE,   XA_SELECT,    1, 0x200000000},
  {"loopcounter",   XG_USAGE,   XA_SELECT,    0, 0x80000000},
  {"noloopcounter", XG_USAGE,   XA_SELECT,    1, 0x80000000},
  {"local",         XG_STORAGE, XA_SELECT,    0, 0x3a},
  {"dummy",         XG_STORAGE, XA_SELECT,    0, 0x2},
  {"nondummy",      XG_STORAGE, XA_SELECT,    1, 0x2},
  {"statement",     XG_STORAGE, XA_SELECT,    0, 0x10},
  {"nonstatement",  XG_STORAGE, XA_SELECT,    1, 0x10},
  {"intrinsic",     XG_STORAGE, XA_SELECT,    0, 0x8},
  {"nonintrinsic",  XG_STORAGE, XA_SELECT,    1, 0x8},
  {"global",        XG_STORAGE, XA_SELECT,    0, 0x5},
  {"common",        XG_STORAGE, XA_SELECT,    0, 0x1},
  {"noncommon",     XG_STORAGE, XA_SELECT,    1, 0x1},
  {"external",      XG_STORAGE, XA_SELECT,    0, 0x4},
  {"nonexternal",   XG_STORAGE, XA_SELECT,    1, 0x4},
  {"internal",      XG_STORAGE, XA_SELECT,    0, 0x40},
  {"noninternal",   XG_STORAGE, XA_SELECT,    1, 0x40},
  {"routines",      XG_KIND,    XA_SELECT,    0, 0x81f},
  {"programs",      XG_KIND,    XA_SELECT,    0, 0x1},
  {"subroutines",   XG_KIND,    XA_SELECT,    0, 0x2},
  {"functions",     XG_KIND,    XA_SELECT,    0, 0x4},
  {"blockdata",     XG_KIND,    XA_SELECT,    0, 0x8},
  {"modules",       XG_KIND,    XA_SELECT,    0, 0x800},
  {"external",      XG_KIND,    XA_SELECT,    0, 0x10}, // never reached: the storage-class row wins
  {"blocks",        XG_KIND,    XA_SELECT,    0, 0x20},
  {"structures",    XG_KIND,    XA_SELECT,    0, 0x40},
  {"variables",     XG_KIND,    XA_SELECT,    0, 0x380},
  {"scalars",       XG_KIND,    XA_SELECT,    0, 0x80},
  {"arrays",        XG_KIND,    XA_SELECT,    0, 0x100},
  {"records",       XG_KIND,    XA_SELECT,    0, 0x200},
  {"parameters",    XG_KIND,    XA_SELECT,    0, 0x400},
  {"named",         XG_NAMED,   XA_NAMED,     0, 0},
  {"noeqv",         XG_VERB,    XA_NOEQV,     0, 0},
  {"hpf",           XG_KIND,    XA_SELECT,    0, 0x2000},
};

// Exact match first, else the one row the word begins; null after reporting none or several.
static const xword *findxword(const char *word, size_t len, const optval *v)
{
  char low[XWORDMAX + 1];
  // An empty word comes from two delimiters in a row or from one at the end, as in "only-", and is
  // refused like an unknown word. The upper limit also keeps the copy below inside low.
  if (len == 0 || len > XWORDMAX) badswval(OPT_XREF, v, "Unrecognizable word.");
  for (size_t i = 0; i < len; i++) {
    char c = word[i];
    low[i] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
  }
  low[len] = 0;
  const xword *found = nullptr;
  for (const xword &x : xwords)
    if (strcmp(x.word, low) == 0) return &x;
  // An abbreviation must fit a single word across all groups: "int" begins both intrinsic and
  // internal and is refused, while "intr" is enough. The exact pass above is what lets "no" stand
  // for itself although nolegend also begins with it.
  for (const xword &x : xwords)
    if (strncmp(x.word, low, len) == 0) {
      if (found && strcmp(found->word, x.word) == 0) continue; // the unreachable second external
      if (found) badswval(OPT_XREF, v, "Ambiguous word.");
      found = &x;
    }
  if (!found) badswval(OPT_XREF, v, "Unrecognizable word.");
  return found;
}

static bool xdelim(char c) { return c == '-' || c == '.'; }

// What one value asks for: a verb, the selectors it names, a pattern, or a display word.
struct xvalue {
  int verb = -1; // XA_ONLY, XA_AND, XA_NO, or -1 none
  int display = -1;
  // Indexed by order group minus one, since the verbs in group 0 have no mask.
  uint64_t mask[3] = {0, 0, 0}; // usage, storage class, symbol kind
  uint32_t neg[3] = {0, 0, 0};
  char pattern[XRPATLEN + 1] = {};
  bool named = false;
};

static void parsexvalue(const optval *v, xvalue *x)
{
  const char *p = v->text;
  // Starts below XG_VERB so that the first word may come from any group; a verb is optional.
  int group = -1;
  while (true) {
    size_t len = 0;
    while (p[len] && !xdelim(p[len])) len++;
    // Nothing may follow a display word. A display word that comes after another word is caught by
    // the group test instead, because its own group is 0.
    if (x->display >= 0) badswval(OPT_XREF, v, "Unexpected word.");
    const xword *w = findxword(p, len, v);
    // Strictly increasing groups allow one word of each: "only-unused-scalars" runs through 0, 1
    // and 3 and passes, while "used-set" fails because 1 does not exceed 1. So no mask entry is
    // written twice.
    if (w->group <= group) badswval(OPT_XREF, v, "Improper order.");
    group = w->group;
    p += len;
    if (w->action == XA_NAMED) {
      // The name pattern runs to the next delimiter; words after it are ignored.
      if (*p) p++;
      size_t n = 0;
      // Letters are folded to upper case, and characters beyond XRPATLEN are dropped without a
      // message.
      for (; p[n] && !xdelim(p[n]) && n < (size_t)XRPATLEN; n++) {
        char c = p[n];
        x->pattern[n] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
      }
      x->pattern[n] = 0;
      // When no name follows the word, the value carries no pattern and addvaluerule passes null.
      x->named = n > 0;
      return;
    }
    if (w->action == XA_SELECT) {
      x->mask[w->group - 1] = w->mask;
      x->neg[w->group - 1] = w->neg;
    } else if (w->action <= XA_NO) {
      x->verb = w->action;
    } else {
      x->display = w->action;
    }
    if (!*p) return;
    p++;
  }
}

static void setdisplay(int action)
{
  switch (action) {
  // Tabular and freeform set three flags at once, so a word for a single flag must come after
  // them: "tabular,nolegend" drops the legend, "nolegend,tabular" brings it back.
  case XA_TABULAR: tabularon = xrflinenos = legendon = true; break;
  case XA_FREEFORM: tabularon = xrflinenos = legendon = false; break;
  case XA_LINENOS: xrflinenos = true; break;
  case XA_NOLINENOS: xrflinenos = false; break;
  case XA_LEGEND: legendon = true; break;
  case XA_NOLEGEND: legendon = false; break;
  case XA_LOWER: xreflower = true; break;
  case XA_UPPER: xreflower = false; break;
  case XA_NOEQV: noeqv = true; break;
  }
}

static void addvaluerule(uint32_t include, const xvalue &x)
{
  // The storage-class and symbol-kind masks in the table fit in 32 bits, so the casts lose
  // nothing. Usage masks reach 0x400000000 and need the full 64 bits.
  addxrule(include, x.neg[0], x.mask[0], x.neg[1], (uint32_t)x.mask[1], x.neg[2],
           (uint32_t)x.mask[2], x.named ? x.pattern : nullptr);
}

int optxref(optslot *opts)
{
  xrefon = opts[OPT_XREF].state == OS_ON;
  xrules = nullptr;
  addxrule(1, 1, 0, 1, 0, 1, 0, nullptr); // the oldest rule takes everything
  for (const optval *v = opts[OPT_XREF].values; v; v = v->next) {
    if (!v->text[0]) continue; // the empty value after a trailing comma
    xvalue x;
    parsexvalue(v, &x);
    // Help ends the loop at once: the values after it are not read, and the result is 1 instead of
    // 0.
    if (x.display == XA_HELP) {
      prnhelp(3);
      return 1;
    }
    if (x.display >= 0) {
      setdisplay(x.display);
      continue;
    }
    if (x.verb == XA_NO) {
      addvaluerule(0, x);
      continue;
    }
    // A value without a verb counts as only. For "scalars,and-arrays" the rules added are exclude
    // all, include scalars, include arrays; the verb and skips the exclusion, so the earlier
    // choice stays.
    if (x.verb != XA_AND) addxrule(0, 1, 0, 1, 0, 1, 0, nullptr); // only: nothing else shows
    addvaluerule(1, x);
  }
  return 0;
}
