// Numbered diagnostics as a user meets them, raised by the source reader under a catalogue of
// the tests' own: the class switches and -O decide what is printed, the worst printed severity
// is the exit status, an undefined message prints its placeholder, magic comments silence one
// line, and an undefined conditional message stops the run.
#include "run.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

static const char ERRTEXT[] = "#1- Include file not found.\n";
static const char WARNTEXT[] = "#2- Invalid character in the label field.\n";
static const char FYITEXT[] = "#262- Label field of a continuation line is not blank.\n";

// A home holding the test catalogue, the helper sources and a magic-comment helper that notes
// the list file it is given (in "listname") before it runs the real helper.
static std::string fixturehome()
{
  std::string home = tempdir();
  writefile(home + "/quarn.err", readfile(fixture("diagnostics/quarn.err")));
  writehelpers(home);
  writefile(home + "/qvxsm", "#!/bin/sh\nprintf '%s' \"$1\" > '" + home + "/listname'\nexec '" +
                                 std::string(QUARN_HOME) + "/qvxsm' \"$1\"\n");
  chmod((home + "/qvxsm").c_str(), 0755);
  return home;
}

static runresult runfixture(const std::string &home, const char *source, const char *args)
{
  std::vector<std::string> words = splitwords(args);
  words.push_back(fixture(std::string("diagnostics/") + source));
  return runquarn(words, {"DAVAZARED=" + home}, home);
}

struct DiagCase {
  const char *name;
  const char *source; // fixture under diagnostics/
  const char *args;   // words before the source file
  int status;
  const char *shown;  // a text standard output must hold, or null
  const char *hidden; // a text standard output must not hold, or null
  const char *err;    // a text standard error must hold, or null
};

static const DiagCase cases[] = {
  {"error by default",          "error.f",     "",                3, ERRTEXT,  nullptr,  nullptr},
  {"error under noexit",        "error.f",     "-Mnoexit",        3, ERRTEXT,  nullptr,  nullptr},
  // An I/O error gets back its default state when the catalogue is loaded.
  {"I/O error not switched off","error.f",     "-O 1",            3, ERRTEXT,  nullptr,  nullptr},
  {"warning hidden by default", "warning.f",   "",                0, nullptr,  WARNTEXT, nullptr},
  {"warning with -w",           "warning.f",   "-w",              2, WARNTEXT, nullptr,  nullptr},
  {"warning not shown by -f",   "warning.f",   "-f",              0, nullptr,  WARNTEXT, nullptr},
  {"warning forced on",         "warning.f",   "-O+2",            2, WARNTEXT, nullptr,  nullptr},
  {"warning switched off",      "warning.f",   "-w -O 2",         0, nullptr,  WARNTEXT, nullptr},
  {"warning under noexit",      "warning.f",   "-w -Mnoexit",     0, WARNTEXT, nullptr,  nullptr},
  {"FYI hidden by default",     "fyi.f",       "",                0, nullptr,  FYITEXT,  nullptr},
  {"FYI with -f",               "fyi.f",       "-f",              1, FYITEXT,  nullptr,  nullptr},
  {"FYI not shown by -w",       "fyi.f",       "-w",              0, nullptr,  FYITEXT,  nullptr},
  {"FYI forced on",             "fyi.f",       "-O+262",          1, FYITEXT,  nullptr,  nullptr},
  {"FYI switched off",          "fyi.f",       "-f -O 262",       0, nullptr,  FYITEXT,  nullptr},
  {"FYI under noexit",          "fyi.f",       "-f -Mnoexit",     0, FYITEXT,  nullptr,  nullptr},
  {"all off, one forced on",    "fyi.f",       "-f -O all,+262",  1, FYITEXT,  nullptr,  nullptr},
  {"undefined message",         "undefined.f", "",                0,
   "<error... could not find error message #199 in quarn.err>\n",          nullptr,  nullptr},
  {"undefined conditional",     "cond.f",      "-7",              4, nullptr,  nullptr,
   "error file message I9005  missing"},
};

TEST(Diagnostics, SwitchesAndStatus)
{
  std::string home = fixturehome();
  for (const DiagCase &c : cases) {
    runresult r = runfixture(home, c.source, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    if (c.shown) {
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.name << "\n" << r.out;
    }
    if (c.hidden) {
      EXPECT_EQ(r.out.find(c.hidden), std::string::npos) << c.name << "\n" << r.out;
    }
    if (c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
    }
  }
}

static int occurrences(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The comment silences message 2 on line 4 only; line 5 still gets it. The skip is reported
// only with magicshow, and the helper's list and suppression files are gone after the run.
TEST(Diagnostics, MagicCommentSilencesItsLine)
{
  std::string home = fixturehome();
  std::string source = fixture("diagnostics/magic.f");
  std::string skip = "=== Skipping msg #  2 due to magic comment for line 4 of " + source + "\n";
  struct {
    const char *args;
    int printed;
    bool skipline;
  } runs[] = {
    {"-w",                      2, false},
    {"-w -M magiccom",          1, false},
    {"-w -M magiccom,magicshow", 1, true},
  };
  for (const auto &run : runs) {
    unlink((home + "/listname").c_str());
    runresult r = runfixture(home, "magic.f", run.args);
    EXPECT_EQ(r.status, 2) << run.args << "\n" << r.out << r.err;
    EXPECT_EQ(occurrences(r.out, WARNTEXT), run.printed) << run.args << "\n" << r.out;
    EXPECT_NE(r.out.find("line 5:\n"), std::string::npos) << run.args << "\n" << r.out;
    EXPECT_EQ(r.err.find("=== Skipping"), run.skipline ? r.err.find(skip) : std::string::npos)
        << run.args << "\n" << r.err;
    if (run.skipline) {
      EXPECT_EQ(occurrences(r.err, "=== Skipping"), 1) << r.err;
    }
    std::string list = readfile(home + "/listname");
    if (strstr(run.args, "magiccom")) {
      ASSERT_FALSE(list.empty()) << run.args << ": the helper was not run";
      EXPECT_NE(access(list.c_str(), F_OK), 0) << list << " remains";
      EXPECT_NE(access((list + ".mag").c_str(), F_OK), 0) << list << ".mag remains";
    } else {
      EXPECT_TRUE(list.empty()) << "the helper ran without magiccom";
    }
  }
}
