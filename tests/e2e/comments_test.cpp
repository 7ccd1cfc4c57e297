// Comment lines of fixed form as the reader takes them in runs: counted with their characters in
// the statistics (a CR before the line end dropped, an overlong line cut where every line is),
// listed one by one, and the lines after them numbered right. The sources are written byte for
// byte by the test: a CR and a last line without its line end are part of what is read.
#include "run.h"

#include <gtest/gtest.h>

// One-byte comments, a second byte H (which might begin an HPF sentinel), a comment longer than
// any line is kept, CRs, runs in an include file, a last line with no line end.
static const std::string mainsrc = "C first line\n* a run\nc\nChere the second byte is an H\n* " +
                                   std::string(150, 'x') + "\nC with a CR\r\n      PROGRAM P\n*     ..\n"
                                   "*     .. more\n      X = 1.0\n      INCLUDE 'c.h'\n      END\n* last, no newline";
static const std::string incsrc = "* inc\r\nc two\r\nC" + std::string(140, 'y') + "\r\n      Y = 2.0\r\n";

struct CommentCase {
  const char *name;
  const char *args;
  const char *expect; // a fragment of the report
};

static const CommentCase commentcases[] = {
  {"source lines and bytes", "-s main.f",
   " Source files:        13 lines,        287 bytes  ( 80% comments, 20% code )\n"},
  {"include lines and bytes", "-s main.f",
   " Include files:        4 lines,        155 bytes  ( 91% comments,  9% code )\n"},
  {"each comment listed", "-l -i main.f",
   "      8 *     ..\n      9 *     .. more\n     10       X = 1.0\n     11       INCLUDE 'c.h'\n"
   "1>    1 * inc\n1>    2 c two\n"},
  {"the line after a run", "bad.f", "bad.f:P line 10:\nSyntax ERROR #7- Right parenthesis expected.\n"},
};

TEST(Comments, RunsAreCountedListedAndNumbered)
{
  std::string dir = tempdir();
  writefile(dir + "/main.f", mainsrc);
  writefile(dir + "/c.h", incsrc);
  std::string bad = mainsrc;
  bad.replace(bad.find("X = 1.0"), 7, "X = (1.0");
  writefile(dir + "/bad.f", bad);
  for (const CommentCase &c : commentcases) {
    runresult r = runquarn(splitwords(c.args), {}, dir);
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
  }
}
