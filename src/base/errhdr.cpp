// The header of a diagnostic: category and severity words and the number, in the long form of
// the report, the short form of the message summary, or through the user's -o template.
#include "base.h"

#include "../driver/driver.h"
#include "../reader/reader.h"

#include <cstring>

namespace {
// One row per category letter, or per letter and severity where the severity changes the word. The
// padding blanks in the words keep columns aligned, and errtmpl trims them.
struct catword {
  char cat;
  char sev;      // 0: any severity
  const char *longform, *shortform, *tmplform;
};
struct sevword {
  char sev;
  const char *longform, *shortform, *tmplform;
};
} // namespace

// Order matters: findcat takes the first match, so the 'S','M' row must precede the 'S' row that
// accepts any severity. SM gives "Implicit", SE gives "Syntax".
static const catword catwords[] = {
  {'@', 0,   "Missing Message",   "Missng", "Missing Message"  },
  {'I', 0,   "Interface",         "Intrfc", "Interface"        },
  {'O', 0,   "Internal Overflow", "Intrnl", "Internal Overflow"},
  {'P', 0,   "Port  ",            "Port  ", "Port"             },
  {'S', 'M', "Implicit",          "Implct", "Implicit"         },
  {'S', 0,   "Syntax",            "Syntax", "Syntax"           },
  {'U', 0,   "Usage ",            "Usage ", "Usage"            },
  {'Z', 0,   "I/O   ",            "I/O   ", "I/O"              },
};

static const sevword sevwords[] = {
  {'F', "  FYI",    "  FYI",  "Info"   },
  {'E', " ERROR",   "  ERR",  "ERROR"  },
  {'W', " WARNING", " WARN",  "Warning"},
  {'M', " Note",    " Note",  "Note"   },
  {'O', "",         "",       ""       },
};

static const catword *findcat(int n)
{
  char c = (char)msgcat[n], s = (char)msgsev[n];
  for (const catword &w : catwords)
    if (w.cat == c && (w.sev == 0 || w.sev == s)) return &w;
  return nullptr;
}

static const sevword *findsev(int n)
{
  for (const sevword &w : sevwords)
    if (w.sev == (char)msgsev[n]) return &w;
  return nullptr;
}

// Stands in for the words when the category or severity letter has no row; the raw letters are
// shown instead.
static void unknowncode(int n)
{
  char t[] = {(char)msgcat[n], (char)msgsev[n], 0};
  outstr("UNKNOWN CODE [");
  outstr(t);
  outstr("]");
}

// A category P, severity W message numbered 12 prints "Port   WARNING #12- " in the long form.
void errhdr(int n, int shortform)
{
  // Numbers out of range fall back to entry 0, which keeps the table lookups within bounds.
  if (n < 1 || n > MAXMSG) n = 0;
  const catword *c = findcat(n);
  bool undefined = msgcat[n] == '@';
  // An '@' message has no severity word and raises no unknown code; an unknown category suppresses
  // the severity too.
  const sevword *s = undefined || !c ? nullptr : findsev(n);
  if (!undefined && !s) unknowncode(n);
  if (c) outstr(shortform ? c->shortform : c->longform);
  if (s) outstr(shortform ? s->shortform : s->longform);
  outstr(" #");
  outint(n);
  outstr(shortform ? "-" : "- ");
}

// The file of the template: inside an include file its directory (or the current file's) and
// its name, otherwise the current file's full path.
static void tmplfile()
{
  if (incdepth <= 0) {
    outstr(curfile > 0 ? getfnameWithDir(curfile) : "");
    return;
  }
  const incframe &f = inctab[incdepth - 1];
  if (f.dir) {
    outstr(f.dir);
  } else if (curfile > 0) {
    const char *p = getfnameWithDir(curfile);
    const char *slash = strrchr(p, '/');
    // The slash is kept, so "/a/b.f" contributes "/a/" and the include's name can follow directly.
    if (slash) outstrn(p, slash + 1 - p);
  }
  outstr(f.path ? f.path : "");
}

void errtmpl(int n, int shortform)
{
  if (!haslocblock()) return;
  if (n < 1 || n > MAXMSG) n = 0;
  outstr("\n");
  int col = 0;
  int code = msgloccode;
  // Negative codes count down from -1 for offset 0, so -5 is offset 4. The column reported is the
  // returned value plus one; 0 means no column.
  if (code < 0 && code > -30000) col = prnsrcline(stmtlinep(-1) ? stmtlinep(-1) : "", -1 - code) + 1;
  else if (code > 0) col = echostmt(code, false) + 1;
  if (col < 1) col = 0;
  const catword *c = findcat(n);
  bool undefined = msgcat[n] == '@';
  const sevword *s = undefined || !c ? nullptr : findsev(n);
  if (!undefined && !s) unknowncode(n);
  const char *cw = !c ? "" : shortform ? c->shortform : c->tmplform;
  char catbuf[24];
  strncpy(catbuf, cw, sizeof catbuf - 1);
  catbuf[sizeof catbuf - 1] = 0;
  // Trailing blanks go, so "Port  " becomes "Port" and the template alone decides spacing.
  for (int e = (int)strlen(catbuf); e > 0 && catbuf[e - 1] == ' ';) catbuf[--e] = 0;
  const char *sw = s ? s->tmplform : "";
  // Letters without a case are copied as they stand: "T$#" for Port message 12 gives "Port #12".
  for (const char *t = msgtmpl; *t; t++) {
    switch (*t) {
    case '#': outstr("#"), outint(n); break;
    case '$': outstr(" "); break;
    case 'C': outint(col); break;
    case 'F': tmplfile(); break;
    case 'L': outint(msgline); break;
    // Prints nothing, because errmsg prints the message text after this header.
    case 'M': break;
    case 'S': outstr(sw); break;
    case 'T': outstr(catbuf); break;
    default: outstrn(t, 1);
    }
  }
}
