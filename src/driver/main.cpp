// The spine of the run: start line and version, report and built-in defaults, pools, options,
// the magic-comment helper, the global store and the message file; then the parse and global
// phases (or a database restore), the final reports, clean-up and the exit status.
#include "driver.h"

#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>

#ifndef QUARN_BUILD_DATE
#define QUARN_BUILD_DATE __DATE__
#endif


// bldfilnam finds this pool by its name "file" and deletes it once the table has its own copies,
// so after that neither this pointer nor the name list may be used.
static qlist *filepool;
static qlist *permpool;


// Sets the built-in values before procopts reads the options.
static void startreport()
{
  setsymtdefaults();
  setoutfp(openstdout());
  sethdmode(0);
  // prnfilelist wraps its columns at this width: with a longest name of 20 characters each name
  // takes 22 columns, so a fourth would need 66 + 20 = 86 and starts a new line.
  pagewidth = 79;
  pagelen = 0;
  setrundate();
  sethdmode(0);
  dialect = 2;
  // mkdepfinish orders the files by module only at level 2.
  langlevel = 2;
  f2003rules = 1;
  vendorset = 8;
}

static void createpools()
{
  filepool = qcreate(0, "file");
  permpool = qcreate(0, "perm");
  localpool = qcreate(0, "local");
  modulepool = qcreate(0, "module");
  recordpool = qcreate(0, "record");
}

static void advicebox()
{
  static const char rule[] = "+++++++++++++++++++++++++++++++++++++++"
                             "++++++++++++++++++++++++++++++++++++++++\n";
  outstr(rule);
  outstr("  Missing type declarations were encountered, but Quarn is performing local\n");
  outstr("  analysis only (not -g). If you are early in your analysis of the program,\n");
  outstr("  we recommend deferring -g until a later analysis phase; otherwise, add -g\n");
  outstr("  and look for error messages #136 or #538.\n");
  if (!fyion) {
    outstr("\n  To see the missing declarations now, enable FYIs (-f) and look for info\n");
    outstr("  messages #872 or #873.\n");
  } else {
    outstr("\n  The potentially missing declarations were reported as messages #872 or #873.\n");
  }
  outstr("\n  For more information, contact ");
  outstr(SUPPORT);
  outstr(".\n");
  outstr(rule);
}

static void globalphases()
{
  ndatarecs = neqvrecs = 0;
  ndumuse = 0;
  nmainprogs = 0;
  if (libmode) loadlbt();
  parsephase();
  // The pointer is cleared with the pool so that nothing can reach the freed module data in the
  // global phase.
  qdelete(modulepool);
  modulepool = nullptr;
  curfile = 0;
  if (eqvfpno) iclose(eqvfpno), eqvfpno = 0;
  if (datafpno) iclose(datafpno), datafpno = 0;
  if (blockunpaired != 0) {
    msgloc(0);
    errmsg(870, "");
  }
  // Each of these outputs needs the sorted global store, but a global check alone skips sortxref.
  if (xrefon || globalchk || dbwrite || treeon) {
    xrefpool = qcreate(0, "xref");
    glosort();
    if (dbwrite || xrefon || treeon) sortxref();
  }
  // In library mode with -g neither branch runs: the advice is only for runs without the global
  // check.
  if (globalchk && !libmode) glocheck();
  else if ((errfilter(136) || errfilter(538)) && !globalchk && untyped_seen) advicebox();
  if (staton) prnstat();
  if (dbwrite) qdbwrite(optarray);
}

static void finalreports()
{
  if (summaryon) prnsummary();
  if (xrefon && !xrefimplied) prsymtab();
  // The symbol table is printed before the record pool goes; the call tree comes after it but
  // still before the cross-reference pool is deleted.
  qdelete(recordpool);
  recordpool = nullptr;
  if (treeon) calltree();
  if (xrefpool) qdelete(xrefpool), xrefpool = nullptr;
}

// Puts a text in single quotes for the shell, so that no character of it is special there.
static bool shellquote(char *out, size_t size, const char *text)
{
  size_t n = 0;
  auto put = [&](char c) {
    // n keeps counting past the end of the buffer, so the final test can tell a cut text from a
    // complete one.
    if (n + 1 < size) out[n] = c;
    n++;
  };
  put('\'');
  for (const char *p = text; *p; p++) {
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // reopens them: a'b becomes 'a'\''b', 8 characters plus the terminator.
    if (*p == '\'') {
      for (const char *q = "'\\''"; *q; q++) put(*q);
    } else put(*p);
  }
  put('\'');
  out[n < size ? n : size - 1] = 0;
  return n < size;
}

// Writes the helper's list file: the preprocessor command, then every source file's path.
static void writemagiclist(const char *name)
{
  // O_EXCL makes the open fail if the name exists, so no existing file is overwritten; mode 0600
  // keeps the list to its owner.
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
  FILE *fp = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!fp) sysmsg("F-VGOPN", "can't create file %s\n", name);
  regtemp(name);
  fprintf(fp, "INC:%s\n", cppcmd ? cppcmd : "");
  for (int i = 1; i <= nfilnam; i++) fprintf(fp, "%s\n", getfnameWithDir(i));
  // Output is buffered, so a full disk may only show up at the close.
  if (fclose(fp) != 0) sysmsg("@F-STMWRT", "\ncan't write to %s", name);
}

// Run the magic-comment helper over the source files; it leaves the suppression file.
static void runmagichelper()
{
  const char *home = getenv("DAVAZARED");
  if (!home) {
    fputs("DAVAZARED environment variable not defined; exiting.\n", stdout);
    exitrun(4);
  }
  char helper[1024];
  snprintf(helper, sizeof helper, strstr(home, "dudavuzi.dir") ? "%s/../bin/qvxsm" : "%s/qvxsm", home);
  if (FILE *probe = fopen(helper, "r")) fclose(probe);
  else {
    fputs("Can't find qvxsm\n", stdout);
    exitrun(4);
  }
  snprintf(magiclist, sizeof magiclist, "%s", vtmpnam(0));
  char *mag = magicpath;
  // cleanupandexit builds this same name again from magiclist to remove the file; the two must
  // stay alike.
  snprintf(mag, MAGICPATH, "%s.mag", magiclist);
  writemagiclist(magiclist);
  regtemp(mag);
  // At worst each character becomes four, plus two quotes and the terminator.
  char qhelper[4 * sizeof helper + 3], qlist[4 * sizeof magiclist + 3], cmd[sizeof qhelper + sizeof qlist + 2];
  if (!shellquote(qhelper, sizeof qhelper, helper) || !shellquote(qlist, sizeof qlist, magiclist)) interr("runmagichelper");
  snprintf(cmd, sizeof cmd, "%s %s", qhelper, qlist);
  // Buffered output is written first, or the helper's own output could appear ahead of it.
  flushreport();
  fflush(stdout);
  int rc = system(cmd);
  // Catches a failed start, an end by signal and a nonzero status alike.
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0)
    sysmsg("F-VGRUN", "\nthe magic-comment helper %s failed\n", helper);
  if (FILE *probe = fopen(mag, "r")) fclose(probe);
  else sysmsg("F-VGOPN", "\nthe magic-comment helper left no file %s\n", mag);
}

[[noreturn]] static void cleanupandexit()
{
  if (symtopen) closesymt();
  if (veldamode) zebfinish();
  fflush(stdout);
  if (debugifi) {
    implistdump();
    complistdump();
  }
  if (magiccom && magiclist[0]) {
    char mag[sizeof magiclist + 4];
    snprintf(mag, sizeof mag, "%s.mag", magiclist);
    safeunlink(magiclist, "main");
    safeunlink(mag, "main");
  }
  // With noexit, severities 1 and 2 give status 0; any other value is passed on, so 3 stays 3.
  exitrun(noexit && (worstsev == 1 || worstsev == 2) ? 0 : worstsev);
}

int main(int argc, char **argv)
{
  time_t now = time(nullptr);
  // ctime's text ends in a newline already.
  fprintf(stderr, "Quarn run begins: %s", ctime(&now));
  if (argc == 2 && strcmp(argv[1], "-v") == 0) {
    printf("This is Quarn-vetter %s (%s), 64-bit\n", REVISION, QUARN_BUILD_DATE);
    return 0;
  }
  startreport();
  createpools();
  fifo *names = fifonew(filepool);
  int r = procopts(&optarray, argc, argv, names);
  if (r == 1) exitrun(4);
  if (r == 2) exitrun(0);
  // prnfilelist sets nsrcfiles to 1 for a database, so database input passes this test.
  if (nsrcfiles == 0 && !libmode) exitrun(4);
  if (magiccom) runmagichelper();
  if (mergescope || dbinput) opensymt();
  glocount = 0;
  loadmsgfile();
  suppcats();
  rectbl_init();
  if (dbinput) {
    outstr("\n");
    outstr("Processing database ");
    outstr(dbinname);
    outstr("...\n");
    // A failed restore skips the final reports but still goes through the clean-up.
    if (!qdbread(dbinname)) cleanupandexit();
    xrefpool = qcreate(0, "xref");
    glosort();
  } else {
    globalphases();
  }
  finalreports();
  cleanupandexit();
}
