// Robustness sweep: valid programs of many statement kinds are read without an unrecognised
// statement, and garbage (random bytes, NUL bytes, cut-off files, runaway lines, statements and
// nesting) never crashes, hangs or stops the run with an internal error, whatever the switches.
#include "run.h"

#include <gtest/gtest.h>

// Runs the program over damaged, odd and oversized sources as well as valid ones, and judges each
// run by the same few signs of trouble. One test takes its runs from a table of fixtures and
// switches, the other builds its sources in memory and writes them out first. Both pass the result
// to one checking function along with the status they expect. The checks are non-fatal, so a
// failing run is reported and the remaining ones still take place.
struct SweepCase {
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/
  int status;          // exit status, or -1 when any status but 4 will do
  bool valid;          // valid Fortran: no message 28 either
};

// A row with -1 makes no claim about the status beyond its not being 4. The semis.f90 row is the
// one that must exit with 0 while message 28 is still allowed.
static const SweepCase sweepcases[] = {
  {"",           "corpus/sweep_mods.f90",  0, true},
  {"-g",         "corpus/sweep_mods.f90",  0, true},
  {"",           "corpus/sweep_ctrl.f90",  0, true},
  {"-g -9",      "corpus/sweep_ctrl.f90",  0, true},
  {"",           "corpus/sweep_io.f",      0, true},
  {"-V ovms",    "corpus/sweep_io.f",      0, true},
  {"",           "corpus/sweep_spec.f",    0, true},
  {"-V hpux",    "corpus/sweep_spec.f",    0, true},
  {"",           "corpus/sweep_lim.f90",   0, true},
  {"-l -i -s",   "corpus/sweep_lim.f90",   0, true},
  {"",           "corpus/sweep_more.f90",  0, true},
  {"-g -V intel", "corpus/sweep_more.f90", 0, true},
  {"",           "corpus/sweep_edge.f",    0, true},
  {"-d -V ovms", "corpus/sweep_edge.f",    0, true},
  {"",           "sweep/bom.f90",          0, true},
  {"-l",         "sweep/bom.f",            0, true},
  {"",           "sweep/nul.f",           -1, false},
  {"-R free",    "sweep/nul.f90",         -1, false},
  {"",           "sweep/contonly.f",      -1, false},
  {"",           "sweep/contonly.f90",    -1, false},
  {"",           "sweep/unterm.f",        -1, false},
  {"-e",         "sweep/unterm.f90",      -1, false},
  {"",           "sweep/holl.f",          -1, false},
  {"-u -w -f -m","sweep/holl.f90",        -1, false},
  {"-g",         "sweep/trunc.f90",       -1, false},
  {"",           "sweep/semis.f90",        0, false},
  {"-e",         "sweep/random.f",        -1, false},
  {"-e -Z qmsane -+", "sweep/random.f",   -1, false},
};

static void checkrun(const runresult &r, const std::string &what, int status, bool valid)
{
  // Both streams are searched together, since a sanitizer writes its report to standard error
  // while the program's own messages may be on either.
  std::string all = r.out + r.err;
  EXPECT_EQ(all.find("internal error"), std::string::npos) << what << "\n" << all;
  EXPECT_EQ(all.find("runtime error"), std::string::npos) << what << "\n" << r.err;
  EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << what << "\n" << r.err;
  if (valid) {
    // The # and the hyphen pin the whole number, so that #280- or #128- does not count as message
    // 28.
    EXPECT_EQ(r.out.find("#28-"), std::string::npos) << what << "\n" << r.out;
  }
  if (status >= 0) {
    EXPECT_EQ(r.status, status) << what << "\n" << r.out << r.err;
  } else {
    // 4 is the status the start-up tests expect of a fatal error; reported faults in a garbage
    // source may give another.
    EXPECT_NE(r.status, 4) << what << "\n" << r.out << r.err;
  }
}

TEST(Sweep, Fixtures)
{
  for (const SweepCase &c : sweepcases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(c.fixture));
    checkrun(runquarn(words), std::string(c.fixture) + " " + c.args, c.status, c.valid);
  }
}

// Joins n copies end to end: "A+" three times gives "A+A+A+", and an n of zero gives an empty
// string.
static std::string repeat(const std::string &s, int n)
{
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Sources too large to keep as fixtures, written for the run.
TEST(Sweep, RunawaySources)
{
  std::string lines2000;
  // Five blanks put the 1 in column 6, which marks a fixed-form continuation line; all 2000 lines
  // therefore extend the single statement X = 1.
  for (int i = 0; i < 2000; i++) lines2000 += "     1 + " + std::to_string(i) + "\n";
  struct Gen { const char *name; std::string text; const char *args; };
  // The closing 1 completes each expression after its last operator, so length is the strain in
  // the long lines: 50000 copies of two characters make 100000. The parentheses balance in
  // parens.f90 and are never closed in open.f90, and units.f90 defines the same subroutine name
  // 3000 times.
  const Gen gens[] = {
    {"longline.f",  "      X = " + repeat("A+", 50000) + "1\n      END\n",            "-e"},
    {"longline.f90","x = " + repeat("a+", 50000) + "1\nend\n",                         ""},
    {"stmt2000.f",  "      X = 1\n" + lines2000 + "      END\n",                       ""},
    {"stmt2000.f90","x = 1 &\n" + repeat(" + 1 &\n", 2000) + " + 1\nend\n",            ""},
    {"parens.f90",  "x = " + repeat("(", 20000) + "1" + repeat(")", 20000) + "\nend\n", ""},
    {"open.f90",    "x = " + repeat("(", 20000) + "\nend\n",                           ""},
    {"calls.f90",   "call f" + repeat("(a", 5000) + repeat(")", 5000) + "\nend\n",     ""},
    {"deepif.f90",  "program p\n" + repeat("if (x) then\n", 3000) + repeat("end if\n", 3000) + "end\n", ""},
    {"deepdo.f90",  "program p\n" + repeat("do\n", 3000) + repeat("end do\n", 3000) + "end\n", "-g"},
    {"units.f90",   repeat("subroutine s\nend\n", 3000),                               ""},
  };
  for (const Gen &g : gens) {
    std::string dir = tempdir();
    writefile(dir + "/" + g.name, g.text);
    std::vector<std::string> words = splitwords(g.args);
    words.push_back(dir + "/" + g.name);
    checkrun(runquarn(words), g.name, -1, false);
  }
}
