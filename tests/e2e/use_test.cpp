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
// old name is an undeclared local, as a compiler also says, and the module's variable unused.
TEST(UseStatement, RenamedImportLeavesTheOldName)
{
  std::string dir = tempdir();
  writefile(dir + "/renamed.f90", "module mm\n  implicit none\n  integer :: v, q\nend module mm\n"
                                  "program p\n  use mm\n  use mm, w => v\n  implicit none\n"
                                  "  w = 1\n  q = 2\n  v = 3\n  print *, w, q, v\nend program p\n");
  runresult r = runquarn({"-g", "-u", "-f", "renamed.f90"}, {}, dir);
  EXPECT_NE(r.out.find("#136- Name V has no type declaration"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#744- Module variables never used: MM:V"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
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
