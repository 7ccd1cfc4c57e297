// The C preprocessor command: the preprocessor's path, each -D and -I value as one shell-quoted
// word, then the -M cpp text, which like the path is the user's own command text.
#include "driver.h"

#include <cstring>

char *cppcmd;
bool cppall;
char *cpptext;

// The built-in preprocessor, patchable in the program file between its markers.
static const char cppdefault[] = "~P@HDRpreprocessor:/lib/cpp                          ~P@TRL";

static bool plainword(const char *s)
{
  if (!*s) return false;
  for (; *s; s++)
    if (!isalnumc((unsigned char)*s) && !strchr("_./=+:,@%-", *s)) return false;
  return true;
}

// Length of the word as the shell is given it: plain, or in single quotes with each quote
// written as '\''.
static size_t quotedlen(const char *s)
{
  if (plainword(s)) return strlen(s);
  size_t n = 2;
  for (; *s; s++) n += *s == '\'' ? 4 : 1;
  return n;
}

static char *putquoted(char *out, const char *s)
{
  if (plainword(s)) {
    size_t n = strlen(s);
    memcpy(out, s, n);
    return out + n;
  }
  *out++ = '\'';
  for (; *s; s++) {
    if (*s == '\'') memcpy(out, "'\\''", 4), out += 4;
    else *out++ = *s;
  }
  *out++ = '\'';
  return out;
}

static size_t listlen(const optslot &slot)
{
  size_t n = 0;
  if (slot.state == OS_ON)
    for (const optval *v = slot.values; v; v = v->next) n += 3 + quotedlen(v->text);
  return n;
}

static char *putlist(char *out, const optslot &slot, const char *sw)
{
  if (slot.state != OS_ON) return out;
  for (const optval *v = slot.values; v; v = v->next) {
    memcpy(out, sw, 3);
    out = putquoted(out + 3, v->text);
  }
  return out;
}

void bldcppcmd(const optslot *opts)
{
  const char *path = optfirst(opts, OPT_CPPPATH);
  if (!path) path = patchval(cppdefault);
  size_t n = strlen(path) + listlen(opts[OPT_CPPDEF]) + listlen(opts[OPT_PATH]);
  if (cpptext) n += 1 + strlen(cpptext);
  char *cmd = (char *)qmalloc(poolbyname("perm"), n + 1);
  char *out = cmd;
  memcpy(out, path, strlen(path));
  out += strlen(path);
  out = putlist(out, opts[OPT_CPPDEF], " -D");
  out = putlist(out, opts[OPT_PATH], " -I");
  if (cpptext) {
    *out++ = ' ';
    memcpy(out, cpptext, strlen(cpptext));
    out += strlen(cpptext);
  }
  *out = 0;
  cppcmd = cmd;
  cppall = opts[OPT_CPP].state == OS_ON;
}
