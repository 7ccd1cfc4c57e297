// On-demand import from input libraries: a routine found in a library joins the store under a new
// number, marked imported; the system libraries are never searched this way; a name that no
// library holds is remembered as missing.
#include "driver/driver.h"
#include "global/global.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Findlbt : ::testing::Test {
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
  }
  void TearDown() override { closesymt(); }
};

// A library named name holding a defined SUBROUTINE of each name given; its path.
std::string library(const char *name, std::vector<const char *> routines)
{
  std::string path = scratchdir() + "/" + name;
  for (const char *r : routines) {
    symbuf b;
    uint32_t cursor = 0;
    EXPECT_EQ(lookup(r, b, &cursor, 0), 0u);
    symbufinit(b, GLOENTOFF);
    glosym *g = gsym(b);
    strcpyn(g->namebuf, r, sizeof g->namebuf);
    g->sclass = SC_SUB;
    g->usage = QB_SET;
    g->line = 12;
    g->owner = 99;
    g->file = -1;
    linksym(b);
    writesymh((uint32_t)glocount + 1, b);
  }
  strcpyn(libname, path.c_str(), sizeof libname);
  savelbt();
  closesymt();
  opensymt();
  return path;
}

uint32_t find(const char *name)
{
  static char text[64];
  strcpyn(text, name, sizeof text);
  locsym sym{};
  sym.name = text;
  sym.qual = SQ_EXTERNAL;
  symbuf b;
  uint32_t cursor = 0;
  EXPECT_EQ(lookup(name, b, &cursor, LU_BIGSYM), 0u);
  return findlbt(&sym);
}

TEST_F(Findlbt, ImportsOnceAndSkipsSystemLibraries)
{
  std::string user = library("user.lbt", {"ALPHA", "BETA"});
  std::string sys = library("unixlib.lbt", {"GAMMA"});
  initfilnam(2);
  addfilnam(sys.c_str());
  addfilnam(user.c_str());
  lbtcount = 2;
  uint32_t n = find("BETA");
  ASSERT_NE(n, 0u);
  symbuf b;
  ASSERT_NE(readsymb(n, b), nullptr);
  glosym *g = gsym(b);
  EXPECT_STREQ(g->namebuf, "BETA");
  EXPECT_EQ(g->qual, SQ_EXTERNAL);
  EXPECT_TRUE(g->flags & CP_LIBBIT);
  EXPECT_EQ(g->file, 2);
  EXPECT_EQ(g->line, 0u);
  EXPECT_EQ(g->owner, 0u);
  uint32_t cursor = 0;
  EXPECT_EQ(lookup("BETA", b, &cursor, 0), n); // linked into its chain
  EXPECT_EQ(find("GAMMA"), 0u);                // only in the system library
  EXPECT_EQ(find("DELTA"), 0u);
  EXPECT_EQ(find("DELTA"), 0u);                // remembered as missing
  lbtcount = 0;
}

} // namespace
