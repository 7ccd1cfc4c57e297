// Global checking over several files: routines defined twice, called and not defined or defined
// and never called, main programs, interface bodies against definitions in another file, and
// COMMON blocks declared differently in different units.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *name;
  const char *opts;    // options besides -g
  const char *files;   // fixtures under global/
  const char *expect;  // fragments that must appear, separated by '|'
  const char *absent;  // fragments that must not
};

const Case cases[] = {
  {"defined twice",     "",      "dup_main.f dup_other.f",
   "#191-|TWICE is defined twice: as SUBROUTINE in|dup_other.f line 2 and as|SUBROUTINE in|dup_main.f\n                      line 6.",
   "#189-|No additional"},
  {"no main program",   "-w -f", "nomain.f",
   "#189-|Functions defined but never called: IEEE_SKIP UNUSED\n|Subroutines defined but never called: TOP\n",
   "#191-"},
  {"two main programs", "",      "dup_main.f clean_main.f clean_sub.f nomain.f", "#190-|The program has 2 main programs.",
   "#189-"},
  {"common layouts",    "-w -f", "com_main.f com_sub.f",
   "#121-|Common block /C/ has the layout recorded in COMM|com_sub.f:CSUB line 5:\n"
   "|#122-|member I does not match|com_sub.f:CSUB line 4:\n|#185-|Common block /E/ has another size than in COMM"
   "|*** Inconsistent organization of common /D/,\n      ref/set checking suppressed"
   "|*** Inconsistent organization of common /E/,|#135-|/F/W",
   "common /C/,|/D/Z|/E/A"},
  {"module variables",  "-w -f", "modvar.f90",
   "#742-|STORE:ONLYREF|#743-|STORE:ONLYSET|#744-|STORE:UNUSED", "STORE:BOTH|#133-|#134-|#135-"},
  {"742 switched off",  "-w -f -O742", "modvar.f90", "#743-|STORE:ONLYSET|#744-|STORE:UNUSED", "#742-|STORE:BOTH"},
  {"clean program",     "",      "clean_main.f clean_sub.f",
   "Global checking:\n|--- No additional global inconsistencies found ---", "#1"},
};

TEST(GlobalChecking, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-g"};
    for (const std::string &o : splitwords(c.opts)) args.push_back(o);
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("global/" + f));
    runresult r = runquarn(args);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    std::string out = flat(r.out), exp = flat(c.expect), abs = flat(c.absent);
    for (size_t p = 0, q; p <= exp.size(); p = q + 1) {
      q = exp.find('|', p);
      if (q == std::string::npos) q = exp.size();
      EXPECT_NE(out.find(exp.substr(p, q - p)), std::string::npos) << c.name << ": " << exp.substr(p, q - p) << "\n" << r.out;
    }
    for (size_t p = 0, q; p <= abs.size(); p = q + 1) {
      q = abs.find('|', p);
      if (q == std::string::npos) q = abs.size();
      EXPECT_EQ(out.find(abs.substr(p, q - p)), std::string::npos) << c.name << ": " << abs.substr(p, q - p) << "\n" << r.out;
    }
  }
}


// One COMMON block of 7,000 members in two units, written here: only the last member differs
// (INTEGER against REAL), which is reported without any limit on the member list getting in the way.
std::string bigcommon(const char *unit, const char *lasttype)
{
  std::string text = std::string("subroutine ") + unit + "\n  " + lasttype + " last\n";
  for (int stmt = 0; stmt < 70; stmt++) {
    text += "  common /big/ ";
    for (int k = 0; k < 100; k++) {
      int n = stmt * 100 + k + 1;
      if (n == 7000) text += "last";
      else text += "r" + std::to_string(n) + (k % 10 == 9 ? ", &\n    " : ", ");
    }
    if (stmt < 69) text.erase(text.find_last_of(','));
    text += "\n";
  }
  return text + "  r1 = last\nend subroutine " + unit + "\n";
}

TEST(GlobalChecking, CommonOfSevenThousandMembers)
{
  std::string dir = tempdir();
  writefile(dir + "/biga.f90", bigcommon("biga", "integer"));
  writefile(dir + "/bigb.f90", bigcommon("bigb", "real"));
  runresult r = runquarn({"-g", dir + "/biga.f90", dir + "/bigb.f90"});
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
  EXPECT_EQ(countin(r.out, "#122-"), 1u) << r.out;
  EXPECT_NE(flat(r.out).find("member LAST does not match"), std::string::npos) << r.out;
  EXPECT_EQ(countin(r.out, "#121-"), 0u);
}

} // namespace
