// Modules through USE: what a user sees of a stored module, the USE messages, very deep modules,
// and the order in which files are analysed so that each module comes before its users.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

static bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

TEST(Modules, UseAssociationGivesNoFalseMessage)
{
  runresult r = runquarn({"-f", "-u", fixture("use/assoc.f90")});
  EXPECT_FALSE(has(r.out, "ERROR #")) << r.out;
  EXPECT_FALSE(has(r.out, "WARNING #")) << r.out;
  for (const char *name : {" A\n", " B\n", " C\n", " X\n", " R1", " R2", " DEEP"})
    EXPECT_FALSE(has(r.out, std::string("implicitly typed I*4:") + name)) << name << r.out;
  EXPECT_FALSE(has(r.err, "internal error")) << r.err;
}

// Procedures defined after the module's CONTAINS are imported with their types, in one file or two.
TEST(Modules, ModuleProceduresReachTheirUsers)
{
  for (const char *opts : {"-w", "-g"}) {
    runresult r = runquarn({"-f", "-u", opts, fixture("use/modprocs.f90")});
    for (const char *msg : {"#872-", "#136-", "#276-", "#125-", "#129-", "#130-"})
      EXPECT_EQ(countin(r.out, msg), 0u) << opts << " " << msg << "\n" << r.out;
    EXPECT_FALSE(has(r.err, "internal error")) << r.err;
  }
}

// A generic's specifics defined after CONTAINS give it their class: no false message on a
// function or subroutine reference, nor "called but never defined" under global checking.
TEST(Modules, GenericsOfLaterModuleProcedures)
{
  for (const char *args : {"", "-g"}) {
    std::vector<std::string> words = splitwords(args);
    words.push_back(fixture("use/modgeneric.f90"));
    runresult r = runquarn(words);
    EXPECT_FALSE(has(r.out, "#")) << args << "\n" << r.out;
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
  }
}

TEST(Modules, UseMessages)
{
  runresult r = runquarn({"-f", "-u", fixture("use/errors.f90")});
  EXPECT_EQ(countin(r.out, "#661- Module M has"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "#6-"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "#731- Module NOMOD"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "#613-"), 1u) << r.out;
  // After the ONLY name in error the list goes on: B is imported, not implicitly typed.
  EXPECT_FALSE(has(r.out, ": B\n")) << r.out;
  // Q => Z: Q has Z's type and Z itself is left unknown.
  EXPECT_TRUE(has(r.out, "implicitly typed R*4: Z\n")) << r.out;
  EXPECT_FALSE(has(r.out, " Q\n")) << r.out;
  // A PRIVATE module variable is undeclared in the user.
  EXPECT_TRUE(has(r.out, "HIDDEN")) << r.out;
}

// A module with a type nested hundreds deep and a long EQUIVALENCE ring is stored and imported.
TEST(Modules, DeepModulesStoreAndImport)
{
  constexpr int depth = 400;
  std::string src = "module deepm\n  implicit none\n  type t0\n    integer :: v\n  end type t0\n";
  for (int i = 1; i <= depth; i++)
    src += "  type t" + std::to_string(i) + "\n    type(t" + std::to_string(i - 1) + ") :: s\n  end type t" +
           std::to_string(i) + "\n";
  src += "  type(t" + std::to_string(depth) + ") :: top\n  real :: e0";
  for (int i = 1; i <= depth; i++) src += ", e" + std::to_string(i);
  src += "\n";
  for (int i = 1; i <= depth; i++) src += "  equivalence (e" + std::to_string(i - 1) + ", e" + std::to_string(i) + ")\n";
  src += "end module deepm\n\nsubroutine user\n  use deepm\n  implicit none\n  integer :: i\n"
         "  do i = 1, int(e0 + e" + std::to_string(depth) + ")\n  end do\nend subroutine user\n";
  std::string dir = tempdir();
  writefile(dir + "/deep.f90", src);
  runresult r = runquarn({"-f", "-u", "deep.f90"}, {}, dir);
  EXPECT_FALSE(has(r.err, "internal error")) << r.err;
  EXPECT_FALSE(has(r.out, "ERROR #")) << r.out;
  EXPECT_FALSE(has(r.out, " E0")) << r.out;
  EXPECT_NE(r.status, 4) << r.out << r.err;
}

// The position of the first message naming each file shows the order of the analysis.
static size_t at(const std::string &out, const std::string &file) { return out.find(file + ":"); }

static std::string unused(const char *unit) // a unit whose unused variable names its file in a message
{
  return std::string("subroutine ") + unit + "\n  integer :: unused\nend subroutine " + unit + "\n";
}

TEST(ModuleOrder, FilesFollowTheModulesTheyUse)
{
  std::string dir = tempdir();
  writefile(dir + "/a.f90", unused("sa"));
  writefile(dir + "/b.f90", "subroutine sb\n  use cm\n  integer :: unused\n  do i = 1, cv\n  end do\nend subroutine sb\n");
  writefile(dir + "/c.f90", "module cm\n  integer :: cv = 1\nend module cm\n" + unused("sc"));
  runresult r = runquarn({"-f", "-u", "-M", "depend=x.dep", "a.f90", "b.f90", "c.f90"}, {}, dir);
  EXPECT_FALSE(has(r.out, "#731-")) << r.out;
  ASSERT_NE(at(r.out, "a.f90"), std::string::npos) << r.out;
  EXPECT_LT(at(r.out, "a.f90"), at(r.out, "c.f90")) << r.out;
  EXPECT_LT(at(r.out, "c.f90"), at(r.out, "b.f90")) << r.out;
  std::string dep = readfile(dir + "/x.dep");
  EXPECT_TRUE(has(dep, "a.f90:\n")) << dep;
  EXPECT_TRUE(has(dep, "c.f90:\n")) << dep;
  EXPECT_TRUE(has(dep, "b.f90: c.f90\n")) << dep;

  // In one file a USE before its module finds nothing.
  writefile(dir + "/one.f90", "subroutine early\n  use later\nend subroutine early\nmodule later\nend module later\n");
  r = runquarn({"one.f90"}, {}, dir);
  EXPECT_EQ(countin(r.out, "#731-"), 1u) << r.out;
}

// Fixed-form users of a module follow it, however their USE is laid out or wherever it comes
// from; a file whose comments alone name the module keeps its place.
TEST(ModuleOrder, FixedFormUsersFollowTheirModule)
{
  std::string dir = tempdir();
  const std::string body = "      INTEGER UNUSED\n      END\n";
  writefile(dir + "/u1.f", "      SUBROUTINE S1\n      U\n     &SE CM\n" + body);
  writefile(dir + "/inc.h", "      USE CM\n");
  writefile(dir + "/u2.f", "      SUBROUTINE S2\n      INCLUDE 'inc.h'\n" + body);
  writefile(dir + "/u3.f", "C     USE CM\n      SUBROUTINE S3\n" + body);
  writefile(dir + "/m.f", "      MODULE CM\n      INTEGER CV\n      END MODULE\n      SUBROUTINE S4\n" + body);
  runresult r = runquarn({"-f", "-u", "u1.f", "u2.f", "u3.f", "m.f"}, {}, dir);
  EXPECT_FALSE(has(r.out, "#731-")) << r.out;
  ASSERT_NE(at(r.out, "u3.f"), std::string::npos) << r.out;
  EXPECT_LT(at(r.out, "u3.f"), at(r.out, "m.f")) << r.out;
  EXPECT_LT(at(r.out, "m.f"), at(r.out, "u1.f")) << r.out;
  EXPECT_LT(at(r.out, "m.f"), at(r.out, "u2.f")) << r.out;
}

TEST(ModuleOrder, CyclesAndChains)
{
  std::string dir = tempdir();
  writefile(dir + "/r.f90", "module rm\n  use pm\n  use qm\nend module rm\n" + unused("sr"));
  writefile(dir + "/p.f90", "module pm\n  use qm\nend module pm\n" + unused("sp"));
  writefile(dir + "/q.f90", "module qm\n  use sm\nend module qm\n" + unused("sq"));
  writefile(dir + "/s.f90", "module sm\n  use qm\nend module sm\n" + unused("ss"));
  runresult r = runquarn({"-f", "-u", "r.f90", "p.f90", "q.f90", "s.f90"}, {}, dir);
  EXPECT_EQ(countin(r.out, "referenced each other"), 1u) << r.out;
  EXPECT_TRUE(has(r.out, "files s.f90 and q.f90 referenced each other")) << r.out;
  EXPECT_LT(at(r.out, "s.f90"), at(r.out, "q.f90")) << r.out;
  EXPECT_LT(at(r.out, "q.f90"), at(r.out, "p.f90")) << r.out;
  EXPECT_LT(at(r.out, "p.f90"), at(r.out, "r.f90")) << r.out;
  size_t p = at(r.out, "p.f90");
  EXPECT_FALSE(has(r.out.substr(p), "#731-")) << r.out; // none in p or r, analysed last
}
