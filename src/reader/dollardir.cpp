// Dialect directives: lines with '$' in column 1, by the word lists of OS/32, HP-UX and the
// common dialects. They switch reader settings, start and stop skipping, open includes (the
// OS/32 segment include and the $INCLUDE of the others) and hand some words to the handlers.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cerrno>
#include <cstring>

bool hollargs;
// Zero for a whole line. While dirparts obeys a part, which is a copy in another buffer, this
// holds the part's offset, so that a pointer difference inside the copy still gives a column of
// the physical line.
static int dirbase; // column of the physical line where the directive being read begins

void dirmsg(int number, const char *line, const char *at, const char *inserts)
{
  msgline = srclineno;
  // Columns go to msgloc as negative numbers, -1 minus the column, which keeps them apart from the
  // statement positions the tokenizer passes. In "$INCLUDE x" the name stands at column 9 and
  // gives -10. Both pointers must lie in the same buffer; if either is null the location is -1.
  msgloc(-1 - (line && at ? dirbase + (int)(at - line) : 0));
  errmsg(number, inserts);
}

enum dirword {
  DW_INCLUDE, DW_BEND, DW_ASSM, DW_FORT, DW_SETS, DW_USES, DW_GOES, DW_HOLL, DW_NHOLL, DW_COMP,
  DW_NCOMP, DW_LONG, DW_SHORT, DW_DEBUG, DW_SET, DW_IF, DW_ELSE, DW_ENDIF, DW_OPTION, DW_COL72,
  DW_COL120, DW_INT2, DW_LOG2
};

// Words are in capitals, because only the text is folded when the two are compared. A null word
// ends a list. The first word that the text begins with wins, and what follows it is not tested,
// so a word that begins another one has to stand after it.
struct dirrow {
  const char *word;
  int action; // dirword
};

static const dirrow os32words[] = {
  {"INCLUDE", DW_INCLUDE},
  {"BEND",    DW_BEND},
  {"ASSM",    DW_ASSM},
  {"FORT",    DW_FORT},
  {"SETS",    DW_SETS},
  {"USES",    DW_USES},
  {"GOES",    DW_GOES},
  {"HOLL",    DW_HOLL},
  {"NHOLL",   DW_NHOLL},
  {"COMP",    DW_COMP},
  {"NCOMP",   DW_NCOMP},
  {nullptr,   0},
};

static const dirrow hpuxwords[] = {
  {"INCLUDE", DW_INCLUDE},
  {"LONG",    DW_LONG},
  {"SHORT",   DW_SHORT},
  {"DEBUG",   DW_DEBUG},
  {"SET",     DW_SET},
  {"IF",      DW_IF},
  {"ELSE",    DW_ELSE},
  {"ENDIF",   DW_ENDIF},
  {"OPTION",  DW_OPTION},
  {"CONTROL", DW_OPTION},
  {nullptr,   0},
};

static const dirrow commonwords[] = {
  {"INCLUDE", DW_INCLUDE},
  {"COL72",   DW_COL72},
  {"COL120",  DW_COL120},
  {"INT2",    DW_INT2},
  {"LOG2",    DW_LOG2},
  {nullptr,   0},
};

static char upperc(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

// The length of word when it begins the text, ignoring case; 0 otherwise.
static int begins(const char *text, const char *word)
{
  int n = 0;
  // The zero byte that ends a short text differs from any letter of the word, so the loop stops
  // there and does not read past it.
  for (; word[n]; n++)
    if (upperc(text[n]) != word[n]) return 0;
  return n;
}

static void defaultsizes(int intsize, int logsize)
{
  fileintsize = unitintsize = intsize;
  filelogsize = unitlogsize = logsize;
}

static void directive(const char *line);

// $OPTION and $CONTROL: each part between commas outside parentheses is a directive line of its
// own, its first character standing where the '$' stands.
static void dirparts(const char *line, const char *args)
{
  constexpr int PARTMAX = 255; // characters of one part
  int depth = 0;
  const char *start = args;
  // The zero byte gets a pass of its own, so that the last part, which no comma follows, is obeyed
  // too; it ends a part even inside an open parenthesis.
  for (const char *p = args;; p++) {
    if (*p == '(') depth++;
    else if (*p == ')') depth--;
    if (*p && (*p != ',' || depth > 0)) continue;
    int len = (int)(p - start);
    if (len > 0) {
      char part[PARTMAX + 1];
      if (len > PARTMAX) len = PARTMAX;
      memcpy(part, start, (size_t)len);
      part[len] = 0;
      // In "$OPTION LONG, DEBUG OFF" the parts begin at columns 7 and 13, and dirbase holds those
      // values while each is obeyed. The offset is added, not assigned, and put back afterwards,
      // because a part may itself be an OPTION and come through here again.
      int base = dirbase;
      dirbase += (int)(start - line);
      directive(part);
      dirbase = base;
    }
    if (!*p) break;
    start = p + 1;
  }
}

static void dirdebug(const char *args)
{
  while (*args == ' ' || *args == '\t') args++;
  // Only OFF switches it off; no argument, or any other one, switches it on.
  dcompile = !begins(args, "OFF");
}

static void dirdo(int action, const char *line, const char *args)
{
  switch (action) {
  case DW_INCLUDE:
    if (dialect & DIA_OS32) os32incl(line, args);
    else dollarincl(line, args);
    break;
  case DW_BEND:    segstop = true; break;
  case DW_ASSM:    asmskip = true; break;
  case DW_FORT:    asmskip = false; break;
  case DW_SETS:    dirsetsuses(args, 1); break;
  case DW_USES:    dirsetsuses(args, 0); break;
  case DW_GOES:    dirgoes(args); break;
  case DW_HOLL:    hollargs = true; break;
  case DW_NHOLL:   hollargs = false; break;
  case DW_COMP:    xycompile = true; break;
  case DW_NCOMP:   xycompile = false; break;
  case DW_LONG:    defaultsizes(4, 4); break;
  case DW_SHORT:   defaultsizes(2, 2); break;
  case DW_DEBUG:   dirdebug(args); break;
  case DW_SET:     hpset(line, args); break;
  case DW_IF:      hpif(line, args); break;
  case DW_ELSE:    hpelse(); break;
  case DW_ENDIF:   hpendif(); break;
  case DW_OPTION:  dirparts(line, args); break;
  case DW_COL72:   maxcol = 72; break;
  case DW_COL120:  maxcol = 120; break;
  // Unlike LONG and SHORT, this leaves the file's sizes alone. It sets the logical size as well,
  // so order counts: INT2 then LOG2 leaves logicals at 2, LOG2 then INT2 leaves them at 1.
  case DW_INT2:    unitintsize = 2, unitlogsize = 1; break;
  case DW_LOG2:    unitlogsize = 2; break;
  }
}

static void directive(const char *line)
{
  // OS/32 wins if both dialect bits are set. A word missing from the chosen list is passed over
  // without a message.
  const dirrow *list = dialect & DIA_OS32 ? os32words : dialect & DIA_HPUX ? hpuxwords : commonwords;
  const char *text = line[0] ? line + 1 : line;
  for (const dirrow *r = list; r->word; r++) {
    int n = begins(text, r->word);
    if (!n) continue;
    // Text that conditional compilation skips obeys only the words that nest.
    if (condskip && r->action != DW_IF && r->action != DW_ELSE && r->action != DW_ENDIF) return;
    dirdo(r->action, line, text + n);
    return;
  }
}

void dollardir(const char *line)
{
  readquirks++;
  dirbase = 0;
  directive(line);
}

// ---- $INCLUDE -----------------------------------------------------------------------------

static const char *skipsep(const char *p)
{
  while (*p == ' ' || *p == '\t' || *p == ',') p++;
  return p;
}

static void lowerin(char *name)
{
  for (; *name; name++)
    if (*name >= 'A' && *name <= 'Z') *name = (char)(*name + 32);
}

static void notopened(const char *line, const char *at, const char *name)
{
  // Reporting the message may change errno, so the value left by the failed open is kept across it
  // for sysmsg.
  int e = errno;
  dirmsg(1, line, at);
  errno = e;
  if (reportpass) sysmsg("@E-TXTOPN", "can't open %s as input", name);
}

void dollarincl(const char *line, const char *args)
{
  if (incdepth >= INCMAX) return dirmsg(4, line, args);
  const char *at = skipsep(args);
  char name[INCNAMEMAX + 1];
  int n = 0;
  for (const char *p = at; *p && *p != ' ' && *p != '\t' && n < INCNAMEMAX; p++) name[n++] = *p;
  name[n] = 0;
  if (lcincludes) lowerin(name);
  incfound found;
  int fp = n ? incsearch(name, false, &found) : 0;
  if (!fp) return notopened(line, at, name);
  // The form is detected afresh only once the new file is in place; if the push fails, reading
  // goes on in the old file with its form unchanged.
  if (incpush(fp, name, &found, srclineno, line)) curform = FORM_AUTO;
}

// A segment marker name: at most 8 characters up to a stop character, the rest passed over.
static const char *markname(const char *p, const char *stops, char *out)
{
  int n = 0;
  // The test of *p comes first because strchr also finds the terminating zero.
  for (; *p && !strchr(stops, *p); p++)
    if (n < MARKNAMEMAX) out[n++] = *p;
  out[n] = 0;
  return p;
}

// The parts of an OS/32 $INCLUDE after the unit number.
struct os32spec {
  char name[INCNAMEMAX + 1];
  const char *nameat;
  char start[MARKNAMEMAX + 1];
  int startcol;
  char end[MARKNAMEMAX + 1];
  int endcol;
  bool nend, rewind;
};

// Takes the parts in a fixed order, each of them optional. From "3, LIB *A-*B (NEND)" it drops the
// unit number 3 and gets name LIB, start A, end B and nend set.
static void os32parse(const char *line, const char *p, os32spec *s)
{
  memset(s, 0, sizeof *s);
  // The "?" stands for no end part at all; a '-' without a marker after it leaves the end empty
  // instead, so the two cases stay distinct.
  strcpy(s->end, "?");
  p = skipsep(p);
  if (*p >= '0' && *p <= '9') {
    while (*p >= '0' && *p <= '9') p++;
    p = skipsep(p);
  }
  s->nameat = p;
  int n = 0;
  for (; *p && !strchr("*-( ,\t", *p); p++)
    if (n < INCNAMEMAX) s->name[n++] = *p;
  s->name[n] = 0;
  p = skipsep(p);
  if (*p == '*') {
    p++;
    if (*p == '*') p++;
    while (*p == ' ') p++;
    s->startcol = dirbase + (int)(p - line);
    p = markname(p, " \t-(", s->start);
    while (*p == ' ' || *p == '\t') p++;
  }
  if (*p == '-') {
    p++;
    s->end[0] = 0;
    if (*p == '*') {
      p++;
      if (*p == '*') p++;
      s->endcol = dirbase + (int)(p - line);
      p = markname(p, " \t(", s->end);
    }
    while (*p == ' ' || *p == '\t') p++;
  }
  if (*p == '(') {
    for (p++; *p && *p != ')';) {
      while (*p == ' ' || *p == '\t') p++;
      const char *w = p;
      while (*p && *p != ' ' && *p != '\t' && *p != ')') p++;
      // The length is compared as well, since begins alone would also accept a longer word.
      // Unknown words are ignored.
      if (p - w == 4 && begins(w, "NEND")) s->nend = true;
      else if (p - w == 3 && begins(w, "REW")) s->rewind = true;
    }
  }
}

// With a name, opens the file in the slot above the current level; without one, reads on in the
// file that slot still holds, from the start if REW is given. The error returns all come before
// curform, srcstream and incdepth change, so a failed include leaves the reader where it was.
void os32incl(const char *line, const char *args)
{
  if (incdepth >= INCMAX) return dirmsg(4, line, args);
  incframe *f = &inctab[incdepth];
  os32spec s;
  os32parse(line, args, &s);
  if (s.name[0]) {
    if (f->fpno) iclose((int)f->fpno);
    // Cleared at once, so that a failed open below does not leave the slot with the number of a
    // closed file.
    f->fpno = 0;
    if (char *slash = strchr(s.name, '/')) *slash = 0;
    if (lcincludes) lowerin(s.name);
    incfound found;
    int fp = s.name[0] ? incopenin(srcdir, s.name, &found) : 0;
    if (!fp) return notopened(line, s.nameat, s.name);
    // Wipes what the slot kept of its former file; it has to come before the fields and the path
    // are set.
    memset(f, 0, sizeof *f);
    f->fpno = (uint32_t)fp;
    f->openedhere = 1;
    f->filetime = found.mtime;
    incsetpath(incdepth, s.name);
  } else {
    if (!f->fpno) return dirmsg(350, line, args);
    if (s.rewind) {
      txtrew((int)f->fpno);
      f->keptlines = 0;
    }
  }
  f->kind = INC_SEGMENT;
  strcpy(f->startmark, s.start);
  strcpy(f->endmark, s.end);
  f->startcol = (uint32_t)s.startcol;
  f->endcol = (uint32_t)s.endcol;
  f->nend = s.nend;
  f->incline = (uint32_t)srclineno;
  f->dir = nullptr;
  curform = FORM_AUTO;
  pushinc(f, 1, line, 1);
  srcstream = (int)f->fpno;
  incdepth++;
}
