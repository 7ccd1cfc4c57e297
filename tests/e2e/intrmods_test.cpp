// The helper sources of the intrinsic modules as a program meets them: a program that references
// every procedure of IEEE_ARITHMETIC, IEEE_EXCEPTIONS, ISO_C_BINDING and ISO_FORTRAN_ENV
// correctly, and uses IEEE_FEATURES, gets no message from the helpers and no ERROR.
#include "run.h"

#include <gtest/gtest.h>

#include <sstream>

// The report lines that place a message in a helper source ("ieeea.lsh:UNIT line N:").
static std::string helperlines(const std::string &out)
{
  std::istringstream in(out);
  std::string line, found;
  while (std::getline(in, line))
    if (line.find(".lsh:") != std::string::npos) found += line + "\n";
  return found;
}

TEST(IntrinsicModules, EveryProcedureUsedWithoutMessages)
{
  for (const char *args : {"-g -u -w -f", "-u -w -f", ""}) {
    std::vector<std::string> words = splitwords(args);
    words.push_back(fixture("intrmods/all_procs.f90"));
    runresult r = runquarn(words);
    std::string what = std::string("all_procs.f90 ") + args;
    EXPECT_EQ(helperlines(r.out), "") << what << "\n" << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << what << "\n" << r.out;
    // Global checking: the modules' procedures are the processor's, never defined in Fortran.
    for (const char *m : {"#129-", "#130-", "#131-", "#744-", "#833-"})
      EXPECT_EQ(r.out.find(m), std::string::npos) << what << ": " << m << "\n" << r.out;
  }
}

// Each helper alone, as a program that uses only its module brings it in.
TEST(IntrinsicModules, EachHelperAloneIsQuiet)
{
  static const char *const modules[] = {"IEEE_ARITHMETIC", "IEEE_EXCEPTIONS", "IEEE_FEATURES",
                                        "ISO_C_BINDING", "ISO_FORTRAN_ENV"};
  for (const char *m : modules) {
    std::string dir = tempdir();
    writefile(dir + "/p.f90", std::string("program p\n  use, intrinsic :: ") + m + "\n  implicit none\n"
                                  "  print *, 1\nend program p\n");
    runresult r = runquarn({"-g", "-u", "-w", "-f", "p.f90"}, {}, dir);
    EXPECT_EQ(helperlines(r.out), "") << m << "\n" << r.out;
    EXPECT_EQ(r.status, 0) << m << "\n" << r.out;
  }
}
