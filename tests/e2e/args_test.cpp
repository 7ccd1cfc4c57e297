// Intrinsic references seen from the command line: the argument messages of each faulty
// reference at its own line, and nothing for valid references with keywords out of order.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

TEST(Args, IntrinsicReferencesInConditions)
{
  runresult r = runquarn({"-w", fixture("args/intrinsics.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  const struct { const char *line; const char *msg; } expect[] = {
    {"line 8:", "#292-"}, {"line 9:", "#293-"}, {"line 10:", "#718-"},
    {"line 11:", "#716-"}, {"line 12:", "#705-"},
  };
  for (const auto &e : expect) {
    size_t at = r.out.find(std::string("INTRINSICS ") + e.line);
    ASSERT_NE(at, std::string::npos) << e.line << r.out;
    EXPECT_NE(r.out.substr(at, 120).find(e.msg), std::string::npos) << e.line << r.out;
  }
  EXPECT_EQ(r.out.find("INTRINSICS line 13:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INTRINSICS line 14:"), std::string::npos) << r.out;
}
