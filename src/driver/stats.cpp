// The statistics report of -s: files and lines, units by kind, the cyclomatic-complexity table of
// -A, the message-frequency summary, the message counts by class and by portability target and,
// with the -Z word tables, the usage of the internal tables. Also the preset of the class
// counters that the switches leave unreportable.
#include "driver.h"

#include "../expr/expr.h"
#include "../global/global.h"
#include "../reader/reader.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

#include <cstdio>
#include <cstring>

int intovflcnt;

constexpr int CYCLOLINE = CYCLOPATH + 200; // a cyclomatic line: path, name, kind and three numbers
constexpr int CYCLOWORDS = 5;              // words of a cyclomatic line
constexpr long PCTEXACT = 999999;          // totals up to this get the exact percentage

void suppcats()
{
  static const msgclass nousage[] = {MC_UE, MC_UW, MC_UF};
  static const msgclass noglobal[] = {MC_IE, MC_IW, MC_IF};
  static const msgclass noport[] = {MC_PE, MC_PW, MC_PF};
  static const msgclass nowarn[] = {MC_PW, MC_SW, MC_IW, MC_UW};
  static const msgclass nofyi[] = {MC_PF, MC_SF, MC_IF, MC_UF};
  if (!usageon) for (msgclass c : nousage) msgclasscnt[c] = -1;
  if (!globalchk) for (msgclass c : noglobal) msgclasscnt[c] = -1;
  if (porttargets == NOTARGET) for (msgclass c : noport) msgclasscnt[c] = -1;
  if (!warnon) for (msgclass c : nowarn) msgclasscnt[c] = -1;
  if (!fyion) for (msgclass c : nofyi) msgclasscnt[c] = -1;
  if (!noteson) msgclasscnt[MC_SM] = -1;
}

void prncatcnt(int count)
{
  if (count < 0) {
    outstr("  <supp> ");
    return;
  }
  outintw((uint64_t)count, 8);
  outstr(" ");
}

void prnlinestat(long lines, long comment, long code)
{
  long total = comment + code;
  outintw((uint64_t)(lines < 0 ? 0 : lines), 9);
  outstr(" lines,");
  outintw((uint64_t)(total < 0 ? 0 : total), 11);
  outstr(" bytes");
  if (total <= 0) return;
  // Above a million bytes the product would lose nothing in 64 bits, but the report has always
  // divided the total first there; the figures stay comparable between runs.
  long p = total <= PCTEXACT ? comment * 100 / total : comment / (total / 100);
  outstr("  (");
  outintw((uint64_t)p, 3);
  outstr("% comments,");
  outintw((uint64_t)(100 - p), 3);
  outstr("% code )");
}

static int positive(int n) { return n > 0 ? n : 0; }

static void filesection()
{
  outstr(" Number of source files:");
  outintw((uint64_t)positive(nsrcfiles), 6);
  outstr("\n\n");
  outstr(" Source files: ");
  prnlinestat(rdstats.mainlines, rdstats.maincomment, rdstats.maincode);
  outstr("\n Include files:");
  prnlinestat(rdstats.inclines, rdstats.inccomment, rdstats.inccode);
  outstr("\n Total parsed: ");
  prnlinestat(rdstats.mainlines + rdstats.inclines, rdstats.maincomment + rdstats.inccomment,
              rdstats.maincode + rdstats.inccode);
  outstr("\n\n");
}

static void unitrow(const char *label, int n)
{
  outstr(label);
  outintw((uint64_t)positive(n), 7);
  outstr("\n");
}

static void unitsection()
{
  unitrow(" Total subprograms:", nsubrs + nfuncs + nprogs + nblkdata + nmodules);
  unitrow("   Subroutines:    ", nsubrs);
  unitrow("   Functions:      ", nfuncs);
  unitrow("   Program:        ", nprogs);
  unitrow("   Block Data:     ", nblkdata);
  unitrow("   Modules:        ", nmodules);
  outstr("\n");
}

static void blanks(int n)
{
  static const char pad[] = "                                ";
  for (; n > 0; n -= (int)sizeof pad - 1) outstrn(pad, n < (int)sizeof pad - 1 ? n : (int)sizeof pad - 1);
}

// Splits a cyclomatic line into its five words. The last four never hold blanks; the first, a
// path joined to a unit name, may, so it is everything before them.
static bool cyclowords(char *line, char *words[CYCLOWORDS])
{
  int end = (int)strlen(line);
  for (int w = CYCLOWORDS - 1; w >= 1; w--) {
    while (end > 0 && line[end - 1] == ' ') end--;
    line[end] = 0;
    int start = end;
    while (start > 0 && line[start - 1] != ' ') start--;
    if (start == end) return false;
    words[w] = line + start;
    end = start;
  }
  while (end > 0 && line[end - 1] == ' ') end--;
  line[end] = 0;
  int start = 0;
  while (line[start] == ' ') start++;
  if (start >= end) return false;
  words[0] = line + start;
  return true;
}

static void rightword(const char *word, int width)
{
  blanks(width - (int)strlen(word));
  outstr(word);
}

static void cyclosection()
{
  outstr("Program Unit Cyclomatic Complexity");
  outstr("\n----------------------------------\n");
  // Rows are as wide as the longest path::name and a blank, and never narrower than the heading.
  int width = cyclomaxlen + 3 > 15 ? cyclomaxlen + 3 : 15;
  outstr("PROCEDURE NAME");
  blanks(width - 14);
  outstr("TYPE  LSTART LINES v(G)\n");
  // No name: the driver read no file, so the table has no rows. A named file that is gone is fatal.
  if (!cyclotmp[0]) {
    outstr("\n");
    return;
  }
  int slot = txtopen(cyclotmp, 0, nullptr);
  if (!slot) sysmsg("F-VGOPN", "can't find file %s\n", cyclotmp);
  char line[CYCLOLINE];
  char *words[CYCLOWORDS];
  while (iread(slot, line, sizeof line) > 0) {
    if (!cyclowords(line, words)) continue;
    outstr(words[0]);
    blanks(width - (int)strlen(words[0]));
    outstr(words[1]);
    rightword(words[2], 7);
    rightword(words[3], 6);
    rightword(words[4], 5);
    outstr("\n");
  }
  iclose(slot);
  safeunlink(cyclotmp, "prnstat");
  unregtemp(cyclotmp);
  outstr("\n");
}

static void messagesection()
{
  outstr("Individual message summary\n");
  outstr("--------------------------\n");
  prnmsgsum(0);
  outstr("\n");
  long total = 0;
  for (int c : msgclasscnt) total += positive(c);
  outstr("Total messages: ");
  outint(total);
  outstr("\n");
  int overflows = positive(intovflcnt) + positive(msgclasscnt[MC_OO]);
  if (overflows > 0) {
    outstr("\n    *** Internal & overflow errors: ");
    outint(overflows);
    outstr(" ***\n");
  }
  if (msgclasscnt[MC_ZE] > 0) {
    outstr("\n    *** Missing include files: ");
    outint(msgclasscnt[MC_ZE]);
    outstr(" ***\n");
  }
}

static void classrow(const char *label, msgclass e, msgclass w, msgclass f)
{
  outstr(label);
  prncatcnt(msgclasscnt[e]);
  prncatcnt(msgclasscnt[w]);
  prncatcnt(msgclasscnt[f]);
  outstr("\n");
}

static void classgrid()
{
  outstr("\n");
  outstr("                        Errors  Warnings   FYIs  \n");
  outstr("                       -------- -------- --------\n");
  classrow("    Syntax:           ", MC_SE, MC_SW, MC_SF);
  classrow("    Global Interface: ", MC_IE, MC_IW, MC_IF);
  classrow("    Data usage:       ", MC_UE, MC_UW, MC_UF);
  prnport();
  outstr("\n");
  outstr("    Implicit typing:       ");
  prncatcnt(msgclasscnt[MC_SM]);
  outstr("\n\n");
}

// One row of the internal-table usage: a limit of 0 or less prints the word in its place.
static void tablerow(const char *name, long limit, const char *word, long used)
{
  outstr(name);
  if (word) outstr(word);
  else outintw((uint64_t)(limit < 0 ? 0 : limit), 9);
  outintw((uint64_t)(used < 0 ? 0 : used), 9);
  outstr("\n");
}

static void tablesection()
{
  static const char *const info = " (info)  ";
  int records = symtcount(), inmemory = symtmemlim();
  outstr("Internal table usage:\n");
  outstr("\n");
  outstr(" ___TABLE___      __MAX__ __USED__\n");
  tablerow("   *UNKTBL    ", 1000, nullptr, unktblmax);
  tablerow("    XREF_CNT  ", 0, info, xrfstats.raw);
  tablerow("    XRFFILES  ", xrfstats.ways, nullptr, xrfstats.maxopen);
  tablerow("    XRFCHUNK  ", xrfstats.runsize, nullptr, xrfstats.maxentity);
  tablerow("    ENAMES    ", 1000, nullptr, enamemax);
  tablerow("    NESTCOD   ", 500, nullptr, nestmax);
  tablerow("    ARGCLEV   ", 100, nullptr, 0);
  tablerow("    BIGSYMWID ", 40000, nullptr, bigsymmax);
  tablerow("    HUGESYMWID", 100000, nullptr, hugesymmax);
  tablerow("    EXPSTACK  ", 5000, nullptr, expstackmax);
  tablerow("    LINCOL    ", 1000, nullptr, rdstats.maxlines);
  tablerow("    SRCLINES  ", 32000, nullptr, rdstats.maxbytes);
  tablerow("    MEMSYMS   ", 0, "   malloc", records < inmemory ? records : inmemory);
  tablerow("    GLOSYMS   ", 0, " mem+disk", records);
  tablerow("    GLOSTUFF  ", 0, info, memestimate);
  tablerow("    TEMPDISK  ", 0, info, (long)tempdiskmax);
}

// Records the store could not keep in memory, in hundredths of a MiB rounded up.
static void swapnote()
{
  int records = symtcount(), inmemory = symtmemlim();
  long n = ((long)(records - inmemory) * 256 + 10485) / 10486;
  if (records <= inmemory || n <= 0) return;
  char text[96];
  snprintf(text, sizeof text, "%ld.%ld%ld", n / 100, n / 10 % 10, n % 10);
  outstr("\n Internal tables swapped to disk due to lack of virtual memory (");
  outstr(text);
  outstr(" Mb short)\n");
  flushreport();
  printf(" %d...%d\n", records, inmemory);
  fflush(stdout);
}

void prnstat()
{
  setoutfp(sttfp);
  int width = pagewidth, length = pagelen;
  pagewidth = 79;
  bool own = sttfp != lntfp;
  if (own) prntitle();
  if (own || pagelen > 0) linesleft = 0;
  mksecthdr("(statistics)");
  outstr("\n");
  outstr(">>> Statistics:\n");
  outstr("\n");
  filesection();
  unitsection();
  if (cycloon) cyclosection();
  messagesection();
  classgrid();
  symtstathook();
  if (ztables) tablesection();
  swapnote();
  flushreport();
  pagewidth = width, pagelen = length;
  setoutfp(lntfp);
}
