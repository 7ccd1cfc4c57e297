// Generic references, defined operators and defined assignment under global checking: each
// message the fixtures provoke at its own line and no other message of the source analysis, so
// that a resolution that picks the wrong procedure (or none) shows as a missing or an extra type
// mismatch or argument message.
#include "run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using linemsg = std::pair<int, int>; // source line, message number

// The numbered messages of the source analysis with the line each was raised at.
std::set<linemsg> linemessages(const std::string &out)
{
  std::set<linemsg> found;
  size_t end = out.find("Global checking:");
  std::string text = out.substr(0, end);
  for (size_t at = text.find(" line "); at != std::string::npos; at = text.find(" line ", at + 1)) {
    size_t colon = text.find(":\n", at);
    if (colon == std::string::npos) break;
    std::string digits = text.substr(at + 6, colon - at - 6);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    size_t hash = text.find('#', colon);
    size_t dash = hash == std::string::npos ? hash : text.find('-', hash);
    if (dash == std::string::npos) break;
    found.insert({std::stoi(digits), std::stoi(text.substr(hash + 1, dash - hash - 1))});
  }
  return found;
}

struct Case {
  const char *name;
  const char *fixture;
  std::set<linemsg> expect;
};

const Case cases[] = {
  {"operators", "operators/defops.f90", {{76, 538}, {77, 538}, {78, 538}, {79, 538}, {80, 72}, {96, 538}}},
  {"assignment", "operators/defasg.f90", {{34, 538}}},
  {"generics", "generics/resolve.f90", {{86, 834}, {87, 696}, {88, 834}}},
  {"no arguments", "generics/noargs.f90", {{35, 834}}},
  {"named like a specific", "generics/twin.f90", {{45, 834}, {46, 834}}},
  {"named like another module's procedure", "generics/usetwin.f90", {{53, 55}, {54, 834}}},
  {"named like an intrinsic it extends", "generics/extend.f90", {{32, 255}}},
  {"procedures as arguments", "generics/procargs.f90", {{36, 250}}},
  {"specifics declared by PROCEDURE after the block", "generics/laterproc.f90", {{41, 55}}},
  {"through USE and ONLY", "generics/onlyuse.f90", {{138, 273}, {139, 55}}},
  {"renamed by ONLY, and a type's constructor", "generics/onlyrename.f90", {{55, 248}}},
};

TEST(Resolution, MessagesByLine)
{
  for (const Case &c : cases) {
    runresult r = runquarn({"-g", "-w", fixture(c.fixture)});
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.status, 3) << c.name << "\n" << r.out;
    EXPECT_EQ(linemessages(r.out), c.expect) << c.name << "\n" << r.out;
  }
}

TEST(Resolution, GenericMessagesNameTheirProcedures)
{
  runresult r = runquarn({"-g", "-w", "-f", fixture("generics/resolve.f90")});
  std::string out = flat(r.out);
  for (const char *text : {"generic SCALE takes these arguments: no matching routines.",
                           "Generic TWIN is ambiguous here: its specifics TWINA and TWINB",
                           "generic PAIR takes these arguments: no matching routines (insufficient arguments for PAIRI)"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << r.out;
  // The generic names are called through their specifics, never as routines of their own.
  EXPECT_EQ(out.find("#129-"), std::string::npos) << r.out;
  EXPECT_EQ(out.find("#130-"), std::string::npos) << r.out;
  // Specifics named in MODULE PROCEDURE are module procedures, never listed as uncalled routines.
  size_t uncalled = out.find("#131-");
  std::string list = uncalled == std::string::npos ? "" : out.substr(uncalled, out.find('#', uncalled + 1) - uncalled);
  EXPECT_EQ(list.find("SCALER"), std::string::npos) << list; // called by SCALE(1.5)
  EXPECT_EQ(list.find("NEAR"), std::string::npos) << list;
  EXPECT_EQ(list.find("PAIRI"), std::string::npos) << list;
}

} // namespace
