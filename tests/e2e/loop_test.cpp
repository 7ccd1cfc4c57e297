// The statement loop and the per-file driver as a user meets them: statements told apart,
// unrecognised statements, the end of the input, the label and statement-order rules through the
// real program, one report per message with -g, and a corpus of valid programs read silently.
#include "run.h"

#include <gtest/gtest.h>

struct Case {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/
  const char *expect;  // fragments of standard output, separated by '|', or null
  const char *absent;  // fragments that must not appear, separated by '|', or null
  int status;          // exit status, or -1 when any status but 4 will do
};

static const Case cases[] = {
  // The name of the assignment is written with blanks.
  {"DO without comma is an assignment", "-w", "loop/do_dot.f",        "#19-",           "#603-|#28-", 2},
  {"DO with comma is a DO",          "-w",    "loop/do_comma.f",      "#603-",          nullptr,      -1},
  {"end of input inside a unit",     "",      "loop/eof_in_unit.f",   "#117-",          nullptr,      3},
  {"CONTAINS at FORTRAN 77",         "-7",    "loop/contains77.f",    "#634-",          nullptr,      3},
  {"PURE at FORTRAN 77",             "-7",    "loop/pure77.f",        "#791-",          nullptr,      3},
  {"jumps into DO loops",            "",      "loop/jump_into_do.f",  "#54-|#47-",      nullptr,      3},
  {"two loops on one label",         "-w",    "loop/shared_end.f90",  "#602-",          nullptr,      -1},
  {"FORMAT label as branch target",  "",      "loop/format_target.f", "#196-",          nullptr,      3},
  {"statement out of order",         "",      "loop/order.f",         "#74-",           nullptr,      3},
  {"construct name misplaced",       "",      "loop/ctname.f90",      "#706-",          nullptr,      3},
  {"label out of range",             "",      "loop/badlabel.f90",    "#26-",           nullptr,      3},
  {"second implicit main program",   "",      "loop/twomain.f",       "Program2",       nullptr,      3},
  {"unrecognised statement",         "",      "loop/unrecognised.f",  "#28-",           nullptr,      3},
  {"construct name at FORTRAN 77",   "-7",    "loop/unrecognised.f",  "#616-|#28-",     nullptr,      3},
  {"one-line IF, WHERE and FORALL",  "",      "loop/oneline.f90",     "#886-|#767-|#765-", "#28-",    3},
  {"end of input in INTERFACE",      "",      "loop/intf_eof.f90",    "#690-|#117-",    nullptr,      3},
  {"HPF keyword with HPF off",       "-7",    "loop/hpf77.f",         "#578-",          nullptr,      3},
  {"host and module procedures",     "",      "loop/hostcontains.f90",nullptr,          "#",          0},
  {"listing names the file",         "-l",    "loop/do_dot.f",        "File #1 ---> ",  nullptr,      0},
  // Only a module procedure may contain procedures: deeper CONTAINS statements are refused and
  // the file is read on to its last unit.
  {"five levels of procedures",      "",      "loop/deep5.f90",       "S1 line 8:|#612-", "internal error", 3},
  {"six levels of CONTAINS",         "",      "loop/deep6.f90",
   "S1 line 9:|#612-|AFTER line 33:|#28-",   "internal error",  3},
  {"nine levels in a module",        "",      "loop/deep9.f90",
   "#612-|AFTER line 43:|#28-",              "internal error",  3},
};

static runresult runfixture(const std::string &args, const std::string &fix)
{
  std::vector<std::string> words = splitwords(args);
  words.push_back(fixture(fix));
  return runquarn(words);
}

TEST(Loop, Cases)
{
  for (const Case &c : cases) {
    runresult r = runfixture(c.args, c.fixture);
    for (const std::string &f : splitlist(c.expect))
      EXPECT_NE(r.out.find(f), std::string::npos) << c.name << ": " << f << "\n" << r.out << r.err;
    for (const std::string &f : splitlist(c.absent))
      EXPECT_EQ(r.out.find(f), std::string::npos) << c.name << ": " << f << "\n" << r.out;
    if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    else EXPECT_NE(r.status, 4) << c.name << "\n" << r.err;
  }
}

// With -g the collection pass reports nothing; each message comes once, from the second pass.
TEST(Loop, GlobalRunReportsOnce)
{
  for (const char *fix : {"loop/oneline.f90", "loop/jump_into_do.f", "loop/order.f"}) {
    runresult one = runfixture("", fix);
    runresult two = runfixture("-g", fix);
    for (const char *m : {"#886-", "#767-", "#765-", "#54-", "#47-", "#74-"}) {
      EXPECT_EQ(countin(two.out, m), countin(one.out, m)) << fix << " " << m << "\n" << two.out;
      EXPECT_LE(countin(two.out, m), 1u) << fix << " " << m << "\n" << two.out;
    }
  }
}

// Valid FORTRAN 77 and Fortran 90 programs: every statement is recognised and in order.
TEST(Loop, CorpusIsSilent)
{
  for (const char *fix : {"corpus/f77main.f", "corpus/f77misc.f", "corpus/f90mod.f90", "corpus/f90exec.f90",
                          "corpus/f90proc.f90"}) {
    for (const char *args : {"", "-g"}) {
      runresult r = runfixture(args, fix);
      EXPECT_EQ(r.status, 0) << fix << " " << args << "\n" << r.out << r.err;
      EXPECT_EQ(r.out.find("#28-"), std::string::npos) << fix << "\n" << r.out;
    }
  }
}
