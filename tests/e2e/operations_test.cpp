// Operations through the real program: zero divisors of constant quotients, the operand
// categories of the logical operators, the rounding intrinsics folded into subscripts, and defined
// operators chosen by the derived types of their operands. Each fixture's messages are compared
// line by line, so a silent neighbour that starts to speak fails as surely as a missing message.
#include "run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using linemsg = std::pair<int, int>; // source line, message number

// The digits of text from at on, as a number; -1 when there are none.
int digitsat(const std::string &text, size_t at)
{
  int n = -1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++) n = (n < 0 ? 0 : n * 10) + (text[at] - '0');
  return n;
}

// Every numbered message of the source analysis, ahead of the global part, with its line.
std::set<linemsg> messagesbyline(const std::string &out)
{
  std::set<linemsg> found;
  std::string text = out.substr(0, out.find("Global checking:"));
  for (size_t at = text.find(" line "); at != std::string::npos; at = text.find(" line ", at + 1)) {
    int line = digitsat(text, at + 6);
    size_t hash = text.find('#', at);
    if (line < 0 || hash == std::string::npos) continue;
    found.insert({line, digitsat(text, hash + 1)});
  }
  return found;
}

struct Case {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/operations/
  int status;
  std::set<linemsg> expect;
};

const Case cases[] = {
  {"zero divisors of constant quotients", "-w", "zerodiv.f90", 3, {{12, 179}, {13, 179}, {14, 179}, {15, 179}}},
  {"default REAL in logical operations", "-w", "logops.f90", 3, {{15, 913}, {16, 911}, {17, 461}}},
  {"rounding intrinsics in subscripts", "-w", "rounding.f90", 3, {{8, 176}, {9, 176}, {10, 176}, {11, 176}}},
  {"operator chosen by derived types", "-w", "opsig.f90", 2, {{30, 877}}},
  {"operands of a defined operator are referenced", "-u -w", "opsig.f90", 2, {{30, 877}}},
};

TEST(Operations, MessagesByLine)
{
  for (const Case &c : cases)
    for (const char *global : {"", "-g"}) {
      std::vector<std::string> args = splitwords(std::string(global) + " " + c.args);
      args.push_back(fixture(std::string("operations/") + c.fixture));
      runresult r = runquarn(args);
      std::string what = std::string(c.name) + (*global ? " (-g)" : "");
      EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << what << "\n" << r.out;
      EXPECT_EQ(messagesbyline(r.out), c.expect) << what << "\n" << r.out;
      EXPECT_EQ(r.status, c.status) << what << "\n" << r.out;
    }
}

} // namespace
