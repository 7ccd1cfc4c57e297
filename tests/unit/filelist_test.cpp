// The input file list: the USE scan and its matcher, the table built from the names (duplicates,
// helper sources, the user's .lsh files), the entries the driver skips and the printed list.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::string fixture(const char *name)
{
  return std::string(QUARN_SOURCE_DIR) + "/tests/fixtures/filelist/" + name;
}

static std::string maketemp()
{
  char dir[] = "/tmp/filelistXXXXXX";
  if (!mkdtemp(dir)) abort();
  return dir;
}

static void touch(const std::string &path, const char *text = "      END\n")
{
  FILE *fp = fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr) << path;
  fputs(text, fp);
  fclose(fp);
}

static qlist *pool(const char *name)
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, name) == 0) return p;
  return qcreate(0, name);
}

// Builds the table from the names as the options would hand them over (in the pool "file").
static void build(const std::vector<std::string> &names)
{
  qlist *fp = pool("file");
  fifo *q = fifonew(fp);
  for (const std::string &n : names) fifoput(q, fp, qstrdup(fp, n.c_str()));
  if (filnamtab) closeheldfds();
  nfilnam = 0;
  bldfilnam(q);
}

static std::vector<std::string> table()
{
  std::vector<std::string> t;
  for (int i = 0; i < nfilnam; i++) t.push_back(filnamtab[i].path);
  return t;
}

static std::string printed()
{
  nsrcfiles = 0, qdbcount = 0, lbtcount = 0, dbinput = false, dbinname[0] = 0;
  setoutfp(openstdout());
  testing::internal::CaptureStdout();
  prnfilelist();
  flushreport();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(FileList, MatcherAnchorsStarsAndCase)
{
  struct Case { const char *pattern, *text; int match; };
  static const Case cases[] = {
    {"USE.*ISO_C_BINDING",   "      use iso_c_binding",              1},
    {"USE.*ISO_C_BINDING",   "use,intrinsic::Iso_C_Binding, only: c_int", 1},
    {"USE.*ISO_C_BINDING",   "      use iso_fortran_env",            0},
    {"!.*USE.*ISO_C_BINDING", "  x = 1 ! use iso_c_binding",         1},
    {"!.*USE.*ISO_C_BINDING", "      use iso_c_binding",             0},
    {"^USE",                 "  USE M",                              0},
    {"^ *USE",               "  USE M",                              1},
    {"M$",                   "USE M",                                1},
    {"M$",                   "USE MX",                               0},
    {"$",                    "",                                     1},
    {"A.B",                  "AXB",                                  0}, // a lone '.' is no wildcard
    {"A.B",                  "A.B",                                  1},
    {"AX*B",                 "AB",                                   1},
    {"AX*B",                 "AXXXB",                                1},
    {"",                     "ANY",                                  1},
  };
  for (const Case &c : cases) {
    char text[128];
    snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(rxmatch(c.pattern, text), c.match) << c.pattern << " / " << c.text;
  }
  char text[] = "use m";
  rxmatch("X", text);
  EXPECT_STREQ(text, "USE M"); // converted in place
}

TEST(FileList, ScanFindsOnlyRealIntrinsicUses)
{
  struct Case { const char *file; int used[NHELPERS]; };
  static const Case cases[] = {
    {"use_cbind.f90",    {1, 0, 0, 0, 0}},
    {"comment_use.f90",  {0, 0, 0, 0, 0}},
    {"nonintr_use.f90",  {0, 0, 0, 0, 0}},
    {"use_ieeea.f90",    {0, 1, 1, 1, 0}},
    {"use_features.f90", {0, 0, 0, 0, 1}},
    {"plain.f",          {0, 0, 0, 0, 0}},
  };
  // Read whole for the dependency test too, a file gives the same answers.
  for (bool deptest : {false, true})
    for (const Case &c : cases) {
      int flags[NHELPERS] = {1, 1, 1, 1, 1};
      int8_t depneed = DN_UNTESTED;
      scanuses(fixture(c.file).c_str(), flags, deptest ? &depneed : nullptr);
      for (int h = 0; h < NHELPERS; h++)
        EXPECT_EQ(flags[h], c.used[h]) << c.file << " " << helperfiles[h] << " " << deptest;
      EXPECT_EQ(depneed, !deptest ? DN_UNTESTED : strcmp(c.file, "plain.f") == 0 ? DN_NOTNEEDED : DN_NEEDED) << c.file;
    }
  // Only the modules asked about are answered.
  int flags[NHELPERS] = {0, 1, 0, 0, 0};
  scanuses(fixture("use_cbind.f90").c_str(), flags);
  EXPECT_EQ(flags[HLP_ISOBIND], 0);
  int none[NHELPERS] = {};
  scanuses("/nonexistent/x.f", none); // nothing asked: the file is not even opened
}

// The scan reads the file in blocks of 64 KiB and sees a line as the line reader keeps it: its
// first 8,191 characters, up to a NUL.
TEST(FileList, ScanAcrossBlocksAndLongLines)
{
  const std::string use = "      use iso_c_binding\n";
  const std::string pad(100, 'x');
  std::string filler; // whole lines up to 40 bytes short of the first block's end
  while (filler.size() + pad.size() + 1 < 65536 - 40) filler += pad + "\n";
  filler += std::string(65536 - 40 - filler.size() - 1, 'x') + "\n";
  struct Case { const char *what; std::string text; int used; };
  const Case cases[] = {
    {"no newline at the end", "      use iso_c_binding", 1},
    {"across the block end", filler + "  " + std::string(30, ' ') + use, 1},
    {"last line of a full block", filler + std::string(39 - use.size() + 1, ' ') + use, 1},
    {"head of a line over 8191", "      use iso_c_binding " + std::string(9000, 'x') + "\n", 1},
    {"ends at character 8191", std::string(8174, ' ') + "use iso_c_binding\n", 1},
    {"ends past character 8191", std::string(8175, ' ') + "use iso_c_binding\n", 0},
    {"head of a line over a block", "use iso_c_binding" + std::string(70000, 'x') + "\n", 1},
    {"tail of a line over a block", std::string(70000, 'x') + "use iso_c_binding\n", 0},
    {"after a line over a block", std::string(140000, 'x') + "\n" + use, 1},
    {"after a line over a block, across the next block end",
     std::string(131061, 'x') + "\n" + use + std::string(100, 'y') + "\n", 1},
    {"after lines with other underscores", "      a_b = c_d\n* x_y\n" + use, 1},
    {"after a NUL", std::string("  x\0 ", 5) + use, 0},
    {"before a NUL", "      use iso_c_binding" + std::string("\0x\n", 3), 1},
  };
  std::string dir = maketemp();
  for (const Case &c : cases) {
    std::string path = dir + "/scan.f";
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(c.text.data(), 1, c.text.size(), fp);
    fclose(fp);
    for (bool deptest : {false, true}) {
      int flags[NHELPERS] = {1, 1, 1, 1, 1};
      int8_t depneed = DN_UNTESTED;
      scanuses(path.c_str(), flags, deptest ? &depneed : nullptr);
      EXPECT_EQ(flags[HLP_ISOBIND], c.used) << c.what << " " << deptest;
    }
  }
}

TEST(FileListDeathTest, UnreadableSourceStopsTheRun)
{
  int flags[NHELPERS] = {1, 1, 1, 1, 1};
  // The message goes to standard output, which the child sends where the death test looks.
  EXPECT_EXIT((dup2(2, 1), scanuses("nothere.f", flags)), testing::ExitedWithCode(4),
              "can't open nothere.f");
}

TEST(FileList, TableOrderDuplicatesAndHelpers)
{
  std::string home = maketemp(), dir = maketemp();
  setenv("DAVAZARED", home.c_str(), 1);
  unsetenv("QUARNCFG");
  mkdir((dir + "/sub").c_str(), 0755);
  touch(dir + "/a.f");
  touch(dir + "/sub/a.f");
  touch(dir + "/sub/A.F");
  touch(dir + "/own.lsh");
  std::string cb = fixture("use_cbind.f90"), ie = fixture("use_ieeea.f90");
  ASSERT_EQ(link((dir + "/a.f").c_str(), (dir + "/hard.f").c_str()), 0);
  build({dir + "/a.f", dir + "/own.lsh", cb, dir + "/sub/a.f", dir + "/a.f", dir + "/hard.f",
         dir + "/sub/A.F", home + "/isobind.lsh", home + "/ieeef.lsh", ie, dir + "/own.lsh",
         dir + "/sub/../own.lsh"});
  std::vector<std::string> want = {dir + "/a.f", cb, dir + "/sub/a.f", dir + "/sub/A.F", ie,
                                   home + "/isobind.lsh", home + "/isoenv.lsh",
                                   home + "/ieeea.lsh", home + "/ieeee.lsh", dir + "/own.lsh"};
  EXPECT_EQ(table(), want);
  bool filepool = false; // the name list's pool is gone
  for (qlist *p = qchain; p; p = p->next) filepool = filepool || strcmp(p->name, "file") == 0;
  EXPECT_FALSE(filepool);
}

// Enough names that look-ups meet other entries on their way: each file is named again
// as it is, through "./" and through a hard link, before and after the later files.
TEST(FileList, ManyNamesOfFewFiles)
{
  std::string dir = maketemp();
  std::vector<std::string> names, want;
  for (int i = 0; i < 60; i++) {
    std::string f = dir + "/f" + std::to_string(i) + ".f", l = dir + "/l" + std::to_string(i) + ".f";
    touch(f);
    ASSERT_EQ(link(f.c_str(), l.c_str()), 0);
    want.push_back(f);
    names.insert(names.end(), {f, l, dir + "/./f" + std::to_string(i) + ".f"});
  }
  std::vector<std::string> again(names.rbegin(), names.rend());
  names.insert(names.end(), again.begin(), again.end());
  build(names);
  EXPECT_EQ(table(), want);
}

// A file is known by the open of its scan while the scan still asks about a module, by a stat
// once every helper is needed: either way a second name of it adds nothing. The .lsh files are
// matched by the file too.
TEST(FileList, SecondNamesBeforeAndAfterTheScanEnds)
{
  std::string home = maketemp(), dir = maketemp();
  setenv("DAVAZARED", home.c_str(), 1);
  unsetenv("QUARNCFG");
  std::vector<std::string> f, l;
  for (const char *n : {"p.f", "q.f90", "r.lsh", "s.f", "t.lsh"}) {
    f.push_back(dir + "/" + n);
    touch(f.back());
    l.push_back(dir + "/l" + n);
    ASSERT_EQ(link(f.back().c_str(), l.back().c_str()), 0);
  }
  std::string cb = fixture("use_cbind.f90"), ie = fixture("use_ieeea.f90"), fe = fixture("use_features.f90");
  build({f[0], l[0], f[1], f[2], l[1], l[2], cb, ie, fe, f[3], l[3], l[0], f[4], l[4], l[2]});
  std::vector<std::string> want = {f[0], f[1], cb, ie, fe, f[3]};
  for (const char *h : helperfiles) want.push_back(home + "/" + h);
  want.insert(want.end(), {f[2], f[4]});
  EXPECT_EQ(table(), want);
  // The sources the scan opened keep their descriptors for the passes; the rest are opened then.
  for (int i = 0; i < nfilnam; i++)
    EXPECT_EQ(filnamtab[i].heldfd >= 0, i < 5) << filnamtab[i].path;
  closeheldfds();
  for (int i = 0; i < nfilnam; i++) EXPECT_EQ(filnamtab[i].heldfd, -1);
}

// A name the scan cannot open as a source, but that is there (a directory), stops the run as the
// scan of it says; named again, it stops the run all the same.
TEST(FileListDeathTest, DirectoryNamedAsASource)
{
  std::string dir = maketemp();
  mkdir((dir + "/d.f").c_str(), 0755);
  EXPECT_EXIT((dup2(2, 1), build({dir + "/d.f"})), testing::ExitedWithCode(4), "can't open .*/d.f");
  touch(dir + "/e.f");
  EXPECT_EXIT((dup2(2, 1), build({dir + "/e.f", dir + "/d.f", dir + "/d.f"})), testing::ExitedWithCode(4),
              "can't open .*/d.f");
}

TEST(FileList, NoHelperWithoutAUse)
{
  build({fixture("plain.f"), fixture("comment_use.f90")});
  EXPECT_EQ(table(), (std::vector<std::string>{fixture("plain.f"), fixture("comment_use.f90")}));
}

TEST(FileListDeathTest, TooManyLshFiles)
{
  std::string dir = maketemp();
  std::vector<std::string> names;
  for (int i = 0; i <= MAXLSHFILES; i++) {
    names.push_back(dir + "/m" + std::to_string(i) + ".lsh");
    touch(names.back());
  }
  std::vector<std::string> fits(names.begin(), names.end() - 1);
  build(fits);
  EXPECT_EQ(nfilnam, MAXLSHFILES);
  EXPECT_EXIT((dup2(2, 1), build(names)), testing::ExitedWithCode(4),
              "LSH file count exceeds predefined limit");
}

TEST(FileList, SkippedEntries)
{
  initfilnam(5);
  for (const char *p : {"a.f", "lib/unixlib.lbt", "x.qdb", "x.QDB", "dir.lbt/prog"}) addfilnam(p);
  dbinput = false;
  EXPECT_EQ(skipfilnam(nullptr), 1);
  EXPECT_EQ(skipfilnam(&filnamtab[0]), 0);
  EXPECT_EQ(skipfilnam(&filnamtab[1]), 1);
  EXPECT_EQ(skipfilnam(&filnamtab[2]), 1);
  EXPECT_EQ(skipfilnam(&filnamtab[3]), 0); // only the exact extension counts
  EXPECT_EQ(skipfilnam(&filnamtab[4]), 0);
  dbinput = true;
  EXPECT_EQ(skipfilnam(&filnamtab[2]), 0);
  filnam none = {};
  EXPECT_EQ(skipfilnam(&none), 1);
}

TEST(FileList, PrintedByDirectory)
{
  pagewidth = 79;
  initfilnam(6);
  for (const char *p : {"a.f", "bb.f90", "src/c.f", "src/dddd.f", "sys/unixlib.lbt", "late.qdb"})
    addfilnam(p);
  std::string out = printed();
  EXPECT_EQ(out, "\na.f       bb.f90    \n\nDirectory src/\n\nc.f       dddd.f    "
                 "\n\nlate.qdb  \n");
  EXPECT_EQ(nsrcfiles, 5);
  EXPECT_EQ(qdbcount, 1);
  EXPECT_EQ(lbtcount, 1);
  EXPECT_FALSE(dbinput);
}

TEST(FileList, DatabaseFirstSwitchesToDatabaseInput)
{
  initfilnam(3);
  for (const char *p : {"lib/vmslib.lbt", "run/old.qdb", "a.f"}) addfilnam(p);
  EXPECT_EQ(printed(), "");
  EXPECT_TRUE(dbinput);
  EXPECT_STREQ(dbinname, "run/old.qdb");
  EXPECT_EQ(nsrcfiles, 1);
}

TEST(FileList, NoSourcesAndLineWrap)
{
  initfilnam(1);
  addfilnam("unixlib.lbt");
  EXPECT_EQ(printed(), "\n<no source files specified>\n\n");
  EXPECT_EQ(nsrcfiles, 0);

  pagewidth = 40;
  initfilnam(5);
  for (const char *p : {"aaaaaaaa.f", "b.f", "c.f", "d.f", "e.f"}) addfilnam(p);
  EXPECT_EQ(printed(), "\naaaaaaaa.f  b.f         c.f         \nd.f         e.f         \n");
  pagewidth = 79;
}

// The helper sources must read alike in fixed and free form: comments start with '!', code
// starts in column 7, nothing passes column 72 but a continuation '&' in column 73, whose
// continuation line carries '&' in column 6.
TEST(FileList, HelperSourcesFitBothSourceForms)
{
  for (const char *h : helperfiles) {
    std::string path = std::string(QUARN_SOURCE_DIR) + "/data/" + h;
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    char line[256];
    int n = 0;
    bool continued = false;
    while (fgets(line, sizeof line, fp)) {
      n++;
      std::string l(line, strcspn(line, "\n"));
      if (l[0] == '!') {
        EXPECT_FALSE(continued) << h << ":" << n;
        continue;
      }
      EXPECT_EQ(l.compare(0, 5, "     "), 0) << h << ":" << n;
      EXPECT_TRUE(l[5] == ' ' || l[5] == '&') << h << ":" << n;
      EXPECT_EQ(l[5] == '&', continued) << h << ":" << n;
      continued = l.size() == 73 && l[72] == '&';
      EXPECT_TRUE(l.size() <= 72 || continued) << h << ":" << n;
    }
    EXPECT_FALSE(continued) << h;
    EXPECT_GT(n, 10) << h;
    fclose(fp);
  }
}
