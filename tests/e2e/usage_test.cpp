// End-of-unit reports seen from the command line: statement labels defined and never referenced,
// reported once per unit in a host and its internal procedure, a file of many hosts with
// internal procedures, whose units are released at each END, the uses and types of variables
// that are a whole operand on their own, and the rows that report set and referenced variables.
#include "run.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <vector>

static int occurrences(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

TEST(UsageReports, UnreferencedLabelsOncePerUnit)
{
  runresult r = runquarn({"-f", "-u", fixture("usage/labels.f")});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(occurrences(r.out, "#138-"), 2) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 20\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#137-"), std::string::npos) << r.out;
}

// The CPU time of the runs ended so far (run.cpp waits for each), which a loaded machine does not
// stretch the way it stretches wall time.
static double childseconds()
{
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// n modules, each with a module procedure; the CPU seconds of its run.
static double hostsrun(int n)
{
  std::string dir = tempdir(), text;
  for (int i = 0; i < n; i++) {
    std::string k = std::to_string(i);
    text += "module m" + k + "\ncontains\n  subroutine s" + k + "\n  end subroutine s" + k + "\nend module m" + k + "\n";
  }
  writefile(dir + "/hosts.f90", text);
  double t0 = childseconds();
  runresult r = runquarn({dir + "/hosts.f90"}, {}, dir);
  double spent = childseconds() - t0;
  EXPECT_EQ(r.status, 0) << n << " hosts\n" << r.out.substr(0, 2000) << r.err;
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
  return spent;
}

// Twenty times the hosts cost at most forty times the time: a cost that grew with the square of
// their number would take twenty times as long again, ten times the bound.
TEST(UsageReports, ManyHostsWithInternalProcedures)
{
  double small = hostsrun(800), large = hostsrun(16000);
  EXPECT_LT(large, 40 * small + 0.5) << "800 hosts: " << small << " s, 16000 hosts: " << large << " s";
}

// Subscripts, bounds, a condition, arguments and assigned variables that are one scalar name:
// each use is marked (the usage warnings and the symbol table's attributes) and typed (a REAL
// subscript and DO bound), and named constants, undeclared names, the letter of a typeless
// constant named like a variable and a substring on the left are told apart.
TEST(UsageReports, LoneVariableOperands)
{
  struct Case { const char *args; const char *expect; const char *absent; const char *counts; };
  static const Case cases[] = {
    {"-u -w -f",
     "The variable K is used but never set|The variable J is used but never set|"
     "The variable LF is used but never set|The variable IUNDEF is used but never set|"
     "Variable T is set but never used|Names implicitly typed I*4: NOTDCL IUNDEF|"
     "Variable IZ is set but never used|The variable Z is declared but never used",
     "Variable L is set but never used|The variable N |The variable UNSET|The variable X |The variable I ",
     "509:1 601:1 126:4 127:2 128:1 125:1 105:1 33:0"},
    {"-X en",
     "I : integer*4 : local in (loneops.f:LONE) is Ref, Set, Loop Counter IUNDEF :|"
     "K : integer*4 : local in (loneops.f:LONE) is Ref L :|"
     "L : integer*4 : local in (loneops.f:LONE) is Set, Indeterminate, Actual arg LF :|"
     "LF : logical*4 : local in (loneops.f:LONE) is Ref N :|"
     "N : integer*4 : local in (loneops.f:LONE) is Ref, Dummy arg, Array bound NOTDCL :|"
     "UNSET : integer*4 : local in (loneops.f:LONE) is Indeterminate, Actual arg X :|"
     "X : real*4 : local in (loneops.f:LONE) is Ref, Set Z :|"
     "Z : integer*4 : local in (loneops.f:LONE) is Declared *** Parameters|"
     "M : integer*4 : VALUE= 3 in (loneops.f:LONE) is Ref, Set",
     "", "509:1"},
  };
  std::string dir = tempdir(); // the file named as given, as the symbol table shows it
  writefile(dir + "/loneops.f", readfile(fixture("usage/loneops.f")));
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.args);
    args.push_back("loneops.f");
    runresult r = runquarn(args, {}, dir);
    EXPECT_EQ(r.status, 3) << c.args << "\n" << r.out << r.err;
    expectparts(r, c.expect, c.absent, c.args, true);
    expectcounts(r.out, c.counts, c.args);
  }
}

// Rows that report variables set and referenced as most are: a label variable also used as an
// ordinary one, a dummy used as a label variable, and dummies against their INTENT.
TEST(UsageReports, RowsOfSetAndReferencedVariables)
{
  struct Case { const char *file; const char *expect; const char *counts; };
  static const Case cases[] = {
    {"usage/labelvars.f",
     "Variable K is used both as a label variable|Variable M is used both as a label variable|"
     "Dummy argument M is used as a label variable|Variable L is set to a label but never used",
     "194:2 195:1 193:1 192:0"},
    {"usage/intents.f90",
     "INTENT(IN) dummy argument A is defined|INTENT(OUT) dummy argument B is never defined", "739:1 740:1"},
  };
  for (const Case &c : cases) {
    runresult r = runquarn({"-u", "-w", fixture(c.file)});
    expectparts(r, c.expect, "", c.file);
    expectcounts(r.out, c.counts, c.file);
  }
}

// An interface body's RESULT variable is the function's description, not a variable declared and
// never used; the body's other locals and a defined function's unused result still are.
TEST(UsageReports, InterfaceBodyResultIsNoUnusedVariable)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("usage/intfresult.f90")});
  expectparts(r, "The variable JUNK is declared but never used|The variable S is declared but never used",
              "The variable R ", "interface body result", true);
  expectcounts(r.out, "128:2 106:1", "interface body result");
}

// An internal procedure's references to its host's dummies, to the components of its types and to
// a host variable that controls a constructor's implied DO are no host variables read before they
// are set, and a module procedure's own names reached that way are no module variables; a host
// local never set and a module variable never set still are.
TEST(UsageReports, HostDummiesInInternalProcedures)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("usage/hostdummy.f90")});
  expectparts(r, "Host variable SPARE is referenced before it is set|never set: UTIL:LIMIT",
              "Host variable X |Host variable N |Host variable Y |Host variable W |Host variable K |"
              "UTIL:X|UTIL:S|UTIL:N|UTIL:K",
              "host dummies", true);
  expectcounts(r.out, "823:1 742:1 743:0 744:0", "host dummies");
}

// Uses that read no value and definitions through a callee, each fixture with a neighbour that
// nothing uses or defines and that stays reported.
struct UseCase {
  const char *what;
  const char *fixture;
  const char *expect; // fragments of the report, '|'-separated
  const char *absent; // fragments that must not appear
  const char *counts;
};

static const UseCase usecases[] = {
  // An object whose allocation, shape or association an inquiry reads is used, and a component
  // given to an intrinsic uses the objects it is reached through.
  {"inquiries", "usage/inquired.f90",
   "Dummy argument SPARE is never used|Variable LOST is set but never used|"
   "The variable IDLE is declared but never used|Variable DROP is set but never used",
   "Dummy argument LIST |Dummy argument B |Dummy argument BAG |Variable KEEP |Variable P ", "124:1 127:2 128:1"},
  // An object whose NOPASS binding is called, as a subroutine or a function, is used without
  // its value being read.
  {"nopass", "usage/nopass.f90", "The variable IDLE is declared but never used", "The variable F ",
   "128:1 126:0 127:0"},
  // A component made a pointer's target, by assignment or as an initial target, uses the
  // object it belongs to (a dummy, a local and a module pointer).
  {"component targets", "usage/ptrtarget.f90",
   "Dummy argument SPARE is never used|The variable LEFT is declared but never used|never used: PTRTARGET:FIRST",
   "Dummy argument VAL |Variable BOX |PTRTARGET:HOME", "124:1 127:0 128:1 744:1"},
  // A dummy allocated whole defines its INTENT(OUT) self and, through the call, the caller's
  // actual argument and a dummy the caller passes on.
  {"allocated dummies", "usage/allocdummy.f90",
   "Dummy argument GONE is never used|INTENT(OUT) dummy argument GONE is never defined|"
   "Dummy argument IGNORED is never used|Dummy argument N is never used",
   "argument ERR |variable ERR ", "124:3 740:1"},
};

TEST(UsageReports, UsesWithoutValueAndDefinitionsThroughCallees)
{
  for (const UseCase &c : usecases) {
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(c.fixture)});
    expectparts(r, c.expect, c.absent, c.what, true);
    expectcounts(r.out, c.counts, c.what);
  }
}
