// Module-dependency ordering: the visiting order from the recorded definitions and uses, the
// cycle report, the dependencies kept per file and the ".dep" file with its wrapping and escapes.
#include "base/base.h"
#include "driver/driver.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// One file of a scan: its path, the modules it defines and the modules it uses.
struct depfile {
  const char *path;
  std::vector<const char *> defs, uses;
};

struct scanresult {
  std::vector<std::string> order;
  std::string report;
  std::string dep;
};

std::string readfile(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  if (!fp) return "";
  std::string s;
  for (int c; (c = fgetc(fp)) != EOF;) s += (char)c;
  fclose(fp);
  return s;
}

scanresult scan(const std::vector<depfile> &files, bool writedep = false, int width = 79)
{
  initfilnam((int)files.size());
  for (const depfile &f : files) addfilnam(f.path);
  langlevel = 2;
  deppass = true;
  pagewidth = width;
  std::string depname = scratchdir() + "/x.dep";
  depfpno = writedep ? txtopen(depname.c_str(), 2, nullptr) : 0;
  EXPECT_EQ(mkdepinit(), 1);
  depscan = 1;
  for (size_t i = 0; i < files.size(); i++) {
    curfile = (int)i + 1;
    for (const char *d : files[i].defs) mkdepdef(d);
    for (const char *u : files[i].uses) mkdepuse(u);
  }
  depscan = 0;
  setoutfp(openstdout());
  testing::internal::CaptureStdout();
  mkdepfinish();
  outstr("");
  iflushall();
  scanresult r;
  r.report = testing::internal::GetCapturedStdout();
  for (int i = 0; i < nfilnam; i++) r.order.push_back(filnamtab[fileorder[i] - 1].path);
  if (writedep) r.dep = readfile(depname);
  return r;
}

using strings = std::vector<std::string>;

TEST(Mkdep, UsersFollowTheirModulesAndTheDepFileListsThem)
{
  scanresult r = scan({{"a.f90", {}, {}}, {"b.f90", {}, {"M"}}, {"c.f90", {"M"}, {}}}, true);
  EXPECT_EQ(r.order, (strings{"a.f90", "c.f90", "b.f90"}));
  EXPECT_EQ(r.report, "");
  EXPECT_EQ(r.dep, "a.f90:\nc.f90:\nb.f90: c.f90\n");
  EXPECT_EQ(filnamtab[1].ndeps, 1);
  EXPECT_EQ(filnamtab[1].deps[0], &filnamtab[2]);
  EXPECT_EQ(filnamtab[0].ndeps, 0);
}

TEST(Mkdep, UndefinedSelfAndSecondDefinitionsAddNoDependency)
{
  scanresult r = scan({{"u.f90", {}, {"NOWHERE", "M", "M", "OWN"}},
                       {"d1.f90", {"M"}, {}},
                       {"d2.f90", {"M", "OWN"}, {"OWN"}}},
                      true);
  EXPECT_EQ(r.order, (strings{"d1.f90", "d2.f90", "u.f90"}));
  EXPECT_EQ(r.dep, "d1.f90:\nd2.f90:\nu.f90: d1.f90 d2.f90\n");
  EXPECT_EQ(filnamtab[2].ndeps, 0); // d2 uses its own module
}

TEST(Mkdep, TwoFileCycleIsReportedOnceAndBothAreAnalysed)
{
  scanresult r = scan({{"a.f90", {"A"}, {"B"}}, {"b.f90", {"B"}, {"A"}}});
  EXPECT_EQ(r.order, (strings{"b.f90", "a.f90"}));
  EXPECT_EQ(r.report, "\n\n   E - Modules in files b.f90 and a.f90 referenced each other.\n\n");
}

TEST(Mkdep, FilesUsingACycleFollowIt)
{
  // r uses P and Q, p uses Q, q and s use each other.
  scanresult r = scan({{"r.f90", {}, {"P", "Q"}},
                       {"p.f90", {"P"}, {"Q"}},
                       {"q.f90", {"Q"}, {"S"}},
                       {"s.f90", {"S"}, {"Q"}}});
  EXPECT_EQ(r.order, (strings{"s.f90", "q.f90", "p.f90", "r.f90"}));
  EXPECT_EQ(r.report, "\n\n   E - Modules in files s.f90 and q.f90 referenced each other.\n\n");
}

TEST(Mkdep, LongListsWrapAndMakeCharactersAreEscaped)
{
  std::vector<depfile> files = {{"user.f90", {}, {}}};
  static const char *const mods[] = {"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
  static const char *const paths[] = {"module_number_0.f90", "module_number_1.f90", "module_number_2.f90",
                                      "module_number_3.f90", "module_number_4.f90", "module_number_5.f90",
                                      "module_number_6.f90", "module_number_7.f90"};
  for (int i = 0; i < 8; i++) {
    files[0].uses.push_back(mods[i]);
    files.push_back({paths[i], {mods[i]}, {}});
  }
  scanresult r = scan(files, true, 40);
  size_t user = r.dep.find("user.f90:");
  ASSERT_NE(user, std::string::npos);
  std::string tail = r.dep.substr(user);
  EXPECT_EQ(tail.substr(0, 31), "user.f90: module_number_0.f90\n ");
  EXPECT_NE(tail.find("\n              module_number_1.f90\n"), std::string::npos);
  for (size_t p = 0, e; (e = r.dep.find('\n', p)) != std::string::npos; p = e + 1)
    EXPECT_LT(e - p, 40u) << r.dep.substr(p, e - p);
  EXPECT_EQ(r.dep.find('&'), std::string::npos);

  r = scan({{"a$b c#d.f90", {"M"}, {}}, {"u.f90", {}, {"M"}}}, true);
  EXPECT_EQ(r.dep, "a$$b\\ c\\#d.f90:\nu.f90: a$$b\\ c\\#d.f90\n");
}

TEST(Mkdep, NoOrderingAtFortran77)
{
  initfilnam(2);
  addfilnam("a.f");
  addfilnam("b.f");
  langlevel = 1;
  EXPECT_EQ(mkdepinit(), 0);
  EXPECT_EQ(fileorder[0], 1);
  EXPECT_EQ(fileorder[1], 2);
  langlevel = 2;
}

// Which fixed-form texts the dependency scan must read: any statement that may begin with USE,
// MODULE or an include word, however its words are split or its lines are laid out, and any line
// of a kind the test does not follow; comments and other statements let it pass a file over.
TEST(Mkdep, FixedFormFilesTheScanMustRead)
{
  const std::string seq = std::string(72 - 7, ' ') + "00000010";
  static const struct {
    const char *name;
    std::string text;
    int width;
    bool needed;
  } cases[] = {
    {"plain code",               "      CALL USE(M)\n      X = 1\n      END\n", 72, false},
    {"comments name modules",    "C     USE M\n*     MODULE X\n!     INCLUDE 'A'\n      END\n", 72, false},
    {"blank and bang lines",     "\n        \n    ! USE M\n      END\n", 72, false},
    {"a bang in column 6",       "      X = 1\n     ! USE M\n", 72, false},
    {"a USE",                    "      SUBROUTINE S\n      USE M\n      END\n", 72, true},
    {"a labelled MODULE",        "   10 MODULE PROCEDURE P\n", 72, true},
    {"an INCLUDE",               "      INCLUDE 'a.h'\n", 72, true},
    {"DICTIONARY and INVOKE",    "      DICTIONARY 'X'\n", 72, true},
    {"split over a continuation","      U\n     &SE M\n", 72, true},
    {"a comment line between",   "      US\nC     X\n     1E M\n", 72, true},
    {"a comment inside the word","      US ! X\n     &E M\n", 72, true},
    {"a leading continuation",   "     &USE M\n", 72, true},
    {"a tab",                    "\tUSE M\n", 72, true},
    {"a separator",              "      X = 1; USE M\n", 72, true},
    {"a D line",                 "D     X = 1\n", 72, true},
    {"a column-1 letter",        "X     X = 1\n", 72, true},
    {"carriage returns",         "      USE M\r\n", 72, true},
    {"carriage returns, no use", "      X = 1\r\n      END\r\n", 72, false},
    {"sequence numbers cut off", "      U" + seq + "\n     &SE M\n", 72, true},
    {"wide lines keep them",     "      U" + seq + "\n     &SE M\n", 132, false},
    {"lower case",               "      use m\n", 72, true},
    {"no newline at the end",    "      X = 1\n      USE M", 72, true},
    {"a blank line between",     "      U\n       \n     &SE M\n", 72, true},
    {"a bang line between",      "      U\n      ! X\n     &SE M\n", 72, true},
    {"a new statement between",  "      U\n      X = 1\n     &SE M\n", 72, false},
    {"six blanks only",          "      \n      END\n", 72, false},
    {"an odd byte after DI",     "      DI$ = 1\n", 72, true},
    {"an odd byte after DO",     "      DO$ = 1\n", 72, false},
    {"an odd byte after X",      "      X$ = 1\n", 72, false},
    {"two letters settle it",    "      SAVE I ! USE M\n", 72, false},
    {"a blank after the first",  "      U SE M\n", 72, true},
    {"a blank in INVOKE",        "      IN VOKE X\n", 72, true},
    {"a mark after a blank head","      X = 1\n     +  USE\n", 72, false},
    {"a label after code",       "      X = 1\n 10   USE M\n", 72, true},
    {"the word ends the line",   "      MODULE", 72, true},
    {"an odd byte at the tenth", "      DICTIONAR$\n", 72, true},
    {"a third letter settles it","      INTEGER$ ! USE M\n", 72, false},
    {"the fourth settles it",    "      SUBROUTINE S$\n", 72, false},
    {"all letters agree so far", "      INCL$\n", 72, true},
    {"a labelled line settled",  "   10 DIMENSION$\n", 72, false},
    {"a labelled line gathered", "   10 US ! X\n     &E M\n", 72, true},
    {"a label and no text",      "      U\n   10  \n     &SE M\n", 72, false},
    {"ten letters settle it",    "      DIMENSIONX$\n", 72, false},
    {"past ten letters",         "      INTEGERXYZ$\n", 72, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(depsmattertext(c.text.data(), c.text.size(), c.width), c.needed) << c.name;
}

// The test finds line ends a fixed number of bytes at a time: the same text gives the same
// answer wherever its lines fall against those pieces and against the end of the bytes held.
TEST(Mkdep, FixedFormAnswerDoesNotDependOnWhereLinesFall)
{
  static const struct {
    const char *text;
    bool needed;
  } cases[] = {
    {"      U\n     &SE M\n",                 true},
    {"      X = 1\r\n      USE M\r\n",       true},
    {"      X = 1\n      CALL USE(M)\n",      false},
    {"      INCLUDE 'a.h'",                      true},
    {"      US ! X\n     &E M\n",              true},
    {"      X = 1\n      END",                 false},
  };
  for (const auto &c : cases) {
    for (size_t lead = 0; lead <= 130; lead++) {
      // A comment line of lead bytes, its newline included, puts the text lead bytes on.
      std::string text = lead == 0 ? "" : "*" + std::string(lead - 1, 'x');
      if (lead > 0) text.back() = '\n';
      text += c.text;
      // Held in a buffer that ends with the text, so that a read past it shows.
      std::vector<char> held(text.begin(), text.end());
      EXPECT_EQ(depsmattertext(held.data(), held.size(), 72), c.needed) << c.text << " after " << lead;
    }
  }
}

// The whole-file read behind the test: one read of the size its fstat gave, whatever the buffer
// kept from an earlier file, and the true length when the file grew or shrank since.
TEST(Mkdep, WholeFileReadsTheTrueLength)
{
  static const struct {
    const char *name;
    size_t bytes;  // the file's length
    size_t stated; // the size given, as an fstat before a change would
  } cases[] = {
    {"empty",                  0,      0},
    {"small",                  300,    300},
    {"one read block exactly", 65536,  65536},
    {"larger than a block",    200000, 200000},
    {"small after a large",    17,     17},
    {"grew since the fstat",   100000, 10},
    {"shrank since the fstat", 50,     5000},
  };
  for (const auto &c : cases) {
    std::string text(c.bytes, 'x');
    for (size_t i = 0; i < c.bytes; i += 71) text[i] = '\n';
    std::string path = putfile("whole.f", text);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    size_t n = 99;
    const char *got = wholefile(fd, c.stated, &n);
    close(fd);
    ASSERT_NE(got, nullptr) << c.name;
    EXPECT_EQ(n, c.bytes) << c.name;
    EXPECT_TRUE(std::string(got, n) == text) << c.name;
  }
}

} // namespace
