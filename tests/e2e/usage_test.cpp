// End-of-unit reports seen from the command line: statement labels defined and never referenced,
// reported once per unit in a host and its internal procedure, and a file of many hosts with
// internal procedures, whose units are released at each END.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

static int occurrences(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

TEST(UsageReports, UnreferencedLabelsOncePerUnit)
{
  runresult r = runquarn({"-f", "-u", fixture("usage/labels.f")});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(occurrences(r.out, "#138-"), 2) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Labels defined but not referenced: 20\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#137-"), std::string::npos) << r.out;
}

TEST(UsageReports, ManyHostsWithInternalProcedures)
{
  std::string dir = tempdir(), text;
  for (int i = 0; i < 2000; i++) {
    std::string n = std::to_string(i);
    text += "module m" + n + "\ncontains\n  subroutine s" + n + "\n  end subroutine s" + n + "\nend module m" + n + "\n";
  }
  writefile(dir + "/hosts.f90", text);
  runresult r = runquarn({dir + "/hosts.f90"}, {}, dir);
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000) << r.err;
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
}
