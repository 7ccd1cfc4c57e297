// INCLUDE handling and the dialect directives driven through the reader: the name forms and
// switches, an include's directory, the search order, the preprocessor's error lines, the
// $INCLUDE forms, the directive words of each list and HP-UX conditional compilation.
#include "base/base.h"
#include "driver/driver.h"
#include "reader/reader.h"
#include "symbols/symbols.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

#include "scratch.h"
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Drives the reader over small sources written to a scratch directory and compares the statements
// it returns, the message counts and the include frames with what is expected. The fixture sets
// the reader's global switches to a known state; a test then changes the dialect or directories it
// needs, opens a source and reads to its end through statements(), which hands INCLUDE statements
// back to shinclude. Other tests call the name, search and condition routines directly. The last
// groups run /lib/cpp itself, for sources that share one run and for the hand-off of its output to
// the reader.
class Include : public testing::Test {
protected:
  std::string path;
  optval dirs[2];

  void SetUp() override
  {
    setenv("QUARNCFG", QUARN_SOURCE_DIR "/data", 1);
    seterrstate(0, 0);
    loadmsgfile();
    setoutfp(openstdout());
    dialect = 2;
    langlevel = 2;
    formopt = 0;
    extlines = dlines = false;
    reportpass = 1;
    passno = 1;
    liston = inclist = false;
    warnon = fyion = true;
    porttargets = 0x800;
    curfile = 0;
    lcincludes = ignorelogicals = pathignore = false;
    incdirs = nullptr;
    ASSERT_TRUE(getcwd(workdir, CWDSIZE));
    srcdir[0] = 0;
    unsetenv("LOGICALNAMEMAPPING");
  }
  // Tests also call this halfway, to drop one source before they open the next, so it has to bear
  // a second call: srcstream goes to 0 and is not closed again. The dialect and the other switches
  // stay as the test left them.
  void TearDown() override
  {
    srcclose();
    if (srcstream > 0) iclose(srcstream);
    srcstream = 0;
    memset(inctab, 0, sizeof inctab); // a frame read to its middle still names that stream
    srcname = nullptr;                // it names the fixture's own path, which goes with it
  }
  // Writes the text to the scratch directory and makes it the main source. srcdir becomes the
  // scratch directory even when the name has a directory part, so a test that opens nest/main.f
  // sets srcdir again afterwards. The path is kept in the fixture because srcname points into it.
  void open(const std::string &text, const char *name = "main.f")
  {
    path = putfile(name, text);
    strcpyn(srcdir, (scratchdir() + "/").c_str(), CWDSIZE);
    srcname = path.c_str();
    srcinit();
    srcstream = txtopen(path.c_str(), 0, nullptr);
    ASSERT_GT(srcstream, 0);
  }
  // Chains one or two include directories; a null b ends the list after a. The entries keep the
  // caller's pointers, so the strings must outlive the searches.
  void setdirs(const char *a, const char *b)
  {
    dirs[0] = {(char *)a, 0, nullptr, b ? &dirs[1] : nullptr};
    dirs[1] = {(char *)b, 0, nullptr, nullptr};
    incdirs = &dirs[0];
  }
};

// The statement text, each encoded constant shown as its marker alone.
static std::string body()
{
  std::string shown;
  for (int i = stmtbody; i < stmtlen; i++) {
    shown += (char)stmtbuf[i];
    // The two bytes after a marker hold the length, high byte first. For bytes 0 and 7 this adds
    // 12 and the loop one more, which passes the marker, five further bytes and the seven of the
    // constant.
    if (stmtbuf[i] == 'a' || stmtbuf[i] == 'q' || stmtbuf[i] == 'h') i += 5 + (stmtbuf[i + 1] << 8 | stmtbuf[i + 2]);
  }
  return shown;
}

// Every statement of the input; an INCLUDE statement is handed to shinclude as the statement
// loop does.
static std::string statements()
{
  std::string all;
  // Reading goes on to the end of the main source, with the statements of an included file in
  // between.
  for (int n = 0; precharb(nullptr) != PRE_EOF; n++) {
    if (n) all += '|';
    all += body();
    if (body().rfind("INCLUDE", 0) == 0 || body().rfind("DICTIONARY", 0) == 0 || body().rfind("INVOKE", 0) == 0) {
      // INCLUDE and INVOKE part at their third letter. stmtpos then goes past the keyword, 7, 6 or
      // 10 letters, to where shinclude expects the name.
      int kind = body()[0] == 'I' ? (body()[2] == 'C' ? SK_INCLUDE : SK_INVOKE) : SK_DICTIONARY;
      stmtpos = stmtbody + (kind == SK_INCLUDE ? 7 : kind == SK_INVOKE ? 6 : 10);
      shinclude(kind);
    }
  }
  return all;
}

// ---- names ----------------------------------------------------------------------------------

TEST_F(Include, DecNameForms)
{
  // map is the value given to LOGICALNAMEMAPPING, null to unset it; a null module means that the
  // name has no part in parentheses.
  struct Case { const char *name, *map, *expect, *module; };
  // SYS: is replaced by its directory and a slash, wherever SYS stands in the list. The whole word
  // before the colon has to match: SYSX is left alone although it begins with SYS.
  static const Case cases[] = {
    {"LIB(MOD)",      nullptr,             "LIB",            "MOD"},
    {"x.f/NOLIST",    nullptr,             "x.f",            nullptr},
    {"x.f/list",      nullptr,             "x.f",            nullptr},
    {"dir/x.f",       nullptr,             "dir/x.f",        nullptr},
    {"SYS:a.inc",     "SYS=/opt/inc",      "/opt/inc/a.inc", nullptr},
    {"SYS:a.inc",     "A=/a;SYS=/opt/inc", "/opt/inc/a.inc", nullptr},
    {"OTHER:a.inc",   "SYS=/opt/inc",      "OTHER:a.inc",    nullptr},
    {"SYSX:a.inc",    "SYS=/opt/inc",      "SYSX:a.inc",     nullptr},
    {"SYS:LIB(MOD)",  "SYS=/opt/inc",      "/opt/inc/LIB",   "MOD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.map) setenv("LOGICALNAMEMAPPING", c.map, 1);
    else unsetenv("LOGICALNAMEMAPPING");
    char name[INCNAMEMAX + 1];
    // The name is rewritten in place, so each case works on its own copy.
    strcpy(name, c.name);
    const char *module = vmsincspec(name);
    EXPECT_STREQ(name, c.expect);
    if (c.module) EXPECT_STREQ(module, c.module);
    else EXPECT_EQ(module, nullptr);
  }
}

TEST_F(Include, LongMappedNameStaysInBounds)
{
  // The mapped name would be a slash, 300 letters, a slash and a.inc, 307 characters in all. It
  // has to be cut at INCNAMEMAX, which leaves the last byte of the buffer for the terminator.
  std::string dir(300, 'd');
  setenv("LOGICALNAMEMAPPING", ("SYS=/" + dir).c_str(), 1);
  char name[INCNAMEMAX + 1];
  strcpy(name, "SYS:a.inc");
  vmsincspec(name);
  EXPECT_EQ(strlen(name), (size_t)INCNAMEMAX);
}

TEST_F(Include, NameSwitches)
{
  struct Case { const char *name; bool lower, logicals, paths; int dia; const char *expect; };
  // LIB(MOD) shrinks to MOD under dialect 2 and stays whole under 0x200. Ignoring logical names
  // drops SYS: but keeps the one-letter C:, and with both switches on SYS:a/b.inc loses the prefix
  // and the directory.
  static const Case cases[] = {
    {"LIB(MOD)",          false, false, false, 2,     "MOD"},
    {"LIB(MOD)",          false, false, false, 0x200, "LIB(MOD)"},
    {"Sub/A.INC",         true,  false, false, 0x200, "sub/a.inc"},
    {"DEV:[DIR]FILE.INC", false, true,  false, 0x200, "FILE.INC"},
    {"SYS:a.inc",         false, true,  false, 0x200, "a.inc"},
    {"C:/x/a.inc",        false, true,  false, 0x200, "C:/x/a.inc"},
    {"a/b\\c.inc",        false, false, true,  0x200, "c.inc"},
    {"SYS:a/b.inc",       false, true,  true,  0x200, "b.inc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    lcincludes = c.lower, ignorelogicals = c.logicals, pathignore = c.paths, dialect = c.dia;
    char name[INCNAMEMAX + 1];
    strcpy(name, c.name);
    increname(name);
    EXPECT_STREQ(name, c.expect);
  }
}

TEST_F(Include, DirectoryOfAName)
{
  struct Case { const char *cwd, *name, *expect; };
  // A null expect means that no directory is given. Three steps up from /home/u/src reach the root
  // and a fourth is refused; so are a name without a directory part and a relative name with an
  // empty working directory.
  static const Case cases[] = {
    {"/home/u/src", "sub/inc.f",      "/home/u/src/sub"},
    {"/home/u/src", "./sub/inc.f",    "/home/u/src/sub"},
    {"/home/u/src", "a/b/c.f",        "/home/u/src/a/b"},
    {"/home/u/src", "inc.f",          nullptr},
    {"/home/u/src", "/opt/inc/a.f",   "/opt/inc"},
    {"/home/u/src", "/a.f",           "/"},
    {"/home/u/src", "../inc/a.f",     "/home/u/inc"},
    {"/home/u/src", "../a.f",         "/home/u"},
    {"/home/u/src", "../../../a.f",   "/"},
    {"/home/u/src", "../../../../a.f", nullptr},
    {"/",           "sub/x.f",        "/sub"},
    {"",            "sub/x.f",        nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char out[INCDIRMAX];
    bool ok = incdirin(c.cwd, c.name, out, sizeof out);
    if (c.expect) {
      ASSERT_TRUE(ok);
      EXPECT_STREQ(out, c.expect);
    } else {
      EXPECT_FALSE(ok);
    }
  }
  char small[8];
  // The answer /home/u/src/sub needs 16 bytes with its terminator, so a buffer of 8 makes the call
  // fail.
  EXPECT_FALSE(incdirin("/home/u/src", "sub/inc.f", small, sizeof small));
}

// ---- the search -----------------------------------------------------------------------------

// The first line of the file a search opened, and the directory it was found in.
static std::string searched(const char *name, bool usr, std::string *where = nullptr)
{
  incfound found;
  int fp = incsearch(name, usr, &found);
  if (!fp) return "";
  char line[200];
  // iread counts one more than the text of the line, even in files written without a newline as
  // here, hence n - 1 below. A file that is not found gives an empty string and leaves where
  // unchanged.
  int n = iread(fp, line, sizeof line);
  iclose(fp);
  if (where) *where = found.where;
  return n > 0 ? std::string(line, (size_t)n - 1) : "";
}

TEST_F(Include, SearchOrder)
{
  std::string s = scratchdir();
  putfile("ord/src/a.h", "src");
  putfile("ord/i1/a.h", "i1");
  putfile("ord/i1/b.h", "i1");
  putfile("ord/i2/b.h", "i2");
  putfile("ord/i2/c.h", "i2");
  // This makes d.h a directory in i2, so a search that took whatever exists under the name would
  // stop at it.
  putfile("ord/i2/d.h/x", "a directory, not a file");
  std::string i1 = s + "/ord/i1", i2 = s + "/ord/i2";
  setdirs(i1.c_str(), i2.c_str());
  strcpyn(srcdir, (s + "/ord/src/").c_str(), CWDSIZE);
  // Kept to show at the end that the searches leave the process in the directory where it was.
  char before[CWDSIZE];
  ASSERT_TRUE(getcwd(before, sizeof before));
  std::string where;
  EXPECT_EQ(searched("a.h", true, &where), "src");
  EXPECT_EQ(where, s + "/ord/src");
  EXPECT_EQ(searched("b.h", true, &where), "i1");
  EXPECT_EQ(where, i1);
  EXPECT_EQ(searched("c.h", true), "i2");
  EXPECT_EQ(searched("d.h", true), "");
  EXPECT_EQ(searched("nosuch.h", true), "");
  EXPECT_NE(searched("stdio.h", true), "");  // "/usr/include" comes last
  EXPECT_EQ(searched("stdio.h", false), ""); // and not for $INCLUDE
  // An absolute name is opened as it stands, without the directories.
  EXPECT_EQ(searched((i2 + "/c.h").c_str(), true), "i2");
  // The working directory, after the -I directories.
  strcpyn(workdir, (s + "/ord/i2").c_str(), CWDSIZE);
  // c.h lies in i2 alone, so with the list empty it can come from workdir only.
  incdirs = nullptr;
  EXPECT_EQ(searched("c.h", true), "i2");
  char after[CWDSIZE];
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
}

TEST_F(Include, RelativeDirectoriesFromTheWorkingDirectory)
{
  putfile("rel/src/x.h", "x");
  putfile("rel/inc/y.h", "y");
  strcpyn(workdir, scratchdir().c_str(), CWDSIZE);
  // The source directory and the include directory are both relative here, and where must still
  // come back as an absolute path under workdir.
  strcpyn(srcdir, "rel/src/", CWDSIZE);
  setdirs("rel/inc", nullptr);
  ASSERT_EQ(chdir(scratchdir().c_str()), 0);
  std::string where;
  EXPECT_EQ(searched("x.h", true, &where), "x");
  EXPECT_EQ(where, scratchdir() + "/rel/src");
  EXPECT_EQ(searched("y.h", true, &where), "y");
  EXPECT_EQ(where, scratchdir() + "/rel/inc");
  // Leaves the scratch directory again, because the working directory belongs to the process and
  // would carry over to the next test.
  ASSERT_EQ(chdir(QUARN_SOURCE_DIR), 0);
}

// ---- INCLUDE statements ---------------------------------------------------------------------

TEST_F(Include, IncludeReadsTheFileInPlace)
{
  putfile("inc.h", "      A = 1\n      B = 2\n");
  // The INCLUDE statement is returned first, then the two lines of the file, then the rest of the
  // includer.
  open("      X = 0\n      INCLUDE 'inc.h'\n      C = 3\n");
  EXPECT_EQ(statements(), "X=0|INCLUDEa|A=1|B=2|C=3");
}

TEST_F(Include, NestedIncludeFoundBesideItsParent)
{
  // b.h is named without a directory but lies in nest/sub, while srcdir is nest, so it can be
  // found only through the directory of the file that includes it.
  putfile("nest/sub/a.h", "      INCLUDE 'b.h'\n      A = 1\n");
  putfile("nest/sub/b.h", "      B = 2\n");
  open("      INCLUDE 'sub/a.h'\n      C = 3\n", "nest/main.f");
  strcpyn(srcdir, (scratchdir() + "/nest/").c_str(), CWDSIZE);
  std::string got = statements();
  EXPECT_NE(got.find("B=2|A=1|C=3"), std::string::npos) << got;
}

TEST_F(Include, FramePathDirectoryAndLines)
{
  putfile("fr/sub/inc.h", "      A = 1\n");
  open("      X = 0\n\n      INCLUDE 'sub/inc.h'\n", "fr/main.f");
  strcpyn(srcdir, (scratchdir() + "/fr/").c_str(), CWDSIZE);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  // Does by hand what statements() does, so that the frame can be looked at before the file is
  // read: the second read returned the INCLUDE, and its keyword has 7 letters.
  stmtpos = stmtbody + 7;
  shinclude(SK_INCLUDE);
  ASSERT_EQ(incdepth, 1);
  // The frame splits the name: the last part is the path, and the rest goes into the absolute
  // directory.
  EXPECT_STREQ(inctab[0].path, "inc.h");
  EXPECT_EQ(std::string(inctab[0].dir), scratchdir() + "/fr/sub");
  EXPECT_EQ(inctab[0].incline, 3u);
  EXPECT_EQ(inctab[0].kind, (uint32_t)INC_FILE);
  EXPECT_NE(inctab[0].filetime, 0u);
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "A=1");
  EXPECT_EQ(stmtline, 3);
}

TEST_F(Include, MissingSelfAndBadIncludes)
{
  // Only the increase over these values is checked, so messages counted earlier do not matter.
  uint32_t m1 = msgcount[1], m4 = msgcount[4], m10 = msgcount[10], m477 = msgcount[477], m478 = msgcount[478];
  open("      INCLUDE 'nosuch.inc'\n      INCLUDE 7\n      DICTIONARY 'x'\n      INVOKE 'y'\n      Z = 1\n");
  EXPECT_EQ(statements(), "INCLUDEa|INCLUDE7|DICTIONARYa|INVOKEa|Z=1");
  EXPECT_EQ(msgcount[1], m1 + 1);
  EXPECT_EQ(msgcount[10], m10 + 1);
  EXPECT_EQ(msgcount[477], m477 + 1);
  EXPECT_EQ(msgcount[478], m478 + 1);
  EXPECT_EQ(msgcount[4], m4);
  // Closes the first source so that the next open starts afresh; the message counts run on.
  TearDown();
  putfile("self.f", "      INCLUDE 'self.f'\n      S = 1\n");
  open("      INCLUDE 'self.f'\n      E = 1\n", "top.f");
  // The file's INCLUDE of itself is refused at once; its text is read once.
  EXPECT_EQ(statements(), "INCLUDEa|INCLUDEa|S=1|E=1");
  EXPECT_EQ(msgcount[4], m4);
  EXPECT_EQ(incdepth, 0);
}

TEST_F(Include, DecTriesLowerAndUpperCase)
{
  // Each file is asked for in the other case, so neither is found by the name as written.
  putfile("lower.inc", "      L = 1\n");
  putfile("UPPER.INC", "      U = 1\n");
  open("      INCLUDE 'LOWER.INC'\n      INCLUDE 'upper.inc'\n");
  EXPECT_EQ(statements(), "INCLUDEa|L=1|INCLUDEa|U=1");
  TearDown();
  dialect = 0x8; // SUN: the name as written only
  uint32_t m1 = msgcount[1];
  open("      INCLUDE 'LOWER.INC'\n");
  statements();
  EXPECT_EQ(msgcount[1], m1 + 1);
}

// ---- the preprocessor's error lines ---------------------------------------------------------

TEST_F(Include, PreprocessorErrorLines)
{
  struct Case { const char *line; int expect; };
  // Expected is 2 for a file that cannot be found, 1 for another error and 0 for a line to pass
  // over. The letters err in the source's own path do not count, hence the 0 for the warning in
  // errfile.F, but a warning that has the word error in its text gives 1. Quoted source lines give
  // 0 even when they show #error.
  static const Case cases[] = {
    {"x.F:2:2: fatal error: nope.h: No such file or directory", 2},
    {"cc1: fatal error: /w/errfile.F: No such file or directory", 2},
    {"x.F:1:2: error: #error stop here", 1},
    {"/w/errfile.F:3:1: error: unterminated comment", 1},
    {"/w/errfile.F:3:1: warning: missing terminating ' character", 0},
    {"x.F:4:1: warning: \"error\" redefined", 1},
    {"In file included from /w/errorfile.h:1:", 0},
    {"    2 | #error hi", 0},
    {"      |  ^~~~~~~~", 0},
    {"compilation terminated.", 0},
  };
  const char *paths[] = {"/w/errfile.F"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(cpperrline(c.line, paths, 1), c.expect);
  }
}

// ---- directives -----------------------------------------------------------------------------

struct DirCase {
  const char *name;
  // Selects the directive list: 0x200 for HP-UX, 0x40 for OS/32, 2 for the common one.
  int dia;
  const char *text;
  const char *expect; // the statements read
  int msg;            // a message raised once, 0 none
};

// Names that were not set count as false. With B alone true, A .AND. C .OR. B holds only if .AND.
// binds first; with A true, .NOT. A .OR. A holds only if .NOT. takes the first A alone. A $SET
// inside a skipped branch has no effect, so the later $IF (B) reads nothing, and an $INCLUDE there
// is not even looked up. A condition that cannot be read skips its branch, while text after a
// complete one is reported and the branch is still read.
static const DirCase dircases[] = {
  // HP-UX conditional compilation.
  {"set and if", 0x200, "$SET (A=.TRUE.)\n$IF (A .AND. .NOT. B)\n      X = 1\n$ELSE\n      X = 2\n$ENDIF\n      Y = 3\n", "X=1|Y=3", 0},
  {"if without set", 0x200, "$IF (A .AND. .NOT. B)\n      X = 1\n$ELSE\n      X = 2\n$ENDIF\n      Y = 3\n", "X=2|Y=3", 0},
  {"or binds loosest", 0x200, "$SET (B=.TRUE.)\n$IF (A .AND. C .OR. B)\n      X = 1\n$ENDIF\n", "X=1", 0},
  {"not binds tightest", 0x200, "$SET (A=.TRUE.)\n$IF (.NOT. A .OR. A)\n      X = 1\n$ENDIF\n", "X=1", 0},
  {"parentheses", 0x200, "$SET (A=.TRUE.)\n$IF (.NOT. (A .OR. B))\n      X = 1\n$ENDIF\n      Y = 2\n", "Y=2", 0},
  {"newest setting counts", 0x200, "$SET (A=.TRUE., A=.FALSE.)\n$IF (A)\n      X = 1\n$ENDIF\n", "", 0},
  {"nested inside a skipped branch", 0x200, "$IF (A)\n$SET (B=.TRUE.)\n$IF (.NOT. A)\n      X = 1\n$ELSE\n      X = 2\n$ENDIF\n      Y = 1\n$ENDIF\n$IF (B)\n      Z = 1\n$ENDIF\n", "", 0},
  {"include in a skipped branch", 0x200, "$IF (A)\n$INCLUDE nosuch.h\n$ENDIF\n      Y = 1\n", "Y=1", 0},
  {"lone else", 0x200, "$ELSE\n      X = 1\n", "X=1", 153},
  {"two else", 0x200, "$IF (A)\n$ELSE\n$ELSE\n$ENDIF\n", "", 464},
  {"lone endif", 0x200, "$ENDIF\n      X = 1\n", "X=1", 265},
  {"set without (", 0x200, "$SET A=.TRUE.\n", "", 17},
  {"set without name", 0x200, "$SET (=.TRUE.)\n", "", 3},
  {"set without =", 0x200, "$SET (A .TRUE.)\n", "", 33},
  {"set bad value", 0x200, "$SET (A=1)\n", "", 32},
  {"set bad separator", 0x200, "$SET (A=.TRUE. B=.TRUE.)\n$IF (A)\n      X = 1\n$ENDIF\n", "X=1", 36},
  {"set trailing text", 0x200, "$SET (A=.TRUE.) X\n", "", 20},
  {"if without (", 0x200, "$IF A\n      X = 1\n$ENDIF\n      Y = 1\n", "Y=1", 17},
  {"if operand not a name", 0x200, "$IF (1)\n", "", 3},
  {"if wrong token", 0x200, "$IF (A B)\n", "", 7},
  {"if trailing text takes effect", 0x200, "$SET (A=.TRUE.)\n$IF (A) X\n      X = 1\n$ENDIF\n", "X=1", 20},
  {"lower-case directives", 0x200, "$set (a=.true.)\n$if (a)\n      X = 1\n$endif\n", "X=1", 0},
  // Other HP-UX words.
  {"debug lines on", 0x200, "$DEBUG\nD     X = 1\n", "X=1", 0},
  {"debug lines off", 0x200, "$DEBUG\n$DEBUG OFF\nD     X = 1\n", "", 0},
  {"unknown word ignored", 0x200, "$NOSUCH\n      X = 1\n", "X=1", 0},
  // OS/32.
  {"assembler block", 0x40, "$ASSM\n      LHI 1,2\n$FORT\n      X = 1\n", "X=1", 0},
  {"bend ends the file", 0x40, "      X = 1\n$BEND\n      Y = 2\n", "X=1", 0},
  {"X lines by COMP", 0x40, "$COMP\nX     X = 1\n$NCOMP\nX     Y = 1\n", "X=1", 0},
  {"segment without unit", 0x40, "$INCLUDE *START\n      X = 1\n", "X=1", 350},
  {"segment not found", 0x40, "$INCLUDE 5,nosuch.f\n      X = 1\n", "X=1", 1},
  // Common list.
  {"common include not found", 2, "$INCLUDE nosuch.h\n      X = 1\n", "X=1", 1},
};

TEST_F(Include, Directives)
{
  for (const DirCase &c : dircases) {
    SCOPED_TRACE(c.name);
    dialect = c.dia;
    // Message 0 stands for none, so no count is kept for it.
    uint32_t before = c.msg ? msgcount[c.msg] : 0;
    open(c.text);
    EXPECT_EQ(statements(), c.expect);
    if (c.msg) {
      EXPECT_EQ(msgcount[c.msg], before + 1);
    }
    // The fixture's own TearDown runs once after the whole table, so each case has to close its
    // source here.
    TearDown();
  }
}

TEST_F(Include, SizeAndColumnDirectives)
{
  dialect = 0x200;
  // A default of 4 makes sure that the 2 expected below comes from the directive.
  dfltintsize = 4;
  open("$OPTION LONG, SHORT\n      X = 1\n");
  statements();
  EXPECT_EQ(fileintsize, 2);
  EXPECT_EQ(unitlogsize, 2);
  TearDown();
  open("$OPTION SHORT,LONG\n      X = 1\n"); // LONG loses its first letter and is ignored
  statements();
  EXPECT_EQ(fileintsize, 2);
  TearDown();
  // The comma inside the parentheses must not end the word (X,Y), or LONG would not be reached.
  // The later word wins, so the sizes end at 4.
  open("$CONTROL SHORT, (X,Y), LONG\n      X = 1\n");
  statements();
  EXPECT_EQ(fileintsize, 4);
  EXPECT_EQ(filelogsize, 4);
  TearDown();
  dialect = 2;
  open("$INT2\n      X = 1\n");
  statements();
  // $INT2 gives integers 2 bytes but logicals 1; $LOG2 in the next source brings logicals to 2.
  EXPECT_EQ(unitintsize, 2);
  EXPECT_EQ(unitlogsize, 1);
  TearDown();
  open("$LOG2\n$COL120\n      X = 1\n");
  statements();
  EXPECT_EQ(unitlogsize, 2);
  EXPECT_EQ(maxcol, 120);
  TearDown();
  dialect = 0x40;
  open("$HOLL\n      X = 1\n");
  statements();
  EXPECT_TRUE(hollargs);
  TearDown();
  open("$NHOLL\n      X = 1\n");
  statements();
  EXPECT_FALSE(hollargs);
}

TEST_F(Include, IfNestingBeyondTheTableIsRefused)
{
  dialect = 0x200;
  std::string text = "$SET (A=.TRUE.)\n";
  // Two levels more than the table holds: each is refused with message 466, and the statement
  // inside is still read. Their $ENDIF lines have to be paired off too, otherwise the last two
  // would count as lone ones and raise message 265.
  for (int i = 0; i < HPIFMAX + 2; i++) text += "$IF (A)\n";
  text += "      X = 1\n";
  for (int i = 0; i < HPIFMAX + 2; i++) text += "$ENDIF\n";
  text += "      Y = 1\n";
  uint32_t m466 = msgcount[466], m265 = msgcount[265];
  open(text);
  EXPECT_EQ(statements(), "X=1|Y=1");
  EXPECT_EQ(msgcount[466], m466 + 2);
  EXPECT_EQ(msgcount[265], m265);
  EXPECT_EQ(hpdepth, 0);
}

TEST_F(Include, DirectiveMessageColumn)
{
  dialect = 0x200;
  open("$SET (A=.TRUE. ; B)\n");
  statements();
  // The location is -1 minus the offset from the start of the line: the semicolon stands at offset
  // 15. In the $OPTION line below, the bad value 1 stands at offset 21.
  EXPECT_EQ(msgloccode, -1 - 15);
  TearDown();
  open("$OPTION LONG, SET (A=1)\n");
  statements();
  EXPECT_EQ(msgloccode, -1 - 21);
}

TEST_F(Include, TokensOfConditions)
{
  const char *text = " ( A_$1 .NOT..AND. .OR..TRUE. .FALSE. , = ) .X.";
  const char *at;
  // A positive result is the length of a name: A_$ gives 3, and the digit after it gives 0, as a
  // character that starts no token. .X. therefore gives 0, 1, 0. The negative values are brackets,
  // separators and dotted words, with -1 at the end of the text. Each call moves text past the
  // token it returned.
  int want[] = {-2, 3, 0, -6, -7, -8, -9, -10, -4, -5, -3, 0, 1, 0, -1};
  for (int w : want) EXPECT_EQ(hptoken(&text, &at), w);
}

// ---- $INCLUDE forms -------------------------------------------------------------------------

TEST_F(Include, CommonDollarInclude)
{
  putfile("dinc/sub/x.h", "      A = 1\n");
  open("$INCLUDE, sub/x.h\n      B = 2\n", "dinc/main.f");
  strcpyn(srcdir, (scratchdir() + "/dinc/").c_str(), CWDSIZE);
  // The $INCLUDE line is no statement of its own, so the first read already returns the included
  // line, and the frame is still open when it is checked.
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "A=1");
  ASSERT_EQ(incdepth, 1);
  EXPECT_EQ(inctab[0].incline, 1u);
  EXPECT_EQ(std::string(inctab[0].dir), scratchdir() + "/dinc/sub");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  EXPECT_EQ(body(), "B=2");
}

TEST_F(Include, Os32SegmentInclude)
{
  dialect = 0x40;
  putfile("seg.f", "      S = 0\n**ONE\n      A = 1\n/*\n**TWO\n      B = 2\n/*\n");
  // The second $INCLUDE names a segment only, which is then taken from the file of the first.
  open("$INCLUDE 5,seg.f *ONE\n      C = 3\n$INCLUDE *TWO\n      D = 4\n");
  EXPECT_EQ(statements(), "A=1|C=3|B=2|D=4");
  TearDown();
  open("$INCLUDE seg.f*ONE (REW NEND)\n      C = 3\n");
  ASSERT_EQ(precharb(nullptr), PRE_NOLABEL);
  ASSERT_EQ(incdepth, 1);
  EXPECT_EQ(inctab[0].kind, (uint32_t)INC_SEGMENT);
  // NEND in the parentheses sets nend, and the end mark is then a question mark in place of the
  // usual one.
  EXPECT_EQ(inctab[0].nend, 1u);
  EXPECT_STREQ(inctab[0].endmark, "?");
  EXPECT_EQ(body(), "A=1");
}

// ---- sources that share a run of the preprocessor -------------------------------------------

// The output of /lib/cpp run in the share directory with the words given, empty when it fails.
static std::string cppout(const std::string &words)
{
  std::string out = scratchdir() + "/share.out";
  // Removes the output of an earlier run, so that what is read below was written by this one.
  unlink(out.c_str());
  // The run starts inside the share directory because the preprocessor writes source names into
  // its line markers as they were given.
  std::string cmd = "cd '" + scratchdir() + "/share' && /lib/cpp -traditional " + words + " '" + out + "' 2>/dev/null";
  if (system(cmd.c_str()) != 0) return "";
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static std::string contents(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Learns how a run of one source begins (once a process, before the hand-off's own tests, whose
// failing runs may teach that no run is shared).
static bool learnt()
{
  if (access("/lib/cpp", X_OK) != 0) return false;
  putfile("share/first.f", "      X = 1\n");
  if (cppout("first.f").empty()) return false;
  // Hands over the output of one plain run; cppsharing then tells whether its shape allows runs to
  // be shared. A false result makes the callers skip their tests.
  cpplearn((scratchdir() + "/share.out").c_str(), "first.f", true);
  return cppsharing();
}

TEST_F(Include, WhatMayShareARun)
{
  if (!learnt()) GTEST_SKIP() << "no /lib/cpp of the shape runs are shared with";
  struct text {
    const char *body;
    bool shares;
  };
  // A # in the middle of a line does no harm, but a directive bars sharing however it is written:
  // after blanks, after a comment, as %: or as a trigraph. __LINE__, __FILE__ and _Pragma bar it
  // as well. The backslash in the trigraph's string keeps the test's own compiler from replacing
  // it.
  static const text texts[] = {
    {"      X = 1\n", true},
    {"C # of items, don't\n      X = 'a#b'\n", true},
    {"      X = 1 /* a comment */\n", true},
    {"#define N 2\n      X = N\n", false},
    {"   #  if 0\n", false},
    {"      X = 1 /* a */ #define N 2\n", false},
    {"%:define N 2\n", false},
    {"?\?=define N 2\n", false},
    {"      X = __LINE__\n", false},
    {"      X = __FILE__\n", false},
    {"      _Pragma(\"once\")\n", false},
  };
  int i = 0;
  for (const text &t : texts) {
    std::string name = "t" + std::to_string(i++) + ".f";
    putfile("share/" + name, t.body);
    // The name is relative, so the check has to run where the file lies.
    ASSERT_EQ(chdir((scratchdir() + "/share").c_str()), 0);
    EXPECT_EQ(cppshareable(name.c_str()) >= 0, t.shares) << t.body;
    ASSERT_EQ(chdir(QUARN_SOURCE_DIR), 0);
  }
  // The length is given because the text holds a NUL: 11 characters, the NUL and the newline make
  // 13. Without it the string would end before the NUL.
  putfile("share/nul.f", std::string("      X = 1\0\n", 13));
  putfile("share/-dash.f", "      X = 1\n");
  putfile("share/sp ace.f", "      X = 1\n");
  ASSERT_EQ(chdir((scratchdir() + "/share").c_str()), 0);
  EXPECT_LT(cppshareable("nul.f"), 0);
  EXPECT_LT(cppshareable("-dash.f"), 0);   // an option to the preprocessor
  EXPECT_LT(cppshareable("sp ace.f"), 0);  // quoted in its line markers
  // 12 is also the size of t0.f in bytes: six blanks, five characters and the newline.
  EXPECT_EQ(cppshareable("t0.f"), 12);
  ASSERT_EQ(chdir(QUARN_SOURCE_DIR), 0);
}

// Each source's part of a shared run is byte for byte what its run alone writes; an output of
// another shape splits into nothing and leaves no file behind.
TEST_F(Include, SplitGivesEachSourceItsOwnRun)
{
  if (!learnt()) GTEST_SKIP() << "no /lib/cpp of the shape runs are shared with";
  struct member {
    const char *name;
    const char *body;
  };
  // Bodies whose ends or line counts could go astray when runs are joined: no final newline, CR
  // LF, long stretches of blank lines, a comment across two lines and an empty file.
  static const member members[] = {
    {"a.f", "      X = unix\n"},
    {"nonl.f", "      X = 1"},
    {"crlf.f", "      X = 1\r\n      Y = 2\r\n"},
    {"blank.f", "\n\n\n\n\n\n\n\n\n\n\n\n      X = 1\n\n\n\n\n\n\n\n\n\n\n\n"},
    {"ccom.f", "      X = 1 /* across\n  two */ Y = 2\n      Z = 3\n"},
    {"sub/b.f", "      X = 2\n"},
    {"./dot.f", "      X = 3\n"},
    {"empty.f", ""},
  };
  std::vector<std::string> names;
  std::string words;
  for (const member &m : members) {
    putfile(std::string("share/") + m.name, m.body);
    names.push_back(m.name);
    // Each source enters the run through -include, in the order of names; /dev/null is the main
    // file and adds no text.
    words += std::string(" -include ") + m.name;
  }
  names.push_back(scratchdir() + "/share/a.f"); // by its absolute name
  words += " -include '" + names.back() + "'";
  ASSERT_FALSE(cppout(words + " /dev/null").empty());
  std::string shared = scratchdir() + "/share.shared";
  // Moved aside, because the single runs below write to share.out again.
  ASSERT_EQ(rename((scratchdir() + "/share.out").c_str(), shared.c_str()), 0);
  std::vector<std::string> outs;
  ASSERT_TRUE(cppsplit(shared.c_str(), names, outs));
  ASSERT_EQ(outs.size(), names.size());
  for (size_t i = 0; i < names.size(); i++) {
    std::string alone = cppout("'" + names[i] + "'");
    EXPECT_EQ(contents(outs[i]), alone) << names[i];
    // The parts are files of their own, and it is left to the caller to remove them.
    unlink(outs[i].c_str());
  }
  // Another shape: a source that is not the run's, the run cut short, another file.
  std::string whole = contents(shared);
  std::vector<std::string> other = names;
  other[1] = "other.f";
  std::string cut = scratchdir() + "/share.cut";
  putfile("share.cut", whole.substr(0, whole.size() / 2));
  putfile("share.garbage", "      X = 1\n");
  EXPECT_FALSE(cppsplit(shared.c_str(), other, outs));
  EXPECT_FALSE(cppsplit(cut.c_str(), names, outs));
  EXPECT_FALSE(cppsplit((scratchdir() + "/share.garbage").c_str(), names, outs));
  // outs still held the names from the successful split, so a failed call has to empty it.
  EXPECT_TRUE(outs.empty());
}

// ---- the preprocessor hand-off --------------------------------------------------------------

static std::string readall(int fp)
{
  std::string text;
  char line[200];
  // The newline is put back after each line, since the last character counted by iread is dropped.
  for (int n; (n = iread(fp, line, sizeof line)) > 0;) text += std::string(line, (size_t)n - 1) + "\n";
  return text;
}

TEST_F(Include, PreprocessorOutputBecomesTheStream)
{
  // Static, because cppcmd keeps pointing at it after the test has ended.
  static char cmd[] = "/lib/cpp";
  cppcmd = cmd;
  // The name holds a command substitution and a quote. It has to reach the preprocessor as plain
  // text; if the shell acted on it, a file PWNED would appear.
  std::string src = putfile("pp/a$(touch PWNED)'q.F", "#define N 3\n      INTEGER A(N)\n");
  // The command runs from here, so such a file would land in this directory, where the check below
  // looks.
  ASSERT_EQ(chdir((scratchdir() + "/pp").c_str()), 0);
  int fp = cppopn(src.c_str());
  ASSERT_GT(fp, 0);
  std::string text = readall(fp);
  EXPECT_NE(text.find("INTEGER A(3)"), std::string::npos) << text;
  // The output was removed when it was opened: nothing is left behind.
  EXPECT_EQ(access(getfn(fp, 0), F_OK), -1);
  iclose(fp);
  EXPECT_EQ(access("PWNED", F_OK), -1);
  EXPECT_EQ(access((scratchdir() + "/PWNED").c_str(), F_OK), -1);
  ASSERT_EQ(chdir(QUARN_SOURCE_DIR), 0);
}

TEST_F(Include, PreprocessorFailures)
{
  static char cmd[] = "/lib/cpp";
  cppcmd = cmd;
  uint32_t m1 = msgcount[1];
  std::string src = putfile("pp/missing.F", "#include \"nosuch.h\"\n      X = 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(cppopn(src.c_str()), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("***WARNING: Nonzero return code running preprocessor"), std::string::npos) << err;
  // The warning repeats the command that failed, with the source name in single quotes.
  EXPECT_NE(err.find("/lib/cpp -traditional '" + src + "'\n"), std::string::npos) << err;
  // A missing include file raises message 1 as well; the #error below leaves the count as it is.
  EXPECT_EQ(msgcount[1], m1 + 1);
  EXPECT_EQ(std::string(lastfn()), src);
  // An error without "file" is reported; the preprocessor then wrote no output.
  src = putfile("pp/stop.F", "#error stop\n      X = 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(cppopn(src.c_str()), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nonzero return code"), std::string::npos) << err;
  EXPECT_EQ(msgcount[1], m1 + 1);
  // Outside the reporting pass nothing is said.
  reportpass = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cppopn(src.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  reportpass = 1;
  // No preprocessor command at all.
  static char none[] = "";
  // With an empty command nothing can be run: the result is again 0, and lastfn still names the
  // source.
  cppcmd = none;
  EXPECT_EQ(cppopn(src.c_str()), 0);
  EXPECT_EQ(std::string(lastfn()), src);
}
