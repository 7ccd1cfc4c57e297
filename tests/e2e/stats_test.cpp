// Help, statistics and the run summary as a user sees them: the usage text and the help words
// of -M, -T and -X, the statistics report of -s, and the summary and listing file of -+.
#include "run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

struct Case {
  const char *name;
  const char *args;   // words after the program name; "F" stands for the fixture's path
  const char *out;    // fragment of standard output
  const char *absent; // a text that must not be on standard output, or null
  int status;
};

static const Case cases[] = {
  {"no arguments",        "",                "Usage: quarn [switches] file ...\n", "-M words: misc",    0},
  {"help switch",         "-? F",            "  -+           progress line and run summary", ">>>",  0},
  {"-M help",             "-M help F",       "-M words: miscellaneous\n",  "Usage: quarn",           4},
  {"-M help lists words", "-M help F",       "  magicshow        as magiccom", "-T words",           4},
  {"-T help",             "-T help F",       "                   5  corner before the last child\n", "-M words", 4},
  {"-X help",             "-X help F",       "-X words: cross-reference selection and layout\n", "-T words", 4},
  {"statistics",          "-s F",            ">>> Statistics:\n\n Number of source files:     1\n", nullptr, 0},
  {"class grid",          "-s F",            "    Syntax:           ", nullptr,                      0},
  {"warnings suppressed", "-s F",            "    Data usage:         <supp>   <supp>   <supp> \n", nullptr, 0},
  {"usage and warnings",  "-s -uw F",        "    Data usage:              0        0   <supp> \n", nullptr, 0},
  {"implicit with -m",    "-s -m F",         "    Implicit typing:              0 \n", nullptr,        0},
  {"cyclomatic heading",  "-A L F",          "Program Unit Cyclomatic Complexity\n----------------------------------\n", nullptr, 0},
  {"table usage",         "-s -Z tables F",  "    NESTCOD         500", nullptr,                     0},
  {"no table usage",      "-s F",            "Total messages: 0\n", "Internal table usage",          0},
  {"run summary",         "-+ F",            "\nERRORS: 0    WARNINGS: 0    FYIS: 0    \nOutput file(s): quarn.lnt\n\n", nullptr, 0},
  {"summary with -m",     "-+ -m F",         "FYIS: 0    IMPLICIT TYPES: 0    \n", nullptr,        0},
  {"summary names files", "-+ -s -S out F",  "Output file(s): out.lnt,stt\n", nullptr,               0},
  {"no progress without -+", "-s F",         ">>> Statistics:", "Parsed:",                          0},
};

TEST(Stats, Cases)
{
  for (const Case &c : cases) {
    std::vector<std::string> args;
    for (const std::string &w : splitwords(c.args)) args.push_back(w == "F" ? fixture("stats/prog.f") : w);
    runresult r = runquarn(args);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << "\n" << r.out << r.err;
    if (c.absent) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << c.name << "\n" << r.out;
    }
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
  }
}

// With -+ the listing goes to quarn.lnt and the statistics of -s to a file of their own.
TEST(Stats, SummaryWritesTheListingFile)
{
  std::string dir = tempdir();
  runresult r = runquarn({"-+", "-s", fixture("stats/prog.f")}, {}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The driver shows 100% after the one file; the end of the parse phase erases the line.
  EXPECT_NE(r.out.find("Parsed:   0%\b\b\b\b100%\b\b\b\b\b\b\b\b\b\b\b\b"), std::string::npos) << r.out;
  std::string lnt = readfile(dir + "/quarn.lnt"), stt = readfile(dir + "/quarn.stt");
  EXPECT_NE(lnt.find(">>> Source analysis:"), std::string::npos) << lnt;
  EXPECT_EQ(lnt.find(">>> Statistics:"), std::string::npos) << lnt;
  EXPECT_NE(stt.find("Command options:  -s -+"), std::string::npos) << stt;
  EXPECT_NE(stt.find("(statistics)"), std::string::npos) << stt;
  EXPECT_NE(stt.find(">>> Statistics:"), std::string::npos) << stt;
}

// The help file is part of the installation; without it the help is a fatal error.
TEST(Stats, MissingHelpFileIsFatal)
{
  std::string home = tempdir();
  runresult r = runquarn({}, {"DAVAZARED=" + home}, home);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("can't open " + home + "/quarn.hls as input"), std::string::npos) << r.err;
}
