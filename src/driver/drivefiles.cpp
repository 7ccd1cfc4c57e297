// The per-file driver: up to three passes over the source files (dependency scan, collection,
// analysis), each file opened directly or through the preprocessor and read unit by unit through
// the statement loop, with the end-of-unit work, the work between passes and the progress line.
#include "driver.h"

#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

int curfile;
filnam *cursrc;
char workdir[CWDSIZE];
char srcdir[CWDSIZE];
int passno;
int reportpass = 1;
int depscan;
uint32_t mainpgmctr;
uint32_t blkdatactr;
int srcstream;
int unitlinecnt;

static int pass1lines; // lines read in pass 1, the base of the pass-2 progress

// The file goes through the preprocessor: -p, an extension of the name beginning with ".F", or
// the extension ".LSH" (both compared with case).
static bool preprocessed(const filnam *f)
{
  if (cppall) return true;
  if (f->extlen <= 0) return false;
  const char *ext = f->path + f->dirlen + f->baselen;
  return strncmp(ext, ".F", 2) == 0 || strcmp(ext, ".LSH") == 0;
}

// A module procedure: made while the module was the current unit, or linked to it as its host
// (a procedure's own symbol, made at its heading, is its own owner).
static bool ownsmodule(const locsym *unit)
{
  if (unit->owner && unit->owner != unit && unit->owner->sclass == SC_MODULE) return true;
  return unit->qual == SQ_CONTAINED && unit->link && unit->link->sclass == SC_MODULE;
}

// The work after a unit that stopped at its CONTAINS or its END.
static void unitdone()
{
  if (!cur_unit) return;
  if (unitquiet) {
    // A quiet unit is not checked, but its scoping level is still closed and its imports unlinked.
    modtbl_unlink_local();
    if (stmt_section != SECT_CONTAINS && scopelevel > 0) decrease_scoping_level();
    return;
  }
  if (stmt_section != SECT_CONTAINS && (cur_unit->attrs & SA_HASCONTAINS)) {
    // The END of a host whose unit work ran at its CONTAINS: the usage of its names, now that its
    // internal procedures have used them too.
    if (reportpass && !depscan) {
      prnhostend(cur_unit);
      hostusagechk();
      if (cur_unit->sclass == SC_MODULE && scopelevel == 1) intfspecclasses();
    }
    if (cur_unit->sclass == SC_MODULE && scopelevel == 1) procintfsatend();
    if (scopelevel > 0) decrease_scoping_level();
    return;
  }
  if (reportpass && cycloon && cur_unit->sclass != SC_MODULE && !ownsmodule(cur_unit)) cycloline(cur_unit);
  if (!depscan) {
    // An outermost unit without internal procedures: what waited for them is typed now.
    if (reportpass && scopelevel == 1 && stmt_section != SECT_CONTAINS) laterprocs();
    unitend();
    if (reportpass) unitusagechk();
    if (scopelevel == 1 && cur_unit->sclass == SC_MODULE) modtbl_store_module();
    if (scopelevel == 2 && ownsmodule(cur_unit)) {
      modtbl_store_modproc(cur_unit);
      if (reportpass && cycloon) cycloline(cur_unit);
    }
    modtbl_unlink_local();
    if (!levelmerged() && (globalchk || xrefon || libmode || treeon || dbwrite)) {
      if (reportpass) mergepass2();
      else merge1();
      setlevelmerged();
    }
  }
  if (stmt_section != SECT_CONTAINS && scopelevel > 0) decrease_scoping_level();
}

static bool localarrays; // the DATA arrays are held in the local pool

// A unit ended without its END (or before its CONTAINS part was read) may leave names waiting for
// it: they point into the pool, and a later unit could take the same place.
static void flushlocal()
{
  laterforget();
  procintfsforget();
  unitforget();
  kindnotesforget(false);
  qflush(localpool);
  localarrays = false;
}

static void unittail()
{
  dropheading();
  ProcFwdClear();
  if (unit_depth == 0) {
    while (scopelevel > 0) decrease_scoping_level();
    flushlocal();
  }
  flow_pools_flush();
  if (qmsanemode) checkmem("main 1");
  if (passno == 2) {
    int base = pass1lines > 0 ? pass1lines : 1;
    progress(2, (int)((long)unitlinecnt * 100 / base) * 7 / 10 + 30);
  }
}

static void readunits()
{
  fileeof = 0;
  while (!fileeof) {
    // A DATA statement's arrays are written out at its end, so a contained unit takes over its
    // host's: a fresh pair per unit would leave the local pool one more pair and one more
    // remnant per contained unit, and a module of thousands of them slow in every allocation.
    if (!localarrays) {
      dataobjs = qmalloc(localpool, NDATAOBJS * DATAOBJSIZE);
      datavals = qmalloc(localpool, NDATAVALS * DATAVALSIZE);
      localarrays = true;
    }
    pxrefinit();
    unitbegin();
    parseunit();
    unitdone();
    unittail();
  }
}

// A unit whose END never came ends with its file: its symbols go, and no later file or global
// phase takes it for the current unit.
static void filedone()
{
  if (unit_depth != 0) {
    unit_depth = 0;
    scopelevel = 0;
    flushlocal();
  }
}

static void setsrcdir(const filnam *f)
{
  srcdir[0] = 0;
  if (!workdir[0]) return;
  int n = f->dirlen < CWDSIZE ? f->dirlen : CWDSIZE - 1;
  memcpy(srcdir, f->path, (size_t)n);
  srcdir[n] = 0;
}

// The date of the file named; a file read through the preprocessor takes it from here.
static uint32_t statdate(const filnam *f)
{
  struct stat st;
  return stat(f->path, &st) == 0 ? (uint32_t)st.st_mtime : 0;
}

// A file that could not be opened, or the preprocessor refused, is told of once.
static void notopened()
{
  if (passno == 1) {
    sysmsg("@W-TXTOPN", "can't open %s as input", lastfn());
    // A run that analysed less than it was given does not end as a success.
    if (worstsev < 3) worstsev = 3;
  }
}

// The number of the file the pass reads i-th.
static int passfile(int i) { return langlevel == 2 && deppass && !depscan && fileorder ? fileorder[i - 1] : i; }

static bool cppplanned; // the pass told the preprocessor hand-off which of its files follow

// The files the pass hands to the preprocessor from its i-th on, in its order, so that their
// runs can start ahead of their turn.
static void plancpp(int i)
{
  cppplanned = true;
  std::vector<const char *> next;
  for (int j = i; j <= nfilnam; j++) {
    const filnam *f = &filnamtab[passfile(j) - 1];
    if (!skipfilnam(f) && preprocessed(f)) next.push_back(f->path);
  }
  cppupcoming(next.data(), (int)next.size());
}

static void onefile(int i)
{
  int fno = passfile(i);
  curfile = fno;
  cursrc = &filnamtab[fno - 1];
  unit_depth = 0;
  scopelevel = 0;
  if (passno == 1) cursrc->lastline = 0;
  if (skipfilnam(cursrc)) return;
  if (depscan && !preprocessed(cursrc) && formbyext(cursrc->path) == FORM_FIXED &&
      (cursrc->depneed ? cursrc->depneed == DN_NOTNEEDED : !depsmatter(cursrc->path)))
    return;
  setsrcdir(cursrc);
  srcinit();
  bool cpp = preprocessed(cursrc);
  if (replayfrom(fno)) {
    // An earlier pass kept the file's statements: nothing is opened or read. What the
    // preprocessor said is told at the file's turn in the report all the same.
    if (passno == 1) setfiledate(fno, cpp ? statdate(cursrc) : replaymtime(fno));
    if (cpp && reportpass && !cppturn(cursrc->path)) {
      replayend();
      srcclose();
      notopened();
      return;
    }
    srcstream = 0;
    readunits();
    filedone();
    replayend();
    srcclose();
    return;
  }
  if (cpp && !cppplanned) plancpp(i);
  int fp = cpp                   ? cppopn(cursrc->path)
           : cursrc->heldfd >= 0 ? txtopenheld(cursrc->heldfd, cursrc->path, cursrc->heldmtime, cursrc->heldsize)
                                 : txtopen(cursrc->path, 0, nullptr);
  if (passno == 1) {
    // The date of a file read directly comes from its open; the preprocessor's output is not it.
    if (fp && !cpp) setfiledate(fno, txtmtime(fp));
    else setfiledate(fno, statdate(cursrc));
  }
  if (!fp) {
    notopened();
    return;
  }
  srcstream = fp;
  replaystart(fno, fp, cpp);
  if (passno == 1 && liston) {
    outstr("\n");
    outstr("File #");
    outint(fno);
    outstr(" ---> ");
    outstr(cursrc->path);
    outstr("\n");
    outstr("\n");
  }
  readunits();
  filedone();
  replayend();
  iclose(fp);
  srcstream = 0;
  srcclose();
}

static void closingrule()
{
  if (nsrcfiles <= 0 || linesleft == 0 || linesleft == 1) return;
  char rule[RULEMAX + 2];
  int n = pagewidth < RULEMAX ? pagewidth : RULEMAX;
  memset(rule, '*', (size_t)n);
  rule[n] = '\n';
  rule[n + 1] = 0;
  outstr("\n");
  outstr(rule);
  if (pagewidth <= RULEMAX) outstr("\n");
}

// Selects the pass: false when it does not run.
static bool startpass()
{
  if (passno == 0) {
    if (!(langlevel == 2 && deppass)) return false;
    depscan = 1;
    reportpass = 0;
  } else if (passno == 1) {
    depscan = 0;
    reportpass = globalchk || libmode ? 0 : 1;
  } else {
    depscan = 0;
    reportpass = 1;
  }
  mainpgmctr = 0;
  blkdatactr = 0;
  cppplanned = false;
  if (passno == 2) pass1lines = unitlinecnt;
  unitlinecnt = 0;
  stmtpos = 0;
  modtbl_reset();
  return true;
}

// The work between a pass that did not report and the next; false when the run ends here.
static bool endpass()
{
  flushlocal();
  kindnotesforget(true);
  qflush(modulepool);
  if (passno == 0) {
    mkdepfinish();
    return true;
  }
  if (!libmode) {
    if (!libext) qdbinputs(2);
    mergelbt();
  }
  propargs();
  if (!libmode) return true;
  if (nsrcfiles == 0) return false;
  outstr("\n");
  savelbt();
  return false;
}

void drivefiles()
{
  if (reportpass && cycloon) cycloopen();
  if (mygetcwd(workdir) != 0) workdir[0] = 0;
  indexkey();
  if (deppass && (langlevel == 1 || !mkdepinit())) {
    deppass = false;
    if (depfpno) {
      iclose(depfpno);
      depfpno = 0;
    }
  }
  for (passno = 0; passno <= 2; passno++) {
    if (!startpass()) continue;
    for (int i = 1; i <= nfilnam; i++) {
      onefile(i);
      if (passno == 1) {
        int p = i * 100 / nfilnam;
        progress(2, globalchk ? p * 3 / 10 : p);
      }
    }
    if (reportpass) break;
    if (!endpass()) {
      closeheldfds();
      return;
    }
  }
  closeheldfds();
  closingrule();
  if (cycloon) cyclosortfile();
}
