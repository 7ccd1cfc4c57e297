// Source-file table and small utilities: path splitting and the name accessors, the full table,
// configuration lookup through the environment, bit vectors, the guarded deletion, include
// names, queues and the patchable preprocessor default.
#include "base/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using ::testing::ExitedWithCode;

TEST(FileTable, PathsSplitIntoParts)
{
  struct Case { const char *path, *dir, *name, *ext, *withdir; };
  static const Case cases[] = {
    { "src/a.b.f",           "src/",      "a.b.f",      ".f",   "src/a.b.f"  },
    { "dir.x/prog",          "dir.x/",    "prog",       "",     "dir.x/prog" },
    { "prog.f90",            "",          "prog.f90",   ".f90", "prog.f90"   },
    { "/usr/lib/VMSLIB.LBT", "/usr/lib/", "VMSLIB.LBT", ".LBT", "VMSLIB.LBT" },
    { "lib/unixlib.lbt",     "lib/",      "unixlib.lbt",".lbt", "unixlib.lbt"},
    { "lib/myunixlib.lbt",   "lib/",      "myunixlib.lbt",".lbt","lib/myunixlib.lbt"},
    { "a\\b.f",              "",          "a\\b.f",     ".f",   "a\\b.f"     },  // only '/' separates
  };
  initfilnam(8);
  for (const Case &c : cases) {
    int i = addfilnam(c.path);
    EXPECT_EQ(i, nfilnam);
    EXPECT_STREQ(getfnameDirOnly(i), c.dir) << c.path;
    EXPECT_STREQ(getfname(i), c.name) << c.path;
    EXPECT_STREQ(getfilext(i), c.ext) << c.path;
    EXPECT_STREQ(getfnameWithDir(i), c.withdir) << c.path;
  }
  setfiledate(2, 20240501);
  EXPECT_EQ(getfiledate(2), 20240501u);
  EXPECT_EQ(getfiledate(1), 0u);
}

TEST(FileTable, HeldDescriptorsAreClosedOnce)
{
  initfilnam(3);
  addfilnam("a.f");
  addfilnam("b.f");
  addfilnam("c.f");
  int a = open("/dev/null", O_RDONLY), b = open("/dev/null", O_RDONLY), c = open("/dev/null", O_RDONLY);
  EXPECT_EQ(filnamtab[0].heldfd, -1);
  ASSERT_TRUE(holdfilefd(1, a, 7));
  EXPECT_FALSE(holdfilefd(1, c, 7)); // one descriptor a file
  ASSERT_TRUE(holdfilefd(3, b, 9));
  EXPECT_EQ(filnamtab[2].heldmtime, 9u);
  closeheldfd(1);
  EXPECT_EQ(fcntl(a, F_GETFD), -1);
  EXPECT_EQ(filnamtab[0].heldfd, -1);
  closeheldfd(2); // holds none
  closeheldfds();
  EXPECT_EQ(fcntl(b, F_GETFD), -1);
  EXPECT_NE(fcntl(c, F_GETFD), -1); // refused: still the caller's
  close(c);
}

// The descriptors held are closed run by run of consecutive numbers: every one of them goes,
// in whatever order the files hold them, and none that lies between them and is not held.
TEST(FileTable, HeldDescriptorsCloseByRunsAndNoOther)
{
  constexpr int N = 8;
  int fds[N];
  for (int &fd : fds) fd = open("/dev/null", O_RDONLY);
  static const struct {
    int fd; // index into fds, or -1: the file holds none
  } held[] = {{0}, {1}, {2}, {-1}, {4}, {7}, {6}};
  constexpr int NFILES = sizeof held / sizeof held[0];
  initfilnam(NFILES);
  for (int i = 0; i < NFILES; i++) {
    addfilnam(("f" + std::to_string(i) + ".f").c_str());
    if (held[i].fd >= 0) {
      ASSERT_TRUE(holdfilefd(i + 1, fds[held[i].fd], 0));
    }
  }
  closeheldfds();
  for (int k = 0; k < N; k++) {
    bool washeld = false;
    for (const auto &h : held) washeld = washeld || h.fd == k;
    EXPECT_EQ(fcntl(fds[k], F_GETFD) != -1, !washeld) << "descriptor " << k;
    if (!washeld) close(fds[k]);
  }
  for (int i = 0; i < NFILES; i++) EXPECT_EQ(filnamtab[i].heldfd, -1);
  // The count held went back with them: as many can be held again.
  int again = open("/dev/null", O_RDONLY);
  EXPECT_TRUE(holdfilefd(1, again, 0));
  closeheldfds();
}

TEST(FileTable, LongNamesAreCut)
{
  initfilnam(1);
  std::string path = std::string(300, 'd') + "/" + std::string(300, 'n') + ".f";
  addfilnam(path.c_str());
  EXPECT_EQ(strlen(getfnameWithDir(1)), 255u);
  EXPECT_EQ(strlen(getfname(1)), 255u);
  EXPECT_STREQ(getfilext(1), ".f");
}

TEST(FileTable, FullTableAndBadNumbersStop)
{
  initfilnam(1);
  addfilnam("one.f");
  EXPECT_EXIT(addfilnam("two.f"), ExitedWithCode(4), "internal error in addfilnam: two.f");
  struct Case { const char *(*fn)(int); const char *name; };
  static const Case cases[] = {
    { getfname,        "getfname"        },
    { getfilext,       "getfilext"       },
    { getfnameDirOnly, "getfnameDirOnly" },
    { getfnameWithDir, "getfnameWithDir" },
  };
  int bad = 0;
  for (const Case &c : cases) {
    EXPECT_EXIT(c.fn(bad), ExitedWithCode(4), std::string("internal error in routine ") + c.name);
    bad = bad == 0 ? 2 : 0; // below and beyond the table
  }
  EXPECT_EXIT(setfiledate(2, 1), ExitedWithCode(4), "routine setfiledate");
  EXPECT_EXIT(getfiledate(-1), ExitedWithCode(4), "routine getfiledate");
}

// Sets or clears an environment variable for one test and restores it after.
struct envset {
  std::string name, old;
  bool had;
  envset(const char *n, const char *value) : name(n)
  {
    const char *o = getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~envset()
  {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST(CfgFile, LookupThroughTheEnvironment)
{
  std::string dir = ::testing::TempDir() + "quarn_cfg_" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
  std::ofstream(dir + "/quarn.cfg") << "x\n";
  char out[1024];
  {
    envset a("QUARNCFG", dir.c_str()), b("DAVAZARED", nullptr);
    EXPECT_EQ(cfgfile("quarn.cfg", 0, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir + "/quarn.cfg");
    EXPECT_EQ(cfgfile("quarn.zzz", 0, out, sizeof out), 1); // nowhere: bare name
    EXPECT_STREQ(out, "quarn.zzz");
    // Not in the current folder: the build's home beside the program (this test's).
    EXPECT_EQ(cfgfile("quarn.err", 0, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), std::string(QUARN_HOME) + "/quarn.err");
    char here[1024];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(system(("mkdir -p " + dir + "/cwd").c_str()), 0);
    ASSERT_EQ(chdir((dir + "/cwd").c_str()), 0);
    std::ofstream("quarn.err") << "x\n";
    EXPECT_EQ(cfgfile("quarn.err", 0, out, sizeof out), 1); // the current folder's comes first
    EXPECT_STREQ(out, "quarn.err");
    unlink("quarn.err");
    EXPECT_EQ(chdir(here), 0);
    rmdir((dir + "/cwd").c_str());
  }
  {
    envset a("QUARNCFG", ""), b("DAVAZARED", "/opt/quarn/");
    EXPECT_EQ(cfgfile("quarn.hls", 0, out, sizeof out), 1); // not checked
    EXPECT_STREQ(out, "/opt/quarn/quarn.hls");
  }
  {
    envset a("QUARNCFG", (dir + "/").c_str()), b("DAVAZARED", "/opt/q");
    EXPECT_EQ(cfgfile("quarn.cfg", 0, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir + "/quarn.cfg");
    EXPECT_EQ(cfgfile("quarn.err", 0, out, sizeof out), 1);
    EXPECT_STREQ(out, "/opt/q/quarn.err");
  }
  unlink((dir + "/quarn.cfg").c_str());
  rmdir(dir.c_str());
}

TEST(Utils, BitVectors)
{
  uint8_t v[2] = {0, 0};
  EXPECT_EQ(bitvec(v, 9, 1, 16), 1);
  EXPECT_EQ(v[1], 0x02);
  EXPECT_EQ(bitvec(v, 9, -1, 16), 1);
  EXPECT_EQ(bitvec(v, 8, -1, 16), 0);
  EXPECT_EQ(bitvec(v, 16, 1, 16), -1); // index equal to size changes nothing
  EXPECT_EQ(bitvec(v, -1, 1, 16), -1);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0x02);
  EXPECT_EQ(bitvec(v, 9, 0, 16), 0);
  EXPECT_EQ(v[1], 0);
}

TEST(Utils, SafeUnlinkSparesSourceFiles)
{
  std::string dir = ::testing::TempDir();
  std::string src = dir + "quarn_src_" + std::to_string(getpid()) + ".f";
  std::string tmp = dir + "quarn_tmp_" + std::to_string(getpid());
  std::ofstream(src) << "      END\n";
  std::ofstream(tmp) << "x\n";
  initfilnam(2);
  addfilnam(src.c_str());
  EXPECT_EQ(safeunlink(tmp.c_str(), "test"), 0);
  EXPECT_NE(access(tmp.c_str(), F_OK), 0);
  EXPECT_EXIT(safeunlink(src.c_str(), "test"), ExitedWithCode(4), "internal error in routine SUNL");
  std::string other = dir + "/./" + src.substr(dir.size()); // the same file by another spelling
  EXPECT_EXIT(safeunlink(other.c_str(), "test"), ExitedWithCode(4), "internal error in routine SUNL");
  EXPECT_EQ(access(src.c_str(), F_OK), 0);
  filnamtab[0].path = nullptr;
  EXPECT_EXIT(safeunlink(tmp.c_str(), "cppopn1"), ExitedWithCode(4), "routine SUNL cppopn1");
  unlink(src.c_str());
  initfilnam(0);
}

TEST(Utils, IncludeNames)
{
  EXPECT_EQ(addincnam(nullptr, 0), 0);
  EXPECT_EQ(getincnam(0), nullptr);
  int a = addincnam("inc/one.h", 7);
  int b = addincnam("two.h", 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(addincnam("inc/one.h", 9), a); // an equal name keeps its position
  EXPECT_EQ(addincnam("INC/one.h", 0), b + 1); // comparison is exact
  EXPECT_STREQ(getincnam(a), "inc/one.h");
  EXPECT_STREQ(getincnam(b), "two.h");
  EXPECT_EQ(getincnam(b + 2), nullptr);
}

TEST(Utils, QueueRefillsInOrder)
{
  qlist *pool = qcreate(0, "t-fifo");
  fifo *q = fifonew(pool);
  int items[4] = {1, 2, 3, 4};
  fifoput(q, pool, &items[0]);
  fifoput(q, pool, &items[1]);
  EXPECT_EQ(q->count, 2u);
  EXPECT_EQ(fifoget(q), &items[0]);
  EXPECT_EQ(fifoget(q), &items[1]);
  EXPECT_EQ(fifoget(q), nullptr);
  fifoput(q, pool, &items[2]);
  fifoput(q, pool, &items[3]);
  EXPECT_EQ(fifoget(q), &items[2]);
  EXPECT_EQ(fifoget(q), &items[3]);
  EXPECT_EQ(q->count, 0u);
  qdelete(pool);
}

TEST(Utils, PatchableDefault)
{
  EXPECT_STREQ(patchval(cpppatch), "/lib/cpp");
  EXPECT_STREQ(patchval("~P@HDRkey:a~b~P@TRL"), "a");
  EXPECT_STREQ(patchval("no colon"), "");
  // The framed text lies whole in the program file, where an installer finds it.
  const std::string framed = std::string("~P@HDRpreprocessor:/lib/cpp") + std::string(26, ' ') + "~P@TRL";
  std::ifstream exe("/proc/self/exe", std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(exe)), std::istreambuf_iterator<char>());
  EXPECT_NE(image.find(framed), std::string::npos);
}
