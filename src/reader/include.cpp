// INCLUDE statements (and the AOS %INCLUDE line), DICTIONARY and INVOKE: the include name is
// taken from the character constant, rewritten by the dialect and the name switches, searched
// for in its forms and, when found, entered as a new include frame.
#include "reader.h"

#include "../driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// The names kept for the open frames live here rather than in a per-unit pool: an include may
// hold several program units and outlive the pool of the first.
static char framepath[INCMAX][INCNAMEMAX + 1];
static char framedir[INCMAX][INCDIRMAX];

void incsetpath(int depth, const char *name)
{
  const char *base = name;
  for (const char *p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ']') base = p + 1;
  strcpyn(framepath[depth], base, INCNAMEMAX + 1);
  inctab[depth].path = framepath[depth];
}

// A file that the chain of open includes is reading already, the source itself included, would
// include itself again at every level, each level multiplying the work up to the nesting limit.
static bool readinginchain(int fp)
{
  if (txtsamefile(fp, srcstream)) return true;
  for (int d = 0; d < incdepth; d++)
    if (txtsamefile(fp, (int)inctab[d].savefpno)) return true;
  return false;
}

// Fills the frame at the current depth for a file found by the search and makes its stream
// the reader's; a file the chain is reading already is closed and refused at once. saved: the
// directive line kept with the reader state, null for a statement.
bool incpush(int fp, const char *name, const incfound *found, int line, const char *saved)
{
  if (readinginchain(fp)) {
    iclose(fp);
    readquirks++; // the refusal's message belongs to the reporting pass's own read
    if (reportpass) {
      char at[16];
      snprintf(at, sizeof at, "%d", line);
      sysmsg("E-INCLOOP", "include file %s named in line %s is already being read: it would include "
                          "itself; the INCLUDE is ignored", name, at);
      if (worstsev < 3) worstsev = 3; // the text it would bring is not analysed
    }
    return false;
  }
  incframe *f = &inctab[incdepth];
  if (f->fpno && f->kind == INC_SEGMENT && (int)f->fpno != fp) iclose((int)f->fpno); // a kept unit
  memset(f, 0, sizeof *f);
  f->fpno = (uint32_t)fp;
  f->kind = INC_FILE;
  strcpy(f->endmark, "?");
  f->openedhere = 1;
  incsetpath(incdepth, name);
  f->filetime = found->mtime;
  f->incline = (uint32_t)line;
  if (strchr(name, '/') && incdirin(found->where, name, framedir[incdepth], INCDIRMAX))
    f->dir = framedir[incdepth];
  pushinc(f, 0, saved, 0);
  srcstream = fp;
  incdepth++;
  replayframe(f, found->path);
  return true;
}

// A replayed INCLUDE opens nothing: the frame is the one the first read entered, and the
// statements that follow in the record are the included file's.
static void replayedinclude()
{
  incframe *f = &inctab[incdepth];
  memset(f, 0, sizeof *f);
  f->kind = INC_FILE;
  strcpy(f->endmark, "?");
  f->openedhere = 1;
  replayinclude(f, framepath[incdepth], framedir[incdepth]);
  incdepth++;
}

// The name of the character constant just read: '\' as '/', blanks and control characters
// dropped.
static void constname(char *name)
{
  int n = 0;
  for (int i = 0; i < tokclen && n < INCNAMEMAX; i++) {
    uint8_t c = tokctext[i];
    if (c == '\\') c = '/';
    if (c <= ' ' || c == 0x7f) continue;
    name[n++] = (char)c;
  }
  name[n] = 0;
}

static void lowername(char *out, const char *name)
{
  for (; *name; name++) *out++ = *name >= 'A' && *name <= 'Z' ? (char)(*name + 32) : *name;
  *out = 0;
}

static void uppername(char *out, const char *name)
{
  for (; *name; name++) *out++ = *name >= 'a' && *name <= 'z' ? (char)(*name - 32) : *name;
  *out = 0;
}

void shinclude(int kind)
{
  if (kind == SK_INVOKE) {
    errmsg(478, "");
    if (reportpass) sysmsg("I-NOTDBMSVER", "this quarn revision does not provide DBMS support");
    return;
  }
  if (incdepth >= INCMAX) {
    errmsg(4, "");
    return;
  }
  gettok();
  if (tokkind != TT_CHAR) {
    errmsg(10, "");
    return;
  }
  char name[INCNAMEMAX + 1];
  constname(name);
  increname(name);
  if (kind == SK_DICTIONARY) {
    errmsg(477, "");
    if (reportpass) sysmsg("I-NOTCDDVER", "this quarn revision does not provide CDD support");
    return;
  }
  if (replaymode == RM_REPLAY) {
    replayedinclude();
    return;
  }
  // The DEC family also tries the name in lower and in upper case.
  char forms[3][INCNAMEMAX + 1];
  int nforms = 1;
  strcpy(forms[0], name);
  if (dialect & DIA_DEC) {
    lowername(forms[nforms], name);
    if (strcmp(forms[nforms], forms[0]) != 0) nforms++;
    uppername(forms[nforms], name);
    bool seen = false;
    for (int i = 0; i < nforms; i++) seen |= strcmp(forms[nforms], forms[i]) == 0;
    if (!seen) nforms++;
  }
  incfound found;
  int why = ENOENT; // a form that exists but was refused tells why, not the forms after it
  for (int i = 0; i < nforms; i++) {
    int fp = incsearch(forms[i], true, &found);
    if (fp) {
      incpush(fp, forms[i], &found, stmtcurline, nullptr);
      return;
    }
    if (why == ENOENT) why = errno;
  }
  // A later pass looks for it again: it may be there by then, and its message is that pass's.
  readquirks++;
  errmsg(1, "");
  errno = why;
  if (reportpass) sysmsg("@E-TXTOPN", "can't locate include file %s", name);
}
