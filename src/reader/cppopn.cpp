// The C preprocessor hand-off: a source file is run through the preprocessor into a file of the
// run's private temporary directory, the preprocessor's complaints are read back from a second
// one, and the output is opened as the reader's stream and removed at once, so that it vanishes
// when it is closed.
#include "reader.h"

#include "../driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// A word for the shell in single quotes; a quote inside is written '\''.
static void putquoted(std::string &out, const char *s)
{
  out += '\'';
  for (; *s; s++) {
    if (*s == '\'') out += "'\\''";
    else out += *s;
  }
  out += '\'';
}

// Words that begin a preprocessor diagnostic after its location ("file:3:1: error: ...").
static const char *const diagkinds[] = {"fatal error", "error", "warning", "note"};

static bool kindat(const char *p)
{
  for (const char *k : diagkinds) {
    size_t n = strlen(k);
    if (strncmp(p, k, n) == 0 && p[n] == ':') return true;
  }
  return false;
}

// Removes every occurrence of a path from the line.
static void dropall(char *line, const char *path)
{
  size_t n = strlen(path);
  if (n == 0) return;
  for (char *p = strstr(line, path); p; p = strstr(p, path)) memmove(p, p + n, strlen(p + n) + 1);
}

int cpperrline(const char *line, const char *const *paths, int npaths)
{
  char text[CPPERRLINE + 1];
  strcpyn(text, line, sizeof text);
  for (int i = 0; i < npaths; i++) dropall(text, paths[i]);
  // The diagnostic proper starts at its kind word: what stands before it is the place it
  // names, and lines without one (context, echoed source, carets) are not diagnostics.
  const char *diag = nullptr;
  for (const char *p = text; *p && !diag; p++)
    if ((p == text || (p[-1] == ' ' && p - text >= 2 && p[-2] == ':')) && kindat(p)) diag = p;
  if (!diag || !strstr(diag, "error")) return 0;
  return strstr(diag, "file") ? 2 : 1;
}

// Reads the error file in the reporting pass; answers false when an error ends the hand-off.
static bool scanerrors(const char *errname, const char *source, const char *outname)
{
  FILE *fp = openregular(errname);
  if (!fp) sysmsg("F-CPPOPN", "can't find file %s\n", errname);
  const char *paths[] = {source, outname, errname};
  char line[CPPERRLINE + 2];
  bool ok = true;
  while (ok && fgets(line, sizeof line, fp)) {
    size_t n = strlen(line);
    bool whole = n > 0 && line[n - 1] == '\n';
    if (whole) line[--n] = 0;
    else
      for (int c = getc(fp); c != EOF && c != '\n'; c = getc(fp)) {} // the rest of a long line
    int kind = cpperrline(line, paths, 3);
    if (kind == 0) continue;
    if (kind == 2) {
      fclose(fp);
      fp = nullptr;
      safeunlink(errname, "cppopn1");
      msgloc(0);
      errmsg(1, "");
      ok = false;
    }
    sysmsg("E-CPP", "(error from cpp) %s", line);
  }
  if (fp) fclose(fp);
  return ok;
}

// The hand-off failed for a reason of its own, already told: the driver's report of the source
// that could not be opened carries no stale system error.
static int failed(const char *source)
{
  setlastfn(source);
  errno = 0;
  return 0;
}

int cppopn(const char *source)
{
  if (!cppcmd || !*cppcmd) return failed(source);
  // The preprocessor would wait on a FIFO or read a device for ever: it gets regular files only.
  FILE *probe = openregular(source);
  if (!probe) {
    setlastfn(source);
    return 0;
  }
  fclose(probe);
  char outname[INCPATHMAX], errname[INCPATHMAX];
  strcpyn(outname, vtmpnam(0), sizeof outname);
  strcpyn(errname, vtmpnam(0), sizeof errname);
  regtemp(outname);
  regtemp(errname);
  std::string cmd = cppcmd;
  cmd += " -traditional ";
  putquoted(cmd, source);
  std::string shown = cmd; // what the user is told to run
  cmd += ' ';
  putquoted(cmd, outname);
  cmd += " > /dev/null 2> ";
  putquoted(cmd, errname);
  fflush(stdout);
  int status = system(cmd.c_str());
  if (reportpass) {
    if (status != 0) {
      flushreport();
      fflush(stdout);
      fprintf(stderr, "\n***WARNING: Nonzero return code running preprocessor\n"
                      "Recommend running the following command and fix errors:\n%s\n",
              shown.c_str());
    }
    if (!scanerrors(errname, source, outname)) {
      safeunlink(outname, "cppopn4");
      unregtemp(outname);
      unregtemp(errname);
      return failed(source);
    }
  }
  safeunlink(errname, "cppopn2");
  unregtemp(errname);
  int fp = txtopen(outname, 0, nullptr);
  if (fp) {
    safeunlink(outname, "cppopn3");
    unregtemp(outname);
    return fp;
  }
  if (reportpass) sysmsg("@W-CPPOPN", "'%s' can't find cpp output %s for source file %s", cmd.c_str(), outname, source);
  unregtemp(outname);
  return failed(source);
}
