// What a new user meets first: the program finds its home beside itself when DAVAZARED is unset
// (installed or in its build), units named like the intrinsic modules' helper code are the
// user's own, a binding label may be any character constant expression, and the README's
// examples give the output it shows.
#include "run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

std::string fix(const std::string &name) { return fixture("firstrun/" + name); }

// The report from the file list on, without the folder lines of the list: the lines before it
// name the run's date and switches, and the helper sources are listed under their home.
std::string report(const std::string &out)
{
  size_t at = out.find(">>> Source analysis:");
  std::istringstream in(at == std::string::npos ? out : out.substr(at));
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 10, "Directory ") != 0) kept += line + "\n";
  return kept;
}

void copyfile(const std::string &from, const std::string &to, mode_t mode)
{
  writefile(to, readfile(from));
  chmod(to.c_str(), mode);
}

// A copy of the built program and its home laid out as `cmake --install` lays them out.
std::string install()
{
  std::string p = tempdir();
  mkdir((p + "/bin").c_str(), 0755);
  mkdir((p + "/share").c_str(), 0755);
  mkdir((p + "/share/quarn").c_str(), 0755);
  copyfile(QUARN_BIN, p + "/bin/quarn", 0755);
  for (const char *f : {"quarn.err", "quarn.hls", "isobind.lsh", "isoenv.lsh", "ieeea.lsh", "ieeee.lsh", "ieeef.lsh",
                        "unixlib.lbt", "vmslib.lbt"})
    copyfile(std::string(QUARN_HOME) + "/" + f, p + "/share/quarn/" + f, 0644);
  return p;
}

} // namespace

// Without DAVAZARED the built program and an installed copy find their homes from their own
// paths, from any folder, and report as a run with the variable does; a file of the home's name
// in the current folder comes first, and a variable that is set is taken as it stands.
TEST(FirstRun, HomeBesideTheProgram)
{
  std::string cwd = tempdir();
  std::vector<std::string> args = {"-g", "-u", "-w", "-f", fix("ownnames.f90")};
  runresult given = runquarn(args, {}, cwd);
  ASSERT_EQ(given.status, 2) << given.out << given.err;

  runresult built = runquarn(args, {"DAVAZARED="}, cwd);
  EXPECT_EQ(report(built.out), report(given.out)) << built.err;
  EXPECT_EQ(built.status, given.status) << built.err;

  std::string p = install(), out = cwd + "/installed.txt", cmd = "cd '" + cwd + "' && env -u DAVAZARED NODEFQXRCFG=1 '" + p + "/bin/quarn'";
  for (const std::string &a : args) cmd += " '" + a + "'";
  int rc = system((cmd + " >'" + out + "' 2>&1").c_str());
  std::string text = readfile(out);
  EXPECT_EQ(report(text), report(given.out)) << text;
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << text;

  // The home's helper is taken from the current folder before the one beside the program.
  writefile(cwd + "/isobind.lsh", "module iso_c_binding\nend module iso_c_binding\n");
  runresult local = runquarn(args, {"DAVAZARED="}, cwd);
  EXPECT_NE(local.out.find("#136-"), std::string::npos) << "C_INT of the folder's empty module\n" << local.out;

  // A set variable wins, even over the home beside the program.
  runresult empty = runquarn(args, {"DAVAZARED=" + tempdir()}, tempdir());
  EXPECT_EQ(empty.status, 4) << empty.out << empty.err;
}

// Units of the user's own named C_SOLVE, IEEE_TOOLS and COMPILER_X keep their headings and are
// reported as never called; the helper source of ISO_C_BINDING in the same run gets neither.
TEST(FirstRun, UnitNamesOfTheUsersOwn)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fix("ownnames.f90")});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  expectparts(r,
              "Subroutine IEEE_RESET |<Module subprog of IEEE_TOOLS>|Subroutine C_SOLVE |Function COMPILER_X |"
              "#131- Functions defined but never called: COMPILER_X|"
              "#132- Subroutines defined but never called: C_SOLVE IEEE_RESET",
              "File isobind.lsh", "own names", true);
  expectcounts(r.out, "128:3 131:1 132:1", "own names");
}

// NAME= takes a named constant and a concatenation, in an attribute list, a BIND statement and the
// headings of a subroutine and a function, where the host's constants are visible; an integer
// constant or a variable is no binding label (855), and a NAME= left open gets 7.
TEST(FirstRun, BindingLabelsOfConstantExpressions)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fix("bindname.f90")});
  EXPECT_NE(r.status, 3) << r.out << r.err;
  expectcounts(r.out, "855:0 856:0 136:0 34:0 7:0", "constant labels");
  expectparts(r, "#132- Subroutines defined but never called: TICK|#131- Functions defined but never called: PEEK", "",
              "constant labels", true);

  r = runquarn({"-g", "-u", "-w", "-f", fix("bindname_bad.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectcounts(r.out, "855:3 856:0 7:1", "labels that are no constants");
}

namespace {

// The examples of the README: an indented line "$ quarn WORDS" followed by indented lines of the
// output it shows, up to a line that is not indented.
struct example {
  std::vector<std::string> words;
  std::vector<std::string> shown;
};

std::vector<example> readmeexamples(const std::string &root)
{
  std::istringstream in(readfile(root + "/README.md"));
  std::vector<example> out;
  example *cur = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 12, "    $ quarn ") == 0) {
      out.push_back({splitwords(line.substr(12)), {}});
      cur = &out.back();
    } else if (cur && line.compare(0, 4, "    ") == 0) {
      cur->shown.push_back(line.substr(4));
    } else {
      cur = nullptr;
    }
  }
  return out;
}

} // namespace

// Each example of the README, run in the source folder, prints the lines it shows, in order.
TEST(FirstRun, ReadmeExamplesAsShown)
{
  std::string root = fixture("../..");
  std::vector<example> examples = readmeexamples(root);
  ASSERT_GE(examples.size(), 2u) << "the README shows its examples";
  for (const example &e : examples) {
    runresult r = runquarn(e.words, {}, root);
    std::string what = "quarn";
    for (const std::string &w : e.words) what += " " + w;
    size_t at = 0;
    for (const std::string &line : e.shown) {
      size_t found = r.out.find(line, at);
      EXPECT_NE(found, std::string::npos) << what << ": no line \"" << line << "\" in\n" << r.out;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}
