// The statements a later pass takes from the first read's record give the same report as the
// file read again: every fixture folder, its files together, is run both ways (the test hook
// QUARNREPLAYTEST=0 keeps no record) and in the hook's check mode, which reads again and stops
// with an internal error at the first statement its record does not give back the same.
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>

static bool fortranname(const std::string &name)
{
  static const char *const exts[] = {".f", ".F", ".f90", ".F90", ".for", ".f77"};
  for (const char *e : exts) {
    std::string x = e;
    if (name.size() > x.size() && name.compare(name.size() - x.size(), x.size(), x) == 0) return true;
  }
  return false;
}

// Each folder of tests/fixtures with its Fortran files, sorted.
static std::vector<std::vector<std::string>> fixturefolders()
{
  std::vector<std::vector<std::string>> folders;
  std::string root = QUARN_FIXTURES;
  DIR *d = opendir(root.c_str());
  if (!d) return folders;
  std::vector<std::string> names;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string &n : names) {
    std::vector<std::string> files;
    if (DIR *f = opendir((root + "/" + n).c_str())) {
      while (dirent *e = readdir(f))
        if (fortranname(e->d_name)) files.push_back(root + "/" + n + "/" + e->d_name);
      closedir(f);
    }
    std::sort(files.begin(), files.end());
    if (!files.empty()) folders.push_back(files);
  }
  return folders;
}

// skip: a folder left out, empty for none.
static void bothways(const std::vector<std::string> &switches, const std::string &skip = "")
{
  auto folders = fixturefolders();
  ASSERT_GT(folders.size(), 10u);
  for (const auto &files : folders) {
    if (!skip.empty() && files.front().find("/" + skip + "/") != std::string::npos) continue;
    std::vector<std::string> args = switches;
    args.insert(args.end(), files.begin(), files.end());
    SCOPED_TRACE(files.front());
    runresult kept = runquarn(args);
    runresult again = runquarn(args, {"QUARNREPLAYTEST=0"});
    runresult checked = runquarn(args, {"QUARNREPLAYTEST=check"});
    EXPECT_EQ(firstdiff(kept.out, again.out), "");
    EXPECT_EQ(firstdiff(kept.err, again.err), "");
    EXPECT_EQ(kept.status, again.status);
    EXPECT_EQ((checked.out + checked.err).find("internal error in routine"), std::string::npos) << checked.err;
    EXPECT_EQ(firstdiff(checked.out, again.out), "");
  }
}

TEST(Replay, FullCheckOverEveryFixtureFolder) { bothways({"-g", "-u", "-w", "-f"}); }

TEST(Replay, DefaultsOverEveryFixtureFolder) { bothways({}); }

// The listing (include files' lines too) is made by the collection pass, which then reads
// every file and keeps the records the reporting pass replays. (The preprocessor given a
// device in the hangs folder stops by its time bound or by its own failure, whichever comes
// first: with the listing's extra reading pass two runs there need not agree.)
TEST(Replay, ListingOverEveryFixtureFolder) { bothways({"-g", "-l", "-i"}, "hangs"); }

// The statistics count the lines as the reporting pass reads them: the collection pass, which
// keeps the records, counts each statement's lines into its record and takes the counts back.
TEST(Replay, StatisticsOverEveryFixtureFolder) { bothways({"-g", "-s", "-Z", "tables"}); }

// Messages of the reporting pass echo the lines of continued statements with their columns,
// and a fault inside one is reported on its line whichever way the statement came.
TEST(Replay, ContinuedStatementsEcho)
{
  std::vector<std::string> good = {"-g", "-u", "-w", "-f", fixture("replay/contmain.f"), fixture("replay/contsub.f90")};
  runresult r = runquarn(good);
  EXPECT_EQ(firstdiff(r.out, runquarn(good, {"QUARNREPLAYTEST=0"}).out), "");
  expectparts(r, ">     &        UNUSED|CONTMN line 7:|#128- The variable UNUSED|>             spare|SHOW line 9:", "ERROR",
              "continued declarations");
  std::vector<std::string> bad = {"-g", "-u", "-w", "-f", fixture("replay/contbad.f90")};
  r = runquarn(bad);
  EXPECT_EQ(firstdiff(r.out, runquarn(bad, {"QUARNREPLAYTEST=0"}).out), "");
  expectparts(r, ">          word|>          ^|CONTBAD line 9:|ERROR #181-", "", "a fault on a continuation line");
  EXPECT_EQ(r.status, 3);
}

// The statements of include files come back inside the frames their INCLUDE entered: nested
// includes, a unit that begins and one that ends inside an include, a continued statement in
// a nested include and one beside an INCLUDE, and a file whose include is missing (read again)
// among files that are replayed. The messages name the chain of includes whichever way the
// statements came, and the database keeps the include files and their dates the same.
TEST(Replay, IncludedStatements)
{
  std::vector<std::string> files = {fixture("replay/incmain.f"), fixture("replay/incfree.f90"),
                                    fixture("replay/incmiss.f")};
  std::vector<std::string> args = {"-g", "-u", "-w", "-f"};
  args.insert(args.end(), files.begin(), files.end());
  runresult r = runquarn(args);
  EXPECT_EQ(firstdiff(r.out, runquarn(args, {"QUARNREPLAYTEST=0"}).out), "");
  expectparts(r,
              "INCMAIN line 7.2.1 (rpnest.h):|#76- Operands of types I*4 and REAL|INCSUB line 13:|#125- Names implicitly "
              "typed R*4: UNSET|#126- The variable UNSET|>      include 'rpnone.h'|ERROR #1-|can't locate include file "
              "rpnone.h|/RPC/SPARE|RPMOD:E",
              "/RPC/TOTAL|RPMOD:D", "include files");
  EXPECT_EQ(r.status, 3);
  std::string kept = tempdir(), again = tempdir();
  std::vector<std::string> db = {"-g", "-B", "prog.qdb", files[0], files[1]};
  runquarn(db, {}, kept);
  runquarn(db, {"QUARNREPLAYTEST=0"}, again);
  std::string a = readfile(kept + "/prog.qdb");
  EXPECT_FALSE(a.empty());
  EXPECT_TRUE(a == readfile(again + "/prog.qdb"));
}
