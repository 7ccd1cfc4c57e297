// The path analysis through the real program: with -F every unit's graph is reduced at its end,
// and valid programs (hosts ended by CONTAINS among them) give no incomplete-block warning and no
// unreachable-code message.
#include "run.h"

#include <gtest/gtest.h>

static const char *const corpus[] = {
  "corpus/f77main.f",    "corpus/f77misc.f",    "corpus/f90exec.f90",  "corpus/f90mod.f90",
  "corpus/f90proc.f90",  "corpus/sweep_ctrl.f90", "corpus/sweep_edge.f", "corpus/sweep_io.f",
  "corpus/sweep_lim.f90", "corpus/sweep_mods.f90", "corpus/sweep_more.f90", "corpus/sweep_spec.f",
  "loop/hostcontains.f90",
};

TEST(Flow, ValidProgramsReduceSilently)
{
  for (const char *fix : corpus)
    for (const char *word : {"on", "unroll", "unabbrev"}) {
      runresult r = runquarn({"-F", word, fixture(fix)});
      EXPECT_NE(r.status, 4) << fix << " -F " << word << "\n" << r.err;
      EXPECT_EQ(r.err.find("FLOW:"), std::string::npos) << fix << " -F " << word << "\n" << r.err;
      EXPECT_EQ(r.out.find("#103-"), std::string::npos) << fix << " -F " << word << "\n" << r.out;
    }
}

TEST(Flow, DebugWordShowsTheReduction)
{
  runresult r = runquarn({"-F", "debug_transform", fixture("corpus/f77main.f")});
  EXPECT_NE(r.err.find("FLOW: Performing transform...\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("FLOW: Finished with transform...\n"), std::string::npos) << r.err;
  r = runquarn({"-F", "debug_transform2", fixture("corpus/f77main.f")});
  EXPECT_NE(r.err.find("FLOW: Blk: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("FLOW:             exit  at line "), std::string::npos) << r.err;
  r = runquarn({fixture("corpus/f77main.f")});
  EXPECT_EQ(r.err.find("FLOW:"), std::string::npos) << "nothing without -F\n" << r.err;
}
