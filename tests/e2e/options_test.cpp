// Switches, options files and option values as a user meets them: the options summary by level,
// option errors with their help texts, and the listing with its side files.
#include "run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

// Runs the real program in a temporary directory and looks for fragments of its two output
// streams, its exit status and the files it leaves. A table of command lines feeds one loop, which
// builds a directory per row, runs the program there and compares only the columns that row fills
// in. The later tests reuse the same directory builder, but set environment variables or look at
// files on disk, which the table cannot express. The directory must be filled before the run,
// because the command lines name their files relative to it.
struct Case {
  const char *name;
  const char *args;    // words after the program name, run in a fresh directory holding x.f
  const char *files;   // "name=text|name=text": more files of that directory, or null
  const char *out;     // fragment of standard output, or null
  const char *err;     // fragment of standard error, or null
  int status;          // exit status, or -1 when any status but 4 will do
};

// Three runs of ten digits and then 123 make 33 characters, one more than the 32 that the expected
// message allows.
static const char *const thirtythree = "-o 123456789012345678901234567890123 x.f";

// Fragments ending in a newline also pin the end of the options line, so an extra switch listed
// after the expected ones fails the row. Limits are tested from both sides: widths 39 and 500 are
// refused while 40 and 499 pass.
static const Case cases[] = {
  {"letters in one word",   "-gfw x.f",        nullptr, "Command options:  -w -f -g\n",  nullptr, -1},
  {"double dash turns off", "-gfw --gf x.f",   nullptr, "Command options:  -w --f --g\n", nullptr, -1},
  {"-E file and comment",   "-E o.opt x.f",    "o.opt=-u ! comment", "Expanded options:  -u\n", nullptr, -1},
  {"-E file is listed",     "-E o.opt x.f",    "o.opt=-u", "Command options:  -Eo.opt\n", nullptr, -1},
  {"quoted word in a file", "-E o.opt x.f",    "o.opt=-D\"A B\"", "Expanded options:  -DA B\n", nullptr, -1},
  {"-7 after -3",           "-3 -7 x.f",       nullptr, "Command options:  -7 --3\n",    nullptr, -1},
  {"value given twice",     "-Ia -Ib -Ia x.f", nullptr, "Command options:  -Ib,a\n",     nullptr, -1},
  {"value in next word",    "-W 100 -Y 20 x.f",nullptr, "Command options:  -W100 -Y20\n", nullptr, -1},
  {"list over two words",   "-I a, b x.f",     nullptr, "Command options:  -Ia,,b\n",    nullptr, -1},
  {"template keeps commas", "-o F,L,C x.f",    nullptr, "Command options:  -oF,L,C\n",   nullptr, -1},
  {"missing value at end",  "x.f -W",          nullptr, nullptr, "Missing value on switch -W", 4},
  {"missing value before -","-W -g x.f",       nullptr, nullptr, "Missing value on switch -W", 4},
  {"missing value in file", "-E o.opt x.f",    "o.opt=-Y", nullptr, "Missing value on switch -Y (in o.opt)", 4},
  {"missing source",        "nothere.f",       nullptr, "can't open nothere.f", nullptr, 4},
  {"unknown switch",        "-v x.f",          nullptr, nullptr, "unknown switch -v", 4},
  {"unknown switch in file","-E o.opt x.f",    "o.opt=-gk", nullptr, "unknown switch -k (in o.opt)", 4},
  {"unknown dialect",       "-V foo x.f",      nullptr, nullptr, "illegal switch value -V foo", 4},
  {"dialect list",          "-V foo x.f",      nullptr, nullptr, "Valid Fortran dialects are: ANSI77  ANSI90  CRAY", 4},
  {"unknown target",        "-P bar x.f",      nullptr, nullptr, "Valid Fortran versions are: ANSI77", 4},
  {"bad value in file",     "-E o.opt x.f",    "o.opt=-W 12", nullptr, "illegal switch value -W 12 (in o.opt)", 4},
  {"width 39",              "-W 39 x.f",       nullptr, nullptr, "Try a page width between 40 and 499.", 4},
  {"width 500",             "-W 500 x.f",      nullptr, nullptr, "Try a page width between 40 and 499.", 4},
  {"width 40",              "-W 40 x.f",       nullptr, "Command options:", nullptr, -1},
  {"width 499",             "-W499 x.f",       nullptr, "Command options:", nullptr, -1},
  {"width not a number",    "-W 8x x.f",       nullptr, nullptr, "Try a page width between 40 and 499.", 4},
  {"page length 5",         "-Y 5 x.f",        nullptr, nullptr, "Number of lines per page must be 0 (non-paginated) or greater than 9.", 4},
  {"page length 0",         "-Y 0 x.f",        nullptr, "Command options:  -Y0", nullptr, -1},
  {"page length 10",        "-Y 10 x.f",       nullptr, "Command options:  -Y10", nullptr, -1},
  {"cyclomatic sort X",     "-A X x.f",        nullptr, nullptr, "Invalid cyclomatic sort", 4},
  {"-A sets -s",            "-A n x.f",        nullptr, "Command options:  -An\n", nullptr, -1},
  {"template of 33",        thirtythree,       nullptr, nullptr, "Format string exceeds 32 chars", 4},
  {"source form",           "-R wide x.f",     nullptr, nullptr, "Valid source forms are:  free, fixed", 4},
  {"message number 0",      "-O 0 x.f",        nullptr, nullptr, "Error message number out of range", 4},
  {"message number 1000",   "-O +1000 x.f",    nullptr, nullptr, "Error message number out of range", 4},
  {"message word",          "-O most x.f",     nullptr, nullptr, "Error message number out of range", 4},
  {"message all and one",   "-O all,+12 x.f",  nullptr, "Command options:  -Oall,+12\n", nullptr, -1},
  {"missing -E file",       "-E no.opt x.f",   nullptr, nullptr, "can't open config file no.opt for input", 4},
  {"-E names itself",       "-E s.opt x.f",    "s.opt=-g -E s.opt", nullptr, "options file s.opt is named again", 4},
  {"-E through another",    "-E a.opt x.f",    "a.opt=-E b.opt|b.opt=-E a.opt", nullptr, "is named again", 4},
  {"no arguments",          "",                nullptr, nullptr, nullptr, 0},
  {"help switch",           "-? x.f",          nullptr, nullptr, nullptr, 0},
};

// Writes "name=text|name=text" into dir.
static void writefiles(const std::string &dir, const char *files)
{
  // Null becomes an empty string, so the loop below does not run and no file is written.
  std::string all = files ? files : "";
  size_t start = 0;
  while (start < all.size()) {
    // For "a.opt=-E b.opt|b.opt=-E a.opt" the first bar is at 14, giving "a.opt=-E b.opt"; the
    // next search starts at 15, finds no bar and takes the rest.
    size_t bar = all.find('|', start);
    std::string one = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // The first '=' ends the name, so later ones stay in the text. A '|' cannot be part of the
    // text, since it has already split the entries.
    size_t eq = one.find('=');
    writefile(dir + "/" + one.substr(0, eq), one.substr(eq + 1) + "\n");
    // Without this exit npos + 1 would wrap to 0 and the loop would start over for ever.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

// Returns the path of a new directory holding the fixture x.f and the listed files; with null it
// holds x.f alone.
static std::string casedir(const char *files)
{
  std::string dir = tempdir();
  writefile(dir + "/x.f", readfile(fixture("options/x.f")));
  writefiles(dir, files);
  return dir;
}

TEST(Options, Cases)
{
  for (const Case &c : cases) {
    runresult r = runquarn(splitwords(c.args), {}, casedir(c.files));
    // A null column is skipped, as std::string::find must not be given a null pointer.
    if (c.out) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << "\n" << r.out << r.err;
    }
    if (c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
    }
    if (c.status >= 0) {
      EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    } else {
      // Rows with -1 accept whatever status the analysis of x.f gives; 4 is excluded because the
      // table's option errors end with it.
      EXPECT_NE(r.status, 4) << c.name << "\n" << r.err;
    }
  }
}

TEST(Options, ConfigurationFileLevels)
{
  // Each configuration file in this test holds a different switch, so the switch printed beside a
  // level tells which file was read for it.
  std::string dir = casedir("quarn.cfg=-w");
  std::string cfg = tempdir();
  writefile(cfg + "/quarn.cfg", "-f\n");
  runresult r = runquarn({"x.f"}, {"NODEFQXRCFG=", "QUARNCFG=" + cfg}, dir);
  EXPECT_NE(r.out.find("User options:  -f\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("Local options:  -w\n"), std::string::npos) << r.out;

  // Same folders as before, but without the NODEFQXRCFG= entry: now neither level may be listed.
  r = runquarn({"x.f"}, {"QUARNCFG=" + cfg}, dir);
  EXPECT_EQ(r.out.find("User options:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Local options:"), std::string::npos) << r.out;

  // The file that QUARNCFG names takes the place of the home's; a QUARNCFG folder without one
  // leaves the home's.
  std::string home = tempdir();
  // DAVAZARED will point to this directory, so it is given the helpers and a copy of quarn.err
  // before the runs that use it.
  writehelpers(home);
  writefile(home + "/quarn.err", readfile(std::string(QUARN_HOME) + "/quarn.err"));
  writefile(home + "/quarn.cfg", "-u\n");
  r = runquarn({"x.f"}, {"NODEFQXRCFG=", "DAVAZARED=" + home, "QUARNCFG=" + cfg}, dir);
  EXPECT_NE(r.out.find("User options:  -f\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("Default options:  -u"), std::string::npos) << r.out;
  // The fresh QUARNCFG folder has no quarn.cfg, so the home's -u must show at the default level
  // while the local -w stays.
  r = runquarn({"x.f"}, {"NODEFQXRCFG=", "DAVAZARED=" + home, "QUARNCFG=" + tempdir()}, dir);
  EXPECT_NE(r.out.find("Default options:  -u "), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("Local options:  -w\n"), std::string::npos) << r.out;
}

TEST(Options, LocalFileReadOnceWithoutLookupVariables)
{
  std::string dir = casedir("quarn.cfg=-E o.opt|o.opt=-u");
  // Read twice, the file would list its -E file at two levels.
  runresult r = runquarn({"x.f"}, {"NODEFQXRCFG=", "DAVAZARED=", "QUARNCFG="}, dir);
  // The -E switch and the -u it brings in must both appear at the local level.
  EXPECT_NE(r.out.find("Local options:  -u -Eo.opt\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("Default options:  -u"), std::string::npos) << r.out;
}

// True for a directory as well as a file; false whenever stat fails, whatever the reason.
static bool exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(Options, ListingAndSideFilesShareTheBaseName)
{
  // Both spellings must lead to out.lnt and out.stt. Adding the suffix blindly to "out.lnt" would
  // give out.lnt.lnt, which the checks below rule out.
  for (const char *name : {"out", "out.lnt"}) {
    std::string dir = casedir(nullptr);
    runresult r = runquarn({"-S", name, "-s", "x.f"}, {}, dir);
    EXPECT_NE(r.status, 4) << name << "\n" << r.err;
    // The fragment stops at -S because the value after it differs between the two names.
    EXPECT_NE(readfile(dir + "/out.lnt").find("Command options:  -s -S"), std::string::npos) << name;
    EXPECT_TRUE(exists(dir + "/out.stt")) << name;
    EXPECT_FALSE(exists(dir + "/out.lnt.lnt")) << name;
    EXPECT_FALSE(exists(dir + "/out.lnt.stt")) << name;
  }
  // With -+ no name is given, and the listing is expected under quarn.lnt.
  std::string dir = casedir(nullptr);
  runresult r = runquarn({"-+", "x.f"}, {}, dir);
  EXPECT_TRUE(exists(dir + "/quarn.lnt")) << r.err;
}

TEST(Options, UnwritableOutputEndsTheRun)
{
  // On Linux /dev/full can be opened but refuses writes for lack of space, so this covers a
  // failure after the output was opened.
  runresult r = runquarn({"-r", "/dev/full", "x.f"}, {}, casedir(nullptr));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;

  // /dev/full is no directory, so nothing can be opened below it; the message names the path with
  // .lnt already added.
  r = runquarn({"-S", "/dev/full/x", "x.f"}, {}, casedir(nullptr));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("can't open /dev/full/x.lnt as output"), std::string::npos) << r.err;

  // Here the folder itself is missing, and the error is expected to blame the -r setting. The test
  // relies on /nonexistent not being there.
  r = runquarn({"-r", "/nonexistent/out", "x.f"}, {}, casedir(nullptr));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("Error: Invalid -r setting"), std::string::npos) << r.err;
}
