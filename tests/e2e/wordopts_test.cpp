// Word options as a user meets them: ambiguous and misplaced words, the words that end the run,
// the title banner, the working-directory change and the ".dep" file named by -M depend.
#include "run.h"

#include <gtest/gtest.h>
#include <unistd.h>

struct Case {
  const char *name;
  const char *args;   // words after the program name, run in a fresh directory holding x.f
  const char *expect; // fragment of standard output or standard error, or null
  const char *file;   // a file the run must leave in its directory, or null
  int status;         // exit status, or -1 for any
};

static const Case cases[] = {
  {"-M lib is ambiguous",     "-M lib x.f",                "Ambiguous word.",             nullptr,   4},
  {"-M magic is ambiguous",   "-M magic x.f",              "Ambiguous word.",             nullptr,   4},
  {"-M unknown word",         "-M bogus x.f",              "Invalid -M sub-option",       nullptr,   4},
  {"depend= folds the name",  "-M depend=OUT.dep x.f",     nullptr,                       "out.dep", -1},
  {"depend: keeps the name",  "-M depend:OUT.dep x.f",     nullptr,                       "OUT.dep", -1},
  {"-Z words keep case",      "-Z TITLE x.f",              "illegal switch value -Z TITLE", nullptr, 4},
  {"-Z title",                "-Z title x.f",              "Quarn-vetter: static analysis", nullptr, 0},
  {"-X two usage words",      "-X used-set x.f",           "Improper order.",             nullptr,   4},
  {"-X class before usage",   "-X common-set x.f",         "Improper order.",             nullptr,   4},
  {"-X word after display",   "-X tabular-used x.f",       "Unexpected word.",            nullptr,   4},
  {"-T four graphics values", "-T graphics:C4:B3:C2:C3 x.f",
   "Graphic tree characters must be given in hex format (eg. C4:B3:C2:C3:C0).",          nullptr,   4},
  {"-T unknown word",         "-T bogus x.f",              "Unrecognizable word.",        nullptr,   4},
  {"-M help ends the run",    "-M help x.f",               nullptr,                       nullptr,   4},
  {"-M omp ends the run",     "-M omp x.f",                nullptr,                       nullptr,   4},
  {"-Z curdir fails",         "-Z curdir=/nonexistent x.f",
   "can't change working directory to /nonexistent",                                      nullptr,   4},
  {"-F unknown word",         "-F bogus x.f",              "Valid dataflow options are:", nullptr,   4},
  {"-C teamwork without file","-C teamwork x.f",
   "A filename must be given with the -Cteamwork=file switch",                            nullptr,   4},
};

TEST(WordOptions, Cases)
{
  for (const Case &c : cases) {
    std::string dir = tempdir();
    writefile(dir + "/x.f", readfile(fixture("wordopts/x.f")));
    runresult r = runquarn(splitwords(c.args), {}, dir);
    std::string both = r.out + r.err;
    if (c.expect) {
      EXPECT_NE(both.find(c.expect), std::string::npos) << c.name << "\n" << both;
    }
    if (c.file) {
      EXPECT_EQ(access((dir + "/" + c.file).c_str(), F_OK), 0) << c.name;
    }
    if (c.status >= 0) {
      EXPECT_EQ(r.status, c.status) << c.name << "\n" << both;
    }
  }
}

TEST(WordOptions, CurdirReportsItsResult)
{
  runresult r = runquarn({"-Z", "curdir=/nonexistent", "x.f"});
  EXPECT_NE(r.err.find("Unexpected error 0 in mychdir\n"), std::string::npos) << r.err;
}

TEST(WordOptions, OmpEndsSilently)
{
  std::string dir = tempdir();
  writefile(dir + "/x.f", readfile(fixture("wordopts/x.f")));
  runresult r = runquarn({"-M", "omp", "x.f"}, {}, dir);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err.find("quarn ("), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("quarn ("), std::string::npos) << r.out;
}
