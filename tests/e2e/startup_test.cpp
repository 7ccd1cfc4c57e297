// Start-up and exit of the program as a user sees them.
#include "run.h"

#include <gtest/gtest.h>

struct Case {
  const char *name;
  const char *args;
  const char *expect_out; // a fragment of standard output, or null
  const char *expect_err; // a fragment of standard error, or null
  int status;
};

static const Case cases[] = {
  {"version line",        "-v",        "This is Quarn-vetter Rev ", "Quarn run begins: ", 0},
  {"version with a file", "-v x.f",    nullptr,                     "unknown switch -v",  4},
};

TEST(Startup, Cases)
{
  for (const Case &c : cases) {
    runresult r = runquarn(splitwords(c.args));
    if (c.expect_out) {
      EXPECT_NE(r.out.find(c.expect_out), std::string::npos) << c.name << "\n" << r.out;
    }
    if (c.expect_err) {
      EXPECT_NE(r.err.find(c.expect_err), std::string::npos) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

TEST(Startup, VersionIsOneLine)
{
  runresult r = runquarn({"-v"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_NE(r.out.find(", 64-bit\n"), std::string::npos);
  EXPECT_EQ(r.out.find("This is Quarn-vetter "), 0u);
}

TEST(Startup, MissingMessageFileIsFatal)
{
  std::string home = tempdir();
  writefile(home + "/a.f", "      END\n");
  writehelpers(home);
  runresult r = runquarn({"a.f"}, {"DAVAZARED=" + home}, home);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("quarn (fatal): "), std::string::npos) << r.err;
}

// Every pool made sane (headers on each block, frees checked) must not change what is reported.
TEST(Startup, SanePoolsGiveTheSameReport)
{
  auto report = [](std::vector<std::string> args) {
    runresult r = runquarn(args);
    return std::make_pair(withoutoptions(r.out), r.status);
  };
  std::string f = fixture("startup/mixed.f");
  auto plain = report({"-Z", "test", "-gfwu", f});
  auto sane = report({"-Z", "test", "-Z", "qmsane", "-gfwu", f});
  EXPECT_EQ(plain.first, sane.first);
  EXPECT_EQ(plain.second, sane.second);
}
