// The input file list as a user sees it: files of two directories, duplicates, a source that
// cannot be opened, and the helper sources the intrinsic-module USEs bring in.
#include "run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

static bool has(const std::string &text, const std::string &part)
{
  return text.find(part) != std::string::npos;
}

TEST(FileList, SameBaseNameInTwoDirectories)
{
  std::string d = tempdir();
  mkdir((d + "/sub").c_str(), 0755);
  writefile(d + "/a.f", "      SUBROUTINE A\n      END\n");
  writefile(d + "/sub/a.f", "      SUBROUTINE B\n      END\n");
  runresult r = runquarn({"a.f", "sub/a.f", "a.f", "./a.f"}, {}, d);
  EXPECT_TRUE(has(r.out, "\na.f  \n\nDirectory sub/\n\na.f  \n")) << r.out;
  EXPECT_FALSE(has(r.out, "Directory ./")) << r.out; // ./a.f is the file a.f once more
  EXPECT_NE(r.status, 4) << r.out << r.err;
}

TEST(FileList, SourceThatCannotBeOpened)
{
  runresult r = runquarn({"nothere.f"});
  EXPECT_TRUE(has(r.out, "can't open nothere.f")) << r.out << r.err;
  EXPECT_EQ(r.status, 4);
}

TEST(FileList, HelperSourcesFollowTheirUses)
{
  struct Case {
    const char *fixture;
    const char *listed[4]; // file names expected in the file list, in this order
    const char *unlisted;  // a helper that must not be listed
  };
  static const Case cases[] = {
    {"filelist/use_cbind.f90",    {"use_cbind.f90", "isobind.lsh"},                      "ieeea.lsh"},
    {"filelist/comment_use.f90",  {"comment_use.f90"},                                   "isobind.lsh"},
    {"filelist/nonintr_use.f90",  {"nonintr_use.f90"},                                   "isobind.lsh"},
    {"filelist/use_ieeea.f90",    {"use_ieeea.f90", "isoenv.lsh", "ieeea.lsh", "ieeee.lsh"}, "isobind.lsh"},
    {"filelist/use_features.f90", {"use_features.f90", "ieeef.lsh"},                     "ieeee.lsh"},
  };
  for (const Case &c : cases) {
    runresult r = runquarn({fixture(c.fixture)});
    size_t at = 0;
    for (const char *name : c.listed) {
      if (!name) break;
      size_t found = r.out.find(name, at);
      EXPECT_NE(found, std::string::npos) << c.fixture << ": " << name << "\n" << r.out;
      if (found != std::string::npos) at = found;
    }
    EXPECT_FALSE(has(r.out, c.unlisted)) << c.fixture << "\n" << r.out;
    EXPECT_NE(r.status, 4) << c.fixture << "\n" << r.out << r.err;
  }
}

TEST(FileList, HomeWithoutAHelperSource)
{
  std::string home = tempdir();
  for (const char *f : {"quarn.err", "quarn.hls", "isobind.lsh", "isoenv.lsh", "ieeea.lsh", "ieeee.lsh"})
    writefile(home + "/" + f, readfile(std::string(QUARN_HOME) + "/" + f));
  runresult r = runquarn({fixture("filelist/plain.f")}, {"DAVAZARED=" + home});
  EXPECT_TRUE(has(r.err, "1-Can't find helper file ieeef.lsh!")) << r.err;
  EXPECT_EQ(r.status, 4);
}
