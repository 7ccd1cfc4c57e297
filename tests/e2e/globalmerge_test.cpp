// The reporting-pass merge seen through whole runs: contained and module procedures joined to
// their hosts in the listings and the call tree, with and without a collection pass; a routine
// calling itself; interface bodies owned by their unit; procedures reached through operators; host
// procedures called only in an internal procedure, which the collection pass must see.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *opts;   // options before the fixtures
  const char *files;  // fixtures under global/
  const char *expect; // fragments that must appear, separated by '|'
  const char *absent; // fragments that must not
};

const Case cases[] = {
  {"listing, one pass", "-X en", "contained.f90",
   "INNER : HOST internal : defined at line 26|FACT : integer*4 : HOST internal|:HOST::INNER|:HOST::FACT"
   "|ADDIT : integer*4 : OPS module proc : defined at line 9 to 13",
   "ADDIT : defined at|INNER : defined at|FACT : integer*4 : defined at"},
  {"listing, two passes", "-g -X en", "contained.f90",
   "INNER : HOST internal : defined at line 26|FACT : integer*4 : HOST internal|:HOST::FACT", "INNER : defined at"},
  {"call tree, one pass", "-T en", "contained.f90", "+-[INNER]\n|+-[FACT]--*[FACT]* \n", "+-INNER\n|+-FACT\n"},
  {"call tree, two passes", "-g -T en", "contained.f90", "+-[INNER]\n|+-[FACT]--*[FACT]* \n", "+-INNER\n"},
  {"operator module procedure", "-g -f -w", "contained.f90", "--- No additional global inconsistencies found ---",
   "#131-|#833-"},
  {"operator interface body", "-g -f -w", "opintf.f90 opdefs.f90",
   "Functions defined but never called: SPARE\n", "JOINIT\n|#129-|#833-"},
  {"calls only in an internal procedure", "-g", "hostcalls.f",
   "Functions called but never defined: FUN|Subroutines called but never defined: SUB",
   "--- No additional global inconsistencies found ---"},
  {"interface body owner", "-g -w", "nobody.f90", "#833-|Interface body NOWHERE of USER is called", "<UNDEF>"},
  {"interface body in listing", "-X en", "nobody.f90", "NOWHERE : USER interface body : declared at line 6", ""},
  {"a generic imported under another name beside a procedure of its name", "-g -f -w",
   "genren_lex.f90 genren_use.f90 genren_strs.f90", "--- No additional global inconsistencies found ---",
   "#95-|#682-|#56-|#834-"},
  {"the generic given a keyword no specific has", "-g -f -w", "genren_lex.f90 genren_bad.f90 genren_strs.f90",
   "#834- No specific procedure of generic LEX_SPLIT", "#95-|#682-"},
};

TEST(GlobalMerge, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.opts);
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("global/" + f));
    runresult r = runquarn(args);
    expectparts(r, c.expect, c.absent, c.name);
  }
}

// Each procedure of the store once: a MODULE PROCEDURE name and the procedure it names are one
// record, and so are a call of a contained procedure and its definition.
TEST(GlobalMerge, OneRecordPerProcedure)
{
  for (const char *opts : {"-X en", "-g -X en"}) {
    std::vector<std::string> args = splitwords(opts);
    args.push_back(fixture("global/contained.f90"));
    runresult r = runquarn(args);
    for (const char *name : {"\nADDIT : ", "\nINNER : ", "\nFACT : "})
      EXPECT_EQ(countin(r.out, name), 1u) << opts << ": " << name << "\n" << r.out;
  }
}

// Module procedures referring to functions and generics of their module defined after them get
// their types: no implicit typing of those names, nor conversions of their values, with or without
// a collection pass. A module without IMPLICIT NONE types an unknown name as before.
TEST(GlobalMerge, LaterModuleProcedures)
{
  for (const char *opts : {"-f -w -u", "-g -f -w -u"}) {
    std::vector<std::string> args = splitwords(opts);
    args.push_back(fixture("global/laterproc.f90"));
    runresult r = runquarn(args);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << opts << "\n" << r.err;
    expectcounts(r.out, "125:1 136:0 872:0 276:0 76:0 140:0", opts);
  }
}

// With a collection pass, a main program's or a subroutine's own statements find their internal
// procedures defined after them: none is untyped, and their types reach the expression.
TEST(GlobalMerge, HostBodyReferencesInternalProcedures)
{
  runresult r = runquarn({"-g", "-f", "-w", "-u", fixture("global/hostbody.f90")});
  expectcounts(r.out, "136:0 276:0 872:0 76:1", "-g -f -w -u");
  EXPECT_EQ(r.status, 2) << r.out;
}

// With a collection pass, a module or internal procedure passed as an actual argument before its
// definition is that procedure: not an untyped variable, nor a scalar where a procedure is due.
TEST(GlobalMerge, ProceduresPassedBeforeTheirDefinition)
{
  runresult r = runquarn({"-g", "-f", "-w", "-u", fixture("global/procargs.f90")});
  expectcounts(r.out, "136:0 250:0 128:0 872:0", "-g -f -w -u");
  EXPECT_NE(r.out.find("Subroutines defined but never called: MDRIVE\n"), std::string::npos) << r.out;
}

// Under IMPLICIT NONE a function that no procedure of the module defines is still reported, once,
// when the module ends.
TEST(GlobalMerge, UndeclaredFunctionOfAModuleProcedure)
{
  std::string dir = tempdir();
  writefile(dir + "/undecl.f90", "module undecl\n  implicit none\ncontains\n  real function first(p)\n"
                                 "    real, intent(in) :: p\n    first = p + nowhere(p)\n  end function first\n"
                                 "end module undecl\n");
  runresult r = runquarn({"-f", "-u", dir + "/undecl.f90"});
  expectcounts(r.out, "872:1", "plain run");
  EXPECT_NE(flat(r.out).find("Name NOWHERE has no type declaration"), std::string::npos) << r.out;
}

} // namespace
