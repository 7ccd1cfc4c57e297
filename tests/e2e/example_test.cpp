// The README's first command, run as it is written over the shipped example: a newcomer's first
// report holds numbered diagnostics of several kinds, and the run ends without a fatal stop.
#include "run.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words after "build/quarn" on the first README line that runs it; none when there is none.
std::vector<std::string> readmecommand(const std::string &root)
{
  std::istringstream in(readfile(root + "/README.md"));
  const std::string program = "build/quarn ";
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(program);
    if (at != std::string::npos) return splitwords(line.substr(at + program.size()));
  }
  return {};
}

TEST(Example, ReadmeCommandShowsDiagnosticsOfSeveralKinds)
{
  std::string root = fixture("../..");
  std::vector<std::string> args = readmecommand(root);
  ASSERT_FALSE(args.empty()) << "the README runs no build/quarn";
  runresult r = runquarn(args, {}, root);
  EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << r.out << r.err;
  EXPECT_GE(r.status, 1) << r.out;
  EXPECT_LT(r.status, 4) << r.out << r.err;
  // A diagnostic line starts with its category word ("Usage", "Interface", ...) and holds "#N-".
  std::istringstream lines(r.out);
  std::set<std::string> kinds;
  size_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t hash = line.find(" #");
    if (hash == std::string::npos || line[0] == '>' || line[0] == ' ') continue;
    if (hash + 2 >= line.size() || line[hash + 2] < '0' || line[hash + 2] > '9') continue;
    count++;
    kinds.insert(line.substr(0, line.find(' ')));
  }
  EXPECT_GE(count, 3u) << r.out;
  EXPECT_GE(kinds.size(), 2u) << r.out;
}

} // namespace
