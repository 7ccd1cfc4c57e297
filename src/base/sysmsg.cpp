// System messages: the failures of the analyser itself, printed with a coded prefix on the report
// and, by the terminal rules, on standard error or standard output. A fatal one names the source
// line being processed and ends the run with status 4; internal errors are fatal system messages.
#include "base.h"

#include "../reader/reader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

static bool reentered; // set while a system message is being printed
static FILE *msgfp;    // the report's stream, for its terminal status

void setmsgfp(int slot) { msgfp = myfpno(slot); }

// Only "%s" takes an argument; every other '%' pair is copied as it stands.
int sysmsgformat(char *out, size_t outsize, const char *fmt, const char *const *args, int nargs)
{
  size_t o = 0;
  int a = 0;
  auto put = [&](char c) {
    if (o + 1 < outsize) out[o++] = c;
  };
  for (const char *p = fmt; *p; p++) {
    if (p[0] == '%' && p[1] == 's') {
      const char *s = a < nargs && args[a] ? args[a] : "";
      a++;
      while (*s) put(*s++);
      p++;
    } else if (p[0] == '%' && p[1]) {
      put(p[0]);
      put(p[1]);
      p++;
    } else {
      put(*p);
    }
  }
  out[o] = 0;
  return (int)o;
}

constexpr int SYSMSGARGS = 8; // "%s" arguments one system message takes

void sysmsg(const char *code, const char *fmt, ...)
{
  const char *args[SYSMSGARGS];
  int nargs = 0;
  for (const char *p = fmt; *p && nargs < SYSMSGARGS; p++)
    if (p[0] == '%' && p[1] == 's') nargs++;
  va_list ap;
  va_start(ap, fmt);
  for (int i = 0; i < nargs; i++) args[i] = va_arg(ap, const char *);
  va_end(ap);
  char text[SYSMSGLINE * 4];
  sysmsgformat(text, sizeof text, fmt, args, nargs);
  if (code[0] == '@') sysmsgerrno(code + 1, text);
  else prtsysmsg(code, text);
}

const char *errnotext(int e)
{
  if (e == ERRNO_EOF) return "end of file, data not found";
  if (e == ERRNO_NOTREG) return "not a regular file";
  return strerror(e);
}

void sysmsgerrno(const char *code, const char *text)
{
  int e = errno;
  if (e == 0 || (e != ERRNO_EOF && e != ERRNO_NOTREG && e >= 4096)) {
    prtsysmsg(code, text);
    return;
  }
  char buf[SYSMSGLINE];
  size_t n = strlen(text);
  if (n > SYSMSGLINE - 1) n = SYSMSGLINE - 1;
  memcpy(buf, text, n);
  buf[n] = 0;
  const char *why = errnotext(e);
  size_t room = SYSMSGLINE - 1 - n;
  snprintf(buf + n, room + 1, " (%s)", why);
  prtsysmsg(code, buf);
}

static const char *prefixfor(char sev)
{
  switch (sev) {
  case 'E': return "quarn (err): ";
  case 'F': return "quarn (fatal): ";
  case 'I': return "quarn (info): ";
  case 'W': return "quarn (warn): ";
  default: return "quarn ";
  }
}

static void writeline(FILE *fp, const char *line, bool fatal)
{
  fputs("\n", fp);
  fputs(line, fp);
  const char *path;
  int lineno;
  if (fatal && srcposition(&path, &lineno))
    fprintf(fp, "File:line being processed at time of error:\n%s:%d\n", path, lineno);
}

void prtsysmsg(const char *code, const char *text) { prtsysmsg(code, text, strlen(text)); }

void prtsysmsg(const char *code, const char *text, size_t len)
{
  bool wasin = reentered;
  reentered = true;
  bool outtty = isatty(1), errtty = isatty(2);
  bool reptty = msgfp ? isatty(fileno(msgfp)) : outtty;
  bool echo = (outtty != errtty) && (reptty != outtty);
  size_t pos = 0;
  if (len > 0 && text[0] == '\n') {
    if (!wasin) outstr("\n");
    pos = 1;
  }
  bool coded = code[0] && code[1] == '-';
  bool fatal = coded && code[0] == 'F';
  bool quiet = wasin || fatal; // not on the report
  const char *prefix = coded ? prefixfor(code[0]) : "";
  bool first = true;
  while (pos <= len) {
    const char *piece = text + pos;
    size_t plen = strnlen(piece, len - pos);
    char line[SYSMSGLINE + 2];
    int n = snprintf(line, SYSMSGLINE, "%s%.*s", first ? prefix : "", (int)plen, piece);
    if (n < 0) n = 0;
    if (n > SYSMSGLINE - 1) n = SYSMSGLINE - 1;
    bool endsnl = plen > 0 && piece[plen - 1] == '\n';
    if (n == 0 || line[n - 1] != '\n') {
      line[n++] = '\n';
      line[n] = 0;
    }
    if (quiet) {
      fflush(stdout);
      writeline(stderr, line, fatal);
    }
    if (echo) writeline(stdout, line, fatal);
    if (!quiet) outstr(line);
    first = false;
    if (!endsnl) break;
    pos += plen + 1;
    if (pos >= len) break;
  }
  if (fatal) exitrun(4);
  reentered = wasin;
}

void interr(const char *name)
{
  sysmsg("F-INTERR", "\ninternal error in routine %s", name);
  exitrun(4);
}

// ---- temporary-file registry and the run's exit ----

constexpr int MAXTEMPS = 64; // temporaries alive at once: a few per open source and the side files

static char *temps[MAXTEMPS];

void regtemp(const char *path)
{
  for (char *&t : temps)
    if (!t) {
      t = strdup(path);
      return;
    }
  interr("regtemp");
}

void unregtemp(const char *path)
{
  for (char *&t : temps)
    if (t && strcmp(t, path) == 0) {
      free(t);
      t = nullptr;
    }
}

static int childgroups[MAXCHILDGROUPS];

void regchild(int pgid)
{
  for (int &g : childgroups)
    if (!g) {
      g = pgid;
      return;
    }
  interr("regchild");
}

void unregchild(int pgid)
{
  for (int &g : childgroups)
    if (g == pgid) g = 0;
}

void removetemps()
{
  for (int &g : childgroups)
    if (g) {
      kill(-g, SIGKILL);
      while (waitpid(g, nullptr, 0) < 0 && errno == EINTR) {}
      g = 0;
    }
  for (char *&t : temps)
    if (t) {
      unlink(t);
      free(t);
      t = nullptr;
    }
  removetempdir();
}

void exitrun(int status)
{
  static bool exiting;
  if (!exiting) {
    exiting = true;
    iflushall();
    flushreport();
    fflush(nullptr);
    removetemps();
  }
  exit(status);
}
