// Global runs over generated programs of many routines and files: the global store, the file
// table and the COMMON records grow with the program, so the last unit is still checked against
// the first one, and nothing stops the run.
#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// A main program, then routines S00000.. each calling the next and sharing one of NBLOCKS COMMON
// blocks, perfile routines a file. The first file also defines T with a REAL dummy; the last routine
// passes T an INTEGER and declares its block with an INTEGER member: one message each.
constexpr int NBLOCKS = 200;

std::string routine(int k, int count)
{
  int b = k % NBLOCKS;
  bool last = k == count - 1;
  char call[32], text[512];
  if (last) std::snprintf(call, sizeof call, "      CALL T(Y%03d)\n", b);
  else std::snprintf(call, sizeof call, "      CALL S%05d(X)\n", k + 1);
  std::snprintf(text, sizeof text,
                "      SUBROUTINE S%05d(X)\n      REAL X\n      %s Y%03d\n      COMMON /C%03d/ Y%03d\n"
                "      Y%03d = 1\n%s      END\n",
                k, last ? "INTEGER" : "REAL", b, b, b, b, call);
  return text;
}

std::vector<std::string> writeprogram(const std::string &dir, int count, int perfile)
{
  std::vector<std::string> paths;
  std::string text = "      PROGRAM MAIN\n      REAL X\n      X = 1.0\n      CALL S00000(X)\n      END\n"
                     "      SUBROUTINE T(X)\n      REAL X\n      X = 2.0\n      END\n";
  for (int k = 0; k < count; k++) {
    text += routine(k, count);
    if ((k + 1) % perfile == 0 || k == count - 1) {
      char name[32];
      std::snprintf(name, sizeof name, "/p%05zu.f", paths.size());
      paths.push_back(dir + name);
      writefile(paths.back(), text);
      text.clear();
    }
  }
  return paths;
}

struct Case {
  const char *name;
  int routines;
  int perfile;
};

const Case cases[] = {
  {"20,000 routines in 200 files", 20000, 100},
  {"5,000 files",                  5000,  1},
}; // both end in block C199, first declared by S00199

TEST(BigProgram, LastUnitIsCheckedAgainstTheFirst)
{
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-g", "-s", "-Z", "tables"};
    std::string dir = tempdir();
    for (const std::string &p : writeprogram(dir, c.routines, c.perfile)) args.push_back(p);
    runresult r = runquarn(args);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 3) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(countin(r.out, "ERROR #55-"), 1u) << c.name;
    EXPECT_EQ(countin(r.out, "ERROR #122-"), 1u) << c.name;
    EXPECT_NE(r.out.find("S00199: member Y199 does not match"), std::string::npos) << c.name;
    long records = tablefigure(r.out, "GLOSYMS ");
    EXPECT_GE(records, 2L * c.routines) << c.name;
    EXPECT_EQ(tablefigure(r.out, "MEMSYMS "), records) << c.name;
  }
}

} // namespace
