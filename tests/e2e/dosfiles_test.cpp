// Files written on DOS: carriage returns before the line ends of sources, INCLUDE files and
// options files, and the Ctrl-Z line that marks the end of a file. The files are written byte for
// byte by the test.
#include "run.h"

#include <gtest/gtest.h>

struct DosCase {
  const char *name;
  const char *args;
  const char *files[3][2]; // name and bytes; a null name ends the list
  const char *counts;      // messages expected, as "N:k ..."; null: no message at all
  int status;
};

static const DosCase doscases[] = {
  {"fixed form, include and options file",
   "-E o.opt main.f",
   {{"main.f", "      PROGRAM P\r\n      IMPLICIT NONE\r\n      REAL X, Y\r\n      INCLUDE 'inc.h'\r\n      PRINT *, X, Y\r\n      END\r\n\x1a\r\n"},
    {"inc.h", "      X = 1.0\r\n      Y = 2.0\r\n\x1a"},
    {"o.opt", "-u\r\n-w\r\n-f\r\n"}},
   nullptr, 0},
  {"free form, mark after a line feed",
   "-u -w m.f90",
   {{"m.f90", "program p\nimplicit none\nreal :: x\nx = 1.0\nprint *, x\nend program p\n\x1a\n"}}, nullptr, 0},
  {"nothing but the mark", "e.f", {{"e.f", "\x1a\r\n"}}, nullptr, 0},
  {"a mark with lines after it is read as a statement",
   "m.f90",
   {{"m.f90", "program p\nx = 1.0\n\x1a\nprint *, x\nend program p\n"}}, "28:1", 3},
  {"a mark after text on its line is read as a statement",
   "m.f90",
   {{"m.f90", "program p\nx = 1.0\nprint *, x\nend program p\n \x1a\n"}}, "28:1", 3},
};

TEST(DosFiles, CarriageReturnsAndEndMarks)
{
  for (const DosCase &c : doscases) {
    SCOPED_TRACE(c.name);
    std::string dir = tempdir();
    for (const auto &f : c.files)
      if (f[0]) writefile(dir + "/" + f[0], f[1]);
    runresult r = runquarn(splitwords(c.args), {}, dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.counts)
      expectcounts(r.out, c.counts, c.name);
    else
      EXPECT_EQ(countin(r.out, "#"), 0u) << r.out;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
  }
}
