// Option processing: configuration files and the command line into the option slots, the slots
// into run settings (each value checked with its own help text), the word options, the listing
// and its side files, the report title, and the file list with the helper sources.
#include "driver.h"

#include "../global/global.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The second line is indented by 28 blanks, the length of "Valid Fortran dialects are: " and of
// the "versions" lead-in, so its names line up below the first line's.
static const char dialectlist[] =
  "ANSI77  ANSI90  CRAY  CVF  EPC  INTEL  HPUX  LAHEY\n"
  "                            NCUBE   OS32    OVMS  SGI  SUN  TRU64  ULTRIX";

static bool on(const optslot *opts, int slot) { return opts[slot].state == OS_ON; }

// A decimal number of at most nine digits, else -1.
static long decvalue(const char *text)
{
  // The nine-digit limit keeps results within an int, to which callers cast them. "60" gives 60;
  // "", "-5" and "60x" give -1, which fails the callers' lower bounds.
  int n = leaddigits(text);
  if (n == 0 || n > 9 || text[n]) return -1;
  return strtol(text, nullptr, 10);
}

static void addname(fifo *names, const char *path)
{
  // The queue gets a copy in the "file" pool, so a caller such as addhelpers can reuse its path
  // buffer for the next name.
  qlist *pool = poolbyname("file");
  fifoput(names, pool, qstrdup(pool, path));
}

// -r: standard output goes to the named file from here on.
static void redirectstdout(const optslot *opts)
{
  const char *name = optfirst(opts, OPT_STDOUT);
  if (!name) return;
  fflush(stdout);
  // A failed freopen has already closed the old standard output, so the error has to go to stderr.
  if (!freopen(name, "w", stdout)) {
    fprintf(stderr, "Error: Invalid -r setting\n%s: %s\n", name, strerror(errno));
    exitrun(4);
  }
}

static int setdialect(const optslot *opts)
{
  if (!on(opts, OPT_SYSTEM) || !opts[OPT_SYSTEM].values) return 1;
  const optval *v = opts[OPT_SYSTEM].values;
  uint32_t mask = getdialect(v->text);
  if (!mask) {
    char help[200];
    snprintf(help, sizeof help, "Valid Fortran dialects are: %s", dialectlist);
    badswval(OPT_SYSTEM, v, help);
  }
  dialect = (int)mask;
  // The first matching bit decides: a mask of 0x88 gives 4, because 0x80 is tested before 0x8. A
  // mask with none of these bits gives 8.
  vendorset = mask & 0x80 ? 4 : mask & 0x8 ? 2 : mask & 0x100 ? 16 : mask & 0x10000 ? 32
            : mask & 0x20000 ? 64 : 8;
  return 1;
}

static void setporttargets(const optslot *opts)
{
  // 0x800 stays in the set whatever is asked for; the masks of the listed values are added to it,
  // so values with 0x80 and 0x8 end as 0x888.
  porttargets = 0x800;
  if (!on(opts, OPT_PORT)) return;
  for (const optval *v = opts[OPT_PORT].values; v; v = v->next) {
    uint32_t mask = getdialect(v->text);
    if (!mask) {
      char help[200];
      snprintf(help, sizeof help, "Valid Fortran versions are: %s", dialectlist);
      badswval(OPT_PORT, v, help);
    }
    porttargets |= mask;
  }
}

static void setcyclo(const optslot *opts)
{
  if (!on(opts, OPT_ASSESS)) return;
  cycloon = true;
  const optval *v = opts[OPT_ASSESS].values;
  static const char letters[] = "UuOoNnTtLlVv";
  static const int sorts[] = {0, 0, 0, 0, 1, 1, 2, 2, 4, 4, 5, 5};
  // The value must be exactly one character. The test for an empty text matters because strchr
  // would find the terminating NUL, at an index past the end of sorts. "T" is found at index 6 and
  // gives sort 2.
  const char *hit = v && v->text[0] && !v->text[1] ? strchr(letters, v->text[0]) : nullptr;
  if (!hit) badswval(OPT_ASSESS, v, "Invalid cyclomatic sort");
  cyclosort = sorts[hit - letters];
}

static void setlanguage(const optslot *opts)
{
  // When several of these switches are on, F90 wins over F77 and F77 over F2003. With none on,
  // langlevel keeps its earlier value.
  if (on(opts, OPT_F90)) langlevel = 2, f2003rules = 0;
  else if (on(opts, OPT_F77)) langlevel = 1;
  else if (on(opts, OPT_F2003)) langlevel = 2, f2003rules = 1;
}

static void settemplate(const optslot *opts)
{
  if (!on(opts, OPT_TMPL)) return;
  templmode = true;
  const optval *v = opts[OPT_TMPL].values;
  if (!v) return;
  // The length is checked before the copy so that a long template is refused, not cut. The loop
  // then refuses blanks, control characters and DEL; the unsigned cast lets bytes above 127 pass
  // where char is signed.
  if (strlen(v->text) > TMPLMAX) badswval(OPT_TMPL, v, "Format string exceeds 32 chars");
  for (const char *p = v->text; *p; p++)
    if ((unsigned char)*p <= ' ' || *p == 127) badswval(OPT_TMPL, v, "Invalid format string");
  strcpyn(msgtmpl, v->text, sizeof msgtmpl);
}

// The customer mode's data-export file, created exclusively under a fresh name in the temporary
// directory (not the run's private one, which goes at exit): it stays after the run.
static int openzeb()
{
  char name[1100];
  const char *dir = getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  int n = snprintf(name, sizeof name, "%s/quarnXXXXXX.zeb", dir);
  // A path cut short by snprintf is not tried at all. The 4 is the length of ".zeb", which
  // mkstemps needs to find the X's in front of it. The descriptor just reserves the name; writing
  // goes through the slot that txtopen returns, and zebfinish later adds the end marker and closes
  // it.
  int fd = n > 0 && n < (int)sizeof name ? mkstemps(name, 4) : -1;
  if (fd >= 0) {
    close(fd);
    zebfp = txtopen(name, IO_UPDATE, nullptr);
  }
  if (fd < 0 || !zebfp) sysmsg("F-VGOPN", "can't create file %s\n", name);
  static const char start[] = "#START DATA\n";
  iwrite(zebfp, start, sizeof start - 1);
  return 1;
}

// A file name kept for the run; a longer one would name another file, so it is refused.
static void keepname(const optslot *opts, int slot, char *out)
{
  // The slot must hold a value, which copyswitches checks before calling, and out must have room
  // for NAMEMAX + 1 characters.
  const optval *v = opts[slot].values;
  if (strlen(v->text) > NAMEMAX) badswval(slot, v, "File name exceeds 255 characters");
  strcpyn(out, v->text, NAMEMAX + 1);
}

static void copyswitches(const optslot *opts)
{
  dfltintsize = on(opts, OPT_NOI4) ? 2 : 4;
  noteson = on(opts, OPT_IMPLICIT);
  warnon = on(opts, OPT_WARN);
  fyion = on(opts, OPT_FYI);
  usageon = on(opts, OPT_USAGE);
  globalchk = on(opts, OPT_GLOBAL);
  // A library or database switch without a value leaves its mode off, and keepname is not called.
  libmode = on(opts, OPT_LIBRARY) && opts[OPT_LIBRARY].values;
  if (libmode) keepname(opts, OPT_LIBRARY, libname);
  dbwrite = on(opts, OPT_DATABASE) && opts[OPT_DATABASE].values;
  if (dbwrite) keepname(opts, OPT_DATABASE, dbname);
  staton = on(opts, OPT_STAT);
  liston = on(opts, OPT_LIST);
  inclist = on(opts, OPT_INCLUDE);
  extlines = on(opts, OPT_EXTEND);
  dlines = on(opts, OPT_DLINES);
  summaryon = on(opts, OPT_SUMMARY);
}

static void setform(const optslot *opts)
{
  formopt = 0;
  const optval *v = opts[OPT_FORM].values;
  if (!on(opts, OPT_FORM) || !v) return;
  // Free form also turns on extlines, so this has to run after copyswitches, which assigns
  // extlines from its own switch and would undo it.
  if (nocasecmp(v->text, "free") == 0) formopt = 1, extlines = true;
  else if (nocasecmp(v->text, "fixed") == 0) formopt = 2;
  else badswval(OPT_FORM, v, "Valid source forms are:  free, fixed");
}

static void setwidth(const optslot *opts)
{
  const optval *v = opts[OPT_WIDTH].values;
  if (!on(opts, OPT_WIDTH) || !v) return;
  long w = decvalue(v->text);
  // This is a check alone: openoutputs converts the value again when it sets pagewidth.
  if (w < 40 || w > 499) badswval(OPT_WIDTH, v, "Try a page width between 40 and 499.");
}

static void setmsgstates(const optslot *opts)
{
  if (!on(opts, OPT_SUPPRESS)) return;
  for (const optval *v = opts[OPT_SUPPRESS].values; v; v = v->next) {
    const char *t = v->text;
    int state = 1;
    if (*t == '+') state = 2, t++;
    // "all" is passed on as message number 0, so a literal "0" has to be told apart from it and
    // refused. "+742" sets state 2 for message 742, and plain "742" sets state 1.
    long n = nocasecmp(t, "all") == 0 ? 0 : decvalue(t);
    if (n < 0 || (n == 0 && nocasecmp(t, "all") != 0) || n > MAXMSG)
      badswval(OPT_SUPPRESS, v, "Error message number out of range");
    seterrstate((int)n, state);
  }
}

// Message 742 needs cross-reference data: unless the user switched it off or asked for a
// cross-reference, one is collected under a rule that lists nothing.
static void impliedxref(optslot *opts, fifo *names)
{
  // Depends on setmsgstates having run, since it reads the state of message 742, and comes before
  // wordoptions, whose optxref receives the slots with the implied rule in place.
  if (msgstate[742] == 1 || on(opts, OPT_XREF)) return;
  for (int i = 0; i < nswitches; i++)
    if (switchtab[i].letter == 'X') setswitch(&switchtab[i], "only.named.tez4170z", 0, nullptr, OL_DEFAULT, opts, names);
  // Remembered so that openoutputs makes no .xrf file and the options summary shows 'x' as off.
  xrefimplied = true;
}

static int wordoptions(optslot *opts)
{
  // Evaluation stops at the first function that answers nonzero, and settings then gives up with
  // 1.
  return optxref(opts) || opttree(opts) || optflow(opts) || optcadre(opts) || optmisc(opts);
}

static void setmergescope()
{
  // Bit 1 is set when any of these modes is on; bits 2 and 4 also need a cross-reference or a
  // database, and a matching rule. The mode flags must be final by now.
  if (globalchk || libmode || treeon || xrefon || dbwrite) mergescope |= 1;
  if (!xrefon && !dbwrite) return;
  if (matchxrule(0, 0x20, 0, nullptr)) mergescope |= 2;
  if (matchxrule(0x400, 0, 0x80000, nullptr)) mergescope |= 4;
}

static void checklpp(const optslot *opts)
{
  const optval *v = opts[OPT_LPP].values;
  if (!on(opts, OPT_LPP) || !v) return;
  long n = decvalue(v->text);
  if (n < 0 || (n > 0 && n < 10))
    badswval(OPT_LPP, v, "Number of lines per page must be 0 (non-paginated) or greater than 9.");
}

static void lateadjust(const optslot *opts)
{
  // Runs after the setters because it overrides them: langlevel 1 forces fixed form even if free
  // was chosen, and the 0x8000 bit would be lost if setdialect assigned dialect later. A nonzero
  // hpflevel survives only with langlevel 2.
  if (langlevel == 1) formopt = 2;
  if (on(opts, OPT_ANSI)) {
    if (langlevel == 1) porttargets |= 0x1;
    else porttargets |= 0x1000, f2003rules = 0;
  }
  if (hpflevel) {
    if (langlevel == 2) dialect |= 0x8000;
    else hpflevel = 0;
  }
}

// Opens base + ext for writing through the file layer; a failure is fatal.
static int openoutput(const char *base, const char *ext)
{
  // Room for a base of NAMEMAX characters, a four-character extension and the NUL.
  char name[NAMEMAX + 8];
  snprintf(name, sizeof name, "%s%s", base, ext);
  int fp = txtopen(name, IO_UPDATE, nullptr);
  if (!fp) sysmsg("@F-TXTOPN", "can't open %s as output", name);
  return fp;
}

// The listing and its side files, which share the listing's base name.
static void openoutputs(const optslot *opts)
{
  const char *name = optfirst(opts, OPT_SPLIT);
  if (!name && on(opts, OPT_SUMMARY)) name = "quarn";
  const char *lpp = optfirst(opts, OPT_LPP);
  const char *width = optfirst(opts, OPT_WIDTH);
  pagewidth = width ? (int)decvalue(width) : 79;
  if (!name) {
    // Without a base name the report uses slot 1 and is not paginated unless a page length is
    // given; a named listing defaults to 60 lines.
    lntfp = 1;
    pagelen = lpp ? (int)decvalue(lpp) : 0;
  } else {
    char base[NAMEMAX + 1];
    size_t n = strlen(name);
    // "rep.lnt" and "rep" both give the base "rep", hence rep.lnt, rep.stt and so on. The suffix
    // stays when nothing would be left before it, as in ".lnt" or "out/.lnt". The length limit
    // applies to what remains.
    if (n >= 4 && strcmp(name + n - 4, ".lnt") == 0 && n > 4 && name[n - 5] != '/') n -= 4;
    if (n > NAMEMAX) badswval(OPT_SPLIT, opts[OPT_SPLIT].values, "File name exceeds 255 characters");
    strcpymn(base, name, (int)n, sizeof base);
    lntfp = openoutput(base, ".lnt");
    pagelen = lpp ? (int)decvalue(lpp) : 60;
    if (staton) sttfp = openoutput(base, ".stt");
    if (xrefon && !xrefimplied) xrffp = openoutput(base, ".xrf");
    if (treeon) trefp = openoutput(base, ".tre");
  }
  // A report without a file of its own shares the listing's slot. prnstat compares the two slots
  // to decide whether to print a title.
  if (!sttfp && staton) sttfp = lntfp;
  if (!xrffp && xrefon) xrffp = lntfp;
  if (!trefp && treeon) trefp = lntfp;
}

static void startreport()
{
  setoutfp(lntfp);
  if (lntfp == 1) sethdmode(0);
  prntitle();
  mksecthdr("(source analysis)");
  outstr("\n");
  outstr(">>> Source analysis:\n");
  outstr("\n");
}

static void addhelpers(fifo *names)
{
  char path[1024];
  // A missing helper source ends the run, while the library file further down is optional and
  // skipped if it can't be opened.
  for (const char *h : helperfiles) {
    cfgfile(h, 0, path, sizeof path);
    if (!canopenregular(path)) {
      fflush(stdout);
      fprintf(stderr, "1-Can't find helper file %s!\n", h);
      exitrun(4);
    }
    addname(names, path);
  }
  if (!globalchk) return;
  // The tests run in order, so a dialect of 0x18 picks unixlib.lbt through 0x8 before 0x10 is
  // looked at. A dialect with none of these bits adds no library.
  const char *lib = dialect & 0x4728 ? "unixlib.lbt" : dialect & 0x10 ? "vmslib.lbt"
                  : dialect & 0x20000 ? "unixlib.lbt" : nullptr;
  if (!lib) return;
  cfgfile(lib, 0, path, sizeof path);
  if (canopenregular(path)) addname(names, path);
}

// The settings, in an order other parts rely on; every bad value stops the run.
static int settings(optslot *opts, fifo *names)
{
  for (const optval *v = opts[OPT_INTERNAL].values; on(opts, OPT_INTERNAL) && v; v = v->next) {
    // An answer of 0 ends option processing with 2, an answer of 2 rejects the value, and others
    // go on to the next value.
    int r = optinternal(v->text);
    if (r == 0) return 2;
    if (r == 2) badswval(OPT_INTERNAL, v, "");
  }
  setdialect(opts);
  setporttargets(opts);
  setcyclo(opts);
  setlanguage(opts);
  settemplate(opts);
  if (veldamode) openzeb();
  copyswitches(opts);
  setform(opts);
  // Library mode drops the global check that copyswitches has just set; a database turns it on
  // again below, before setmergescope reads it.
  if (libmode) globalchk = false;
  setwidth(opts);
  setmsgstates(opts);
  impliedxref(opts, names);
  if (wordoptions(opts)) return 1;
  bldcppcmd(opts);
  // The list is borrowed from the slot, not copied, so the slot's values must outlive the use of
  // incdirs.
  incdirs = on(opts, OPT_PATH) ? opts[OPT_PATH].values : nullptr;
  if (dbwrite) globalchk = xrflinenos = true;
  setmergescope();
  checklpp(opts);
  lateadjust(opts);
  return 0;
}

// Answers 0 when the run can go on, 1 when reading options or a word option stops it, and 2 after
// help or when an internal option ends it.
int procopts(optslot **opts, int argc, char **argv, fifo *names)
{
  // Any nonempty value, even "0", skips the default configuration files.
  const char *nocfg = getenv("NODEFQXRCFG");
  if (!(nocfg && *nocfg) && !readcfg(opts, names, nullptr, 0, OL_DEFAULT)) return 1;
  if (!parseopts(opts, argc, argv, names, nullptr, OL_COMMAND)) return 1;
  // Fetched after parsing, because the parsers get the address of this pointer and may change it.
  optslot *o = *opts;
  // Done before the help test so that help text on standard output follows -r too.
  redirectstdout(o);
  if (argc < 2 || on(o, OPT_HELP)) {
    prnhelp(2);
    return 2;
  }
  int r = settings(o, names);
  if (r) return r;
  outstr("\n");
  openoutputs(o);
  startreport();
  // The helpers are queued behind the names gathered from the options, and before bldfilnam turns
  // the queue into the file list.
  addhelpers(names);
  bldfilnam(names);
  prnfilelist();
  return 0;
}
