// The -T words: which routines the call tree shows, its roots, its layout and the characters its
// connectors are drawn with.
#include "driver.h"

#include <cstring>

// Turns the values of the OPT_TREE slot into the globals that describe the call tree. opttree
// first puts these settings back to their defaults, then handles the values in list order, so of
// two opposite words the last one wins. Root names collect in treeheads, and connector characters
// go through treegraphics, which replaces the drawing set completely or leaves it alone. An
// unknown or ambiguous word ends the run through badswval.
bool treetrim;
bool treesquish;
bool treecondensed;
bool treealpha;
bool treeundef = true;
bool treelib = true;
char treechars[NTREECHARS + 1] = "-|+++";
fifo *treeheads;

static const char DEFTREECHARS[] = "-|+++";
static const char GRAPHICSHELP[] =
  "Graphic tree characters must be given in hex format (eg. C4:B3:C2:C3:C0).";

enum treeword {
  TW_HEAD, TW_TRIM, TW_NOTRIM, TW_SQUISH, TW_NOSQUISH, TW_CONDENSED, TW_NOCONDENSED, TW_ALPHA,
  TW_NOALPHA, TW_UNDEF, TW_NOUNDEF, TW_LIB, TW_NOLIB, TW_GRAPHICS, TW_NOGRAPHICS, TW_HELP,
};

static const char *const treewords[] = {
  "head",      "trim",        "notrim",       "squish",    "nosquish",  "condensed",
  "nocondensed", "alphabetical", "noalphabetical", "undefined", "noundefined", "library",
  "nolibrary", "graphics",    "nographics",   "help",
};
constexpr int NTREEWORDS = sizeof treewords / sizeof treewords[0];

// Five hexadecimal byte values separated by ':', in the order the tree draws them: horizontal
// line, vertical line, first tee, middle tee, corner. All or nothing.
static bool treegraphics(const char *text)
{
  // The values gather in a local array first, so a bad one late in the list leaves treechars
  // untouched.
  char chars[NTREECHARS];
  const char *p = text;
  for (int i = 0; i < NTREECHARS; i++) {
    if (!p) return false;
    int v = 0, digits = 0;
    for (; *p && *p != ':'; p++, digits++) {
      char c = *p;
      // Only lower-case letters count as hex digits, so the text has to arrive in lower case: c4
      // gives 12 * 16 + 4 = 196.
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
      if (v > 255) return false;
    }
    if (digits == 0 || v == 0) return false; // a NUL would end the connector text
    chars[i] = (char)v;
    // A null p means the text has ended. A list of four values therefore fails at the top of the
    // next round, while a trailing ':' after the fifth leaves p set and fails below the loop.
    p = *p == ':' ? p + 1 : nullptr;
  }
  if (p) return false; // more than five values
  memcpy(treechars, chars, NTREECHARS);
  return true;
}

static void treedefaults()
{
  treetrim = treesquish = treecondensed = treealpha = false;
  treeundef = treelib = true;
  treeheads = nullptr;
  memcpy(treechars, DEFTREECHARS, sizeof DEFTREECHARS);
}

int opttree(optslot *opts)
{
  treeon = opts[OPT_TREE].state == OS_ON;
  treedefaults();
  for (const optval *v = opts[OPT_TREE].values; v; v = v->next) {
    char *w = wordcopy(v->text, 0);
    const char *value;
    int i = wordmatch(w, treewords, NTREEWORDS, &value);
    if (i == WM_AMBIGUOUS) badswval(OPT_TREE, v, "Ambiguous word.");
    if (i == WM_NONE) badswval(OPT_TREE, v, "Unrecognizable word.");
    switch (i) {
    case TW_HEAD:
      if (value && *value) {
        // The list is made at the first head word that carries a name, so a null treeheads means
        // no root was named.
        if (!treeheads) treeheads = fifonew(runpermpool());
        fifoput(treeheads, runpermpool(), w + (value - w));
      }
      break;
    case TW_TRIM: treetrim = true; break;
    case TW_NOTRIM: treetrim = false; break;
    case TW_SQUISH: treesquish = true; break;
    case TW_NOSQUISH: treesquish = false; break;
    case TW_CONDENSED: treecondensed = true; break;
    case TW_NOCONDENSED: treecondensed = false; break;
    case TW_ALPHA: treealpha = true; break;
    case TW_NOALPHA: treealpha = false; break;
    case TW_UNDEF: treeundef = true; break;
    case TW_NOUNDEF: treeundef = false; break;
    case TW_LIB: treelib = true; break;
    case TW_NOLIB: treelib = false; break;
    case TW_GRAPHICS:
      if (!value || !treegraphics(value)) badswval(OPT_TREE, v, GRAPHICSHELP);
      break;
    case TW_NOGRAPHICS: memcpy(treechars, DEFTREECHARS, sizeof DEFTREECHARS); break;
    case TW_HELP: prnhelp(4); return 1;
    }
  }
  return 0;
}
