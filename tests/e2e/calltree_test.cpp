// The call tree of -T over whole runs: the trees of the programs, and an empty tree.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *opts;   // -T words
  const char *file;   // fixture under calltree/
  const char *expect;
};

const Case cases[] = {
  {"program alone",   "en",         "lone.f",      "This is a primary tree starting at the program 'MAIN'\n\nMAIN\n\n"},
  {"block data only", "en",         "blockdata.f", "\n     Tree is empty.\n"},
  {"trimmed",         "trim",       "lone.f",      "program 'MAIN'\n\nMAIN\n\n"},
};

TEST(CallTree, Cases)
{
  for (const Case &c : cases) {
    runresult r = runquarn({"-T", c.opts, fixture("calltree/" + std::string(c.file))});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.name << "\n" << r.out;
  }
}

} // namespace
