// Module-dependency ordering: the visiting order from the recorded definitions and uses, the
// cycle report, the dependencies kept per file and the ".dep" file with its wrapping and escapes.
#include "base/base.h"
#include "driver/driver.h"

#include "scratch.h"

#include <gtest/gtest.h>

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

} // namespace
