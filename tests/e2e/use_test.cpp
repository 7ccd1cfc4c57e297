// The USE statement from the command line: its syntax messages, and the uses recorded by the
// dependency scan as they reach the ".dep" file.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

static int occurrences(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

TEST(UseStatement, ModuleNatureAndName)
{
  runresult r = runquarn({fixture("use/nature.f90")});
  EXPECT_EQ(occurrences(r.out, "#863-"), 1) << r.out << r.err;
  EXPECT_EQ(occurrences(r.out, "#609-"), 1) << r.out;
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
}

TEST(UseStatement, DepFileHasEverySource)
{
  std::string dir = tempdir();
  writefile(dir + "/a.f90", "program a\nend program a\n");
  writefile(dir + "/b.f90", "subroutine b\n  use m\nend subroutine b\n");
  runresult r = runquarn({"-M", "depend=x.dep", "a.f90", "b.f90"}, {}, dir);
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
  std::string dep = readfile(dir + "/x.dep");
  EXPECT_NE(dep.find("a.f90:\n"), std::string::npos) << dep;
  EXPECT_NE(dep.find("b.f90:\n"), std::string::npos) << dep;
}

// A module variable imported under a new name is no longer there under its own: a use of the
// old name is an undeclared local, as a compiler also says, while the module's variable is the
// one set and referenced under the new name.
TEST(UseStatement, RenamedImportLeavesTheOldName)
{
  std::string dir = tempdir();
  writefile(dir + "/renamed.f90", "module mm\n  implicit none\n  integer :: v, q\nend module mm\n"
                                  "program p\n  use mm\n  use mm, w => v\n  implicit none\n"
                                  "  w = 1\n  q = 2\n  v = 3\n  print *, w, q, v\nend program p\n");
  runresult r = runquarn({"-g", "-u", "-f", "renamed.f90"}, {}, dir);
  EXPECT_NE(r.out.find("#136- Name V has no type declaration"), std::string::npos) << r.out;
  expectcounts(r.out, "742:0 743:0 744:0", "the variable used under its new name");
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
}

// Procedures, variables and defined operators imported under other names, the ENTRY points of
// module procedures and the operators an ONLY list names are the module's own entities: defined, called and set
// there, their dummies and operands checked; a name the program cannot see (the old name, a
// private entry) stays undeclared.
struct ImportCase {
  const char *name;
  const char *files;  // under tests/fixtures/use/
  const char *counts; // "N:k ..." message N raised k times
  int status;
};

static const ImportCase importcases[] = {
  {"renamed procedures and variables", "renamedprocs.f90", "129:0 130:0 131:0 132:0 742:0 743:0 744:0", 0},
  {"renamed procedures misused", "renamedprocs_bad.f90", "57:1 55:1 136:1 129:0 130:0", 3},
  {"ENTRY points of module procedures", "modentry.f90", "136:0 76:0 55:0 129:0 131:0", 2},
  {"ENTRY points misused", "modentry_bad.f90", "55:1 56:1 136:2 129:0", 3},
  {"operators and assignment through ONLY", "vecops.f90 onlyops.f90", "136:0 538:0 872:0", 0},
  {"an assignment ONLY left out, operands no specific takes", "vecops.f90 onlyops_bad.f90", "538:2 136:0", 3},
  {"defined operators renamed by ONLY and by a rename list", "renamedops.f90", "6:0 24:0 72:0 611:0 661:0 131:0", 0},
  {"a renamed operator's old name, an operator renamed as a name", "renamedops_bad.f90", "24:1 69:1 661:0 6:0", 3},
  {"procedures under a module's default PRIVATE", "privdefault.f90 privdefault_main.f90", "55:0 136:0 191:0", 1},
  {"a procedure the default PRIVATE hides, referenced", "privdefault.f90 privdefault_bad.f90", "136:1", 3},
};

TEST(UseStatement, ImportsAreTheModulesEntities)
{
  for (const ImportCase &c : importcases) {
    std::vector<std::string> args = {"-g", "-u", "-w", "-f"};
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("use/" + f));
    runresult r = runquarn(args);
    EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << c.name << "\n" << r.out << r.err;
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
  }
}

// A generic imported into a module keeps its nature there: its references in the module's
// procedures are no untyped names, with or without a collection pass.
TEST(UseStatement, ImportedGenericInAModule)
{
  for (const char *opts : {"-u -f", "-g -u -f"}) {
    std::vector<std::string> args = splitwords(opts);
    args.push_back(fixture("use/genericbody.f90"));
    runresult r = runquarn(args);
    EXPECT_EQ(occurrences(r.out, "#872-") + occurrences(r.out, "#136-"), 0) << opts << "\n" << r.out;
    EXPECT_LT(r.status, 2) << opts << "\n" << r.out;
  }
}
