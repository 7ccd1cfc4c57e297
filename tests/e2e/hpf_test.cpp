// HPF directives through the real program: directive lines only in HPF mode, the attribute
// lists, the declaration and INDEPENDENT directives, the mapping checks, alignment loops and the
// EXTRINSIC prefix in every mode, each message counted.
#include "run.h"

#include <gtest/gtest.h>

struct HpfCase {
  const char *name;
  const char *args;    // switches before the fixture
  const char *fixture; // under tests/fixtures/hpf/
  const char *counts;  // "N:k ...": message N raised k times
  int status;          // exit status
};

static const HpfCase hpfcases[] = {
  {"attribute lists", "-M hpf", "attrs.f90", "608:1 22:1 577:1 586:0 616:0", 3},
  {"directives are comments outside HPF mode", "", "attrs.f90", "608:0 22:0 577:0 578:0", 0},
  {"DYNAMIC, INHERIT and INDEPENDENT", "-M hpf", "dyn.f90", "580:1 799:1 632:1 760:1 759:1 761:0 762:0", 3},
  {"mapping checks", "-M hpf", "mapping.f90",
   "584:1 582:1 746:1 591:1 593:1 586:1 587:1 589:0 592:0", 3},
  {"self and mutual alignment", "-M hpf -w", "cycle.f90", "584:0 586:0", 0},
  {"fixed-form sentinels and WITH, ONTO", "-M hpf", "fixed.f", "6:0 20:0 579:0 590:0 616:0 577:0", 0},
  {"mapped with unmapped operands", "-M hpf -w", "fixed.f", "755:1", 2},
  {"mixing through an alignment chain", "-M hpf -w", "mix.f90", "755:2", 2},
  {"EXTRINSIC in HPF mode", "-M hpf -w -V sun", "extr.f90", "800:2 748:1 939:0 595:0", 3},
  {"EXTRINSIC outside HPF mode", "-w -V sun", "extr.f90", "800:2 748:1 939:5", 3},
};

TEST(Hpf, Cases)
{
  for (const HpfCase &c : hpfcases) {
    std::vector<std::string> words = splitwords(c.args);
    words.push_back(fixture(std::string("hpf/") + c.fixture));
    runresult r = runquarn(words);
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << c.name << "\n" << r.err;
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
  }
}
