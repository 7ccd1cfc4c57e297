// Whole programs through the real program, each case run plain and with -g: what a name stands
// for when its procedure is defined after the statements that use it (internal procedures of
// every kind of host), and the messages that stay where a name stands for nothing.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

struct Case {
  const char *name;
  const char *args;     // switches before the files; each case runs as given and with -g added
  const char *files;    // under tests/fixtures/wholeprog/, separated by blanks
  const char *plain;    // "N:k" counts of the run without -g
  const char *global;   // the same with -g
  const char *expect;   // '|'-separated parts of both reports
  const char *absent;   // '|'-separated parts of neither
};

static const Case cases[] = {
  // A reference before the CONTAINS takes the internal procedure's class and type: no implicit
  // type, no conversion from the wrong one, also for a sibling defined further on and for an
  // internal procedure passed as an argument.
  {"internal procedures referenced by their hosts", "-u -w -f", "hostrefs.f90",
   "872:0 136:0 276:0 76:0 250:0 126:0", "872:0 136:0 276:0 76:0 250:0 126:0 129:0", "", ""},
  // Where nothing defines the name the message stays, at the reference.
  {"names no procedure defines", "-u -w -f", "undeclared.f90",
   "872:4", "136:4",
   "undeclared.f90:UNDECLARED line 6:|undeclared.f90:UNDECLARED line 7:|undeclared.f90:LONELY line 19:", ""},
  // An external function's reference keeps its own type: the definition of another type in the
  // other file is reported, and the name is listed with the type the reference gave it.
  {"external function typed otherwise elsewhere", "-u -w -f", "xtyperef.f xtypedef.f",
   "85:0 276:0", "85:1 276:0", "Names implicitly typed I*4: K IFUN", "R*4: IFUN"},
  // A CALL never references an intrinsic function: the program's own GAMMA is called, and a NORM2
  // that nothing defines is a subroutine called and never defined.
  {"CALL of the program's subroutine named like an intrinsic", "-u -w -f", "ownintrname.f90",
   "198:0 140:0", "198:0 140:0 130:0", "", ""},
  {"CALL of an intrinsic function's name defined nowhere", "-u -w -f", "callnorm2.f90",
   "198:0 140:0", "140:0 130:1", "", ""},
  // An internal function named like an external one: the host's reference is the internal one.
  {"internal function named like an external one", "-u -w -f", "samename.f90",
   "872:0 136:0 276:0 85:0", "872:0 136:0 276:0 85:0 95:0 57:0 131:0", "", ""},
  {"internal function named like an external subroutine", "-u -w -f", "subsame.f90",
   "872:0 136:0 276:0", "872:0 136:0 276:0 95:0 57:0 59:0 131:0", "", ""},
  // An internal subroutine hides the host's variable of its name; without it the CALL is refused.
  {"internal subroutine hiding a host variable", "-u -w -f", "shadowcall.f90",
   "22:0", "22:0 130:0", "", ""},
  {"CALL of a host variable", "", "shadowbad.f90", "22:1", "22:1", "line 7:", ""},
  // No specific takes a CHARACTER actual: no match, not an ambiguity.
  {"generic reference that no specific takes", "", "genericnone.f90", "", "834:1 696:0 252:0", "", ""},
  // Named constants as the parts of a complex constant, under the Fortran 2003 rules.
  {"complex constants of named constants", "-u -w -f", "cplxnamed.f90", "7:0 252:0", "7:0 252:0", "", ""},
  // MODULE PROCEDURE outside a block is refused and changes nothing: the module closes.
  {"MODULE PROCEDURE outside an INTERFACE block", "-u -w", "modprocout.f90",
   "680:1 28:0 117:0", "680:1 28:0 117:0 130:0", "Subroutine AFTER", ""},
};

TEST(WholeProgram, Cases)
{
  for (const Case &c : cases) {
    for (int global = 0; global < 2; global++) {
      std::vector<std::string> words = splitwords(c.args);
      if (global) words.push_back("-g");
      for (const std::string &f : splitwords(c.files)) words.push_back(fixture("wholeprog/" + f));
      runresult r = runquarn(words);
      std::string what = std::string(c.name) + (global ? " (-g)" : " (plain)");
      expectcounts(r.out, global ? c.global : c.plain, what);
      expectparts(r, c.expect, c.absent, what);
      EXPECT_LT(r.status, 4) << what << "\n" << r.err;
    }
  }
}

// The messages of a host's END (its names set but never used) stand under its own heading, after
// those of its internal procedures.
TEST(WholeProgram, HostEndMessagesUnderTheHostHeading)
{
  runresult r = runquarn({"-u", "-w", "-f", fixture("wholeprog/hostend.f90")});
  size_t inner = r.out.find("Subroutine INNER");
  size_t host = r.out.find("Program HOSTEND", inner == std::string::npos ? 0 : inner);
  size_t msg = r.out.find("#825-");
  ASSERT_NE(inner, std::string::npos) << r.out;
  ASSERT_NE(host, std::string::npos) << r.out;
  EXPECT_GT(msg, host) << r.out;
}

// The called GAMMA is the program's: the call tree draws it under each of its callers, in a plain
// run as with -g.
TEST(WholeProgram, OwnSubroutineNamedLikeAnIntrinsicInTheCallTree)
{
  for (const char *g : {"", "-g"}) {
    std::vector<std::string> words = {"-T", "en"};
    if (*g) words.push_back(g);
    words.push_back(fixture("wholeprog/ownintrname.f90"));
    runresult r = runquarn(words);
    EXPECT_NE(flat(r.out).find("OWNNAME-+-GAMMA | +-OTHER--GAMMA "), std::string::npos) << g << "\n" << r.out;
    EXPECT_EQ(r.out.find("detached tree starting at the subprogram 'GAMMA'"), std::string::npos) << g << "\n" << r.out;
  }
  runresult r = runquarn({"-g", fixture("wholeprog/callnorm2.f90")});
  EXPECT_NE(flat(r.out).find("Subroutines called but never defined: NORM2"), std::string::npos) << r.out;
}

// Without the Fortran 2003 rules the parts of a complex constant are numbers only.
TEST(WholeProgram, ComplexOfNamedConstantsNeedsTheLaterRules)
{
  runresult r = runquarn({"-9", fixture("wholeprog/cplxnamed.f90")});
  EXPECT_GE(countin(r.out, "#7-"), 1u) << r.out;
}
