// File layer: text lines of every length against the buffer, binary and fixed-record transfers,
// first-fit slots and their exhaustion, anonymous and private temporaries, default extensions,
// and the fatal stops for lost output and short reads.
#include "base/base.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ::testing::ExitedWithCode;

static std::string scratchfile(const char *tag, const std::string &text)
{
  std::string path = ::testing::TempDir() + "quarn_fileio_" + tag + "_" + std::to_string(getpid());
  FILE *fp = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), fp);
  fclose(fp);
  return path;
}

static bool exists(const std::string &path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(FileIO, TextLinesAgainstTheBuffer)
{
  struct Step { const char *text; int ret; };
  // Buffer of 4: three characters and the NUL.
  static const Step steps[] = {
    { "abc",  4 },  // exactly n - 1 characters, then the newline: returns n
    { "de",   3 },
    { "lon",  4 },  // cut to n - 1; the rest of the line is dropped
    { "",     1 },  // an empty line
    { "x",    2 },  // a final line without newline
    { "",     0 },  // end of file
    { "",     0 },
  };
  std::string path = scratchfile("text", "abc\nde\nlongline of text\n\nx");
  int slot = txtopen(path.c_str(), 0, nullptr);
  ASSERT_GT(slot, 0);
  for (const Step &s : steps) {
    char buf[4];
    int r = iread(slot, buf, sizeof buf);
    EXPECT_EQ(r, s.ret) << s.text;
    if (r > 0) {
      EXPECT_STREQ(buf, s.text);
    }
  }
  txtrew(slot);
  char buf[16];
  EXPECT_EQ(iread(slot, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "abc");
  iclose(slot);
  unlink(path.c_str());
}

TEST(FileIO, OverlongLineDroppedInPiecesAndNulKept)
{
  std::string line(1000, 'q');
  std::string text = line + "\nA_B\nend";
  text[1002] = 0; // the '_'
  std::string path = scratchfile("long", text);
  int slot = txtopen(path.c_str(), 0, nullptr);
  char buf[8];
  EXPECT_EQ(iread(slot, buf, sizeof buf), 8);
  EXPECT_EQ(std::string(buf), "qqqqqqq");
  EXPECT_EQ(iread(slot, buf, sizeof buf), 4); // a NUL inside a line counts as a character
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[2], 'B');
  EXPECT_EQ(iread(slot, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "end");
  EXPECT_EQ(iread(slot, buf, sizeof buf), 0);
  iclose(slot);
  unlink(path.c_str());
}

TEST(FileIO, TextEndTimeAndStreamHandOver)
{
  // Lines longer than one read-ahead block, and a stream asked for in the middle of a file.
  std::string big(70000, 'b');
  std::string path = scratchfile("handover", "a\n" + big + "\nc\nd\n");
  int slot = txtopen(path.c_str(), 0, nullptr);
  ASSERT_GT(slot, 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(txtmtime(slot), (uint32_t)st.st_mtime);
  char buf[8];
  EXPECT_EQ(iread(slot, buf, sizeof buf), 2);
  EXPECT_EQ(iread(slot, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "bbbbbbb");
  EXPECT_FALSE(txtateof(slot));
  FILE *fp = myfpno(slot);
  ASSERT_NE(fp, nullptr);
  char line[8];
  ASSERT_NE(fgets(line, sizeof line, fp), nullptr); // the stream reads on where the lines stopped
  EXPECT_STREQ(line, "c\n");
  EXPECT_EQ(iread(slot, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "d");
  EXPECT_TRUE(txtateof(slot));
  EXPECT_EQ(iread(slot, buf, sizeof buf), 0);
  txtrew(slot);
  EXPECT_EQ(iread(slot, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "a");
  iclose(slot);
  unlink(path.c_str());
}

TEST(FileIO, HeldDescriptorServesEachPass)
{
  // Two passes over one descriptor, whatever its own offset: each from the first byte, across
  // blocks, a stream asked for midway, and the descriptor still open after both.
  std::string big(70000, 'h');
  std::string path = scratchfile("held", "one\n" + big + "\nthree\nfour\n");
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  lseek(fd, 5, SEEK_SET);
  struct stat st;
  int own = openregularfd(path.c_str(), &st); // as the file list opens a source it keeps
  ASSERT_GE(own, 0);
  EXPECT_TRUE(fcntl(own, F_GETFD) & FD_CLOEXEC); // no command the run starts inherits it
  close(own);
  for (int pass = 1; pass <= 2; pass++) {
    int slot = txtopenheld(fd, "held.f", 1234);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(txtmtime(slot), 1234u);
    EXPECT_STREQ(getfn(slot, 0), "held.f");
    char *line;
    ASSERT_EQ(txtview(slot, 100, &line), 3) << pass;
    EXPECT_STREQ(line, "one");
    ASSERT_EQ(txtview(slot, 100, &line), 100) << pass;
    ASSERT_EQ(txtview(slot, 100, &line), 5) << pass;
    EXPECT_STREQ(line, "three");
    if (pass == 2) {
      FILE *fp = myfpno(slot);
      ASSERT_NE(fp, nullptr);
      char rest[8];
      ASSERT_NE(fgets(rest, sizeof rest, fp), nullptr);
      EXPECT_STREQ(rest, "four\n");
    } else {
      ASSERT_EQ(txtview(slot, 100, &line), 4);
      EXPECT_TRUE(txtateof(slot));
    }
    iclose(slot);
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << pass;
  }
  close(fd);
  unlink(path.c_str());
}

TEST(FileIO, LinesViewedInPlaceAcrossBlocks)
{
  // Lines of every length up to past the cut, one longer than a block, a NUL and a carriage
  // return kept, several blocks in all; the last line without its newline.
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; i++) lines.push_back(std::string((size_t)(i * 7 % 150), (char)('a' + i % 26)));
  lines[1000] = std::string(70000, 'L');
  lines[1001] = std::string("n\0l\r", 4);
  std::string text;
  for (const std::string &l : lines) text += l + "\n";
  text.pop_back();
  std::string path = scratchfile("view", text);
  int slot = txtopen(path.c_str(), 0, nullptr);
  ASSERT_GT(slot, 0);
  for (size_t i = 0; i < lines.size(); i++) {
    char *line;
    int len = txtview(slot, 132, &line);
    std::string want = lines[i].substr(0, 132);
    ASSERT_EQ(len, (int)want.size()) << "line " << i;
    EXPECT_EQ(std::string(line, (size_t)len), want) << "line " << i;
    EXPECT_EQ(line[len], 0);
    EXPECT_EQ(txtateof(slot), i + 1 == lines.size()) << "line " << i;
    EXPECT_EQ(std::string(line, (size_t)len), want) << "line " << i << " after the end test";
  }
  char *line;
  EXPECT_EQ(txtview(slot, 132, &line), -1);
  iclose(slot);
  unlink(path.c_str());
}

TEST(FileIO, SettledOnceTheLastBytesAreRead)
{
  // A file read whole at its first view (one of up to a mebibyte gets a block of its size) is
  // settled from there; a larger one only once the read reaches its end, and then every line
  // viewed stays as it was to the end; a rewind unsettles.
  for (size_t lines : {10u, 5000u, 30000u}) {
    std::string text;
    for (size_t i = 0; i < lines; i++) text += std::string(20 + i % 40, (char)('a' + i % 26)) + "\n";
    std::string path = scratchfile("settled", text);
    int slot = txtopen(path.c_str(), 0, nullptr);
    ASSERT_GT(slot, 0);
    std::vector<std::pair<const char *, std::string>> kept;
    size_t firstsettled = lines;
    char *line;
    for (size_t i = 0; i < lines; i++) {
      int len = txtview(slot, 132, &line);
      ASSERT_GE(len, 0);
      if (txtsettled(slot)) {
        if (firstsettled == lines) firstsettled = i;
        kept.emplace_back(line, std::string(line, (size_t)len));
      } else {
        EXPECT_EQ(firstsettled, lines) << "line " << i;
      }
    }
    EXPECT_EQ(firstsettled == 0, text.size() < (1u << 20));
    EXPECT_LT(firstsettled, lines);
    for (const auto &[at, was] : kept) EXPECT_EQ(std::string(at, was.size()), was);
    EXPECT_EQ(txtview(slot, 132, &line), -1);
    txtrew(slot);
    EXPECT_FALSE(txtsettled(slot));
    iclose(slot);
    unlink(path.c_str());
  }
}

TEST(FileIO, EndTestAtABlockBoundary)
{
  // The first line fills the read-ahead exactly: whether more follows is found without reading
  // over the line.
  std::string first(65535, 'x');
  for (const char *rest : {"", "\x1a\n"}) {
    std::string path = scratchfile("boundary", first + "\n" + rest);
    int slot = txtopen(path.c_str(), 0, nullptr);
    char *line;
    ASSERT_EQ(txtview(slot, 100, &line), 100);
    EXPECT_EQ(txtateof(slot), !*rest);
    EXPECT_EQ(std::string(line, 100), first.substr(0, 100));
    EXPECT_EQ(txtview(slot, 100, &line), *rest ? 1 : -1);
    iclose(slot);
    unlink(path.c_str());
  }
}

TEST(FileIO, BinaryAnonymousRoundTrip)
{
  int slot = iopen(nullptr, 35, nullptr, 0);
  ASSERT_GT(slot, 0);
  std::string name = getfn(slot, 0);
  EXPECT_EQ(name.rfind("/tmp/quarn", 0), 0u) << name;
  EXPECT_FALSE(exists(name)); // no directory entry while open
  const char data[] = "0123456789";
  EXPECT_EQ(iwrite(slot, data, 10), 10);
  EXPECT_EQ(itell(slot), 10);
  iseek(slot, 4);
  char back[4];
  EXPECT_EQ(iread(slot, back, 4), 4);
  EXPECT_EQ(std::string(back, 4), "4567");
  iseek(slot, (int64_t)5 << 32); // positions beyond 32 bits are kept
  EXPECT_EQ(itell(slot), (int64_t)5 << 32);
  iclose(slot);
}

TEST(FileIO, ShortBinaryReadIsFatalWithEndOfFile)
{
  EXPECT_EXIT(
      {
        int slot = iopen(nullptr, 35, nullptr, 0);
        iwrite(slot, "ab", 2);
        iseek(slot, 0);
        char b[8];
        iread(slot, b, 8);
      },
      ExitedWithCode(4), "IRS:can't read /tmp/quarn.*end of file, data not found");
}

TEST(FileIO, FixedRecords)
{
  std::string path = ::testing::TempDir() + "quarn_fixed_" + std::to_string(getpid());
  int slot = binopen(path.c_str(), 16, IO_UPDATE, nullptr);
  ASSERT_GT(slot, 0);
  char rec[16];
  memset(rec, 'r', sizeof rec);
  binwrt(slot, 3, rec);
  char back[16];
  memset(back, 0, sizeof back);
  binrd(slot, 3, back);
  EXPECT_EQ(memcmp(back, rec, 16), 0);
  binrd(slot, 0, back); // a hole before the record reads as zeros
  EXPECT_EQ(back[0], 0);
  EXPECT_EXIT(binrd(slot, 9, back), ExitedWithCode(4), "BR:can't read .*end of file, data not found");
  EXPECT_EXIT(iread(slot, back, 16), ExitedWithCode(4), "internal error in routine iread");
  bincls(slot);
  unlink(path.c_str());
}

// An anonymous fixed-record file holds its first records in memory and the rest in the file:
// both read back as written, holes in either read as zeros, and the end is where the last
// record written ends.
TEST(FileIO, FixedTemporaryMemoryAndFile)
{
  constexpr int RECLEN = 4096;
  int slot = binopen(nullptr, RECLEN, IO_UPDATE, nullptr);
  ASSERT_GT(slot, 0);
  static char rec[RECLEN], back[RECLEN];
  const int64_t written[] = {3, 1000, 2500}; // near the start, below 4 MiB, beyond 8 MiB
  for (int64_t r : written) {
    memset(rec, 'a' + (int)(r % 26), sizeof rec);
    binwrt(slot, r, rec);
  }
  for (int64_t r : written) {
    binrd(slot, r, back);
    EXPECT_EQ(back[0], 'a' + (int)(r % 26)) << r;
    EXPECT_EQ(back[RECLEN - 1], 'a' + (int)(r % 26)) << r;
  }
  const int64_t holes[] = {0, 999, 1001, 2000, 2499};
  for (int64_t r : holes) {
    memset(back, 'x', sizeof back);
    binrd(slot, r, back);
    EXPECT_EQ(back[0], 0) << r;
    EXPECT_EQ(back[RECLEN - 1], 0) << r;
  }
  EXPECT_GE(tempdiskmax, 2501 * (int64_t)RECLEN);
  EXPECT_EXIT(binrd(slot, 2501, back), ExitedWithCode(4), "BR:can't read .*end of file, data not found");
  bincls(slot);
  int small = binopen(nullptr, 16, IO_UPDATE, nullptr);
  memset(rec, 'r', 16);
  binwrt(small, 0, rec);
  EXPECT_EXIT(binrd(small, 1, back), ExitedWithCode(4), "BR:can't read .*end of file, data not found");
  bincls(small);
}

TEST(FileIO, SlotsFirstFitAndExhaustion)
{
  int a = iopen(nullptr, 35, nullptr, 0), b = iopen(nullptr, 35, nullptr, 0), c = iopen(nullptr, 35, nullptr, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  iclose(b);
  EXPECT_EQ(allocfpno(), b);
  int d = iopen(nullptr, 35, nullptr, 0);
  EXPECT_EQ(d, b); // the lowest free slot is reused
  iclose(a);
  iclose(c);
  iclose(d);
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MAXFPNO; i++) iopen(nullptr, 35, nullptr, 0);
      },
      ExitedWithCode(4), "maximum file count exceeded");
}

TEST(FileIO, FailedOpenLeavesNameAndSlot)
{
  int before = allocfpno();
  EXPECT_EQ(txtopen("/nonexistent/dir/prog", IO_DEFEXT, ".f"), 0);
  EXPECT_STREQ(lastfn(), "/nonexistent/dir/prog.f");
  EXPECT_EQ(allocfpno(), before);
}

// Only a regular file is opened as text: a device, a FIFO (without waiting for a writer), a link
// to a device and a directory fail like a missing file, with their reason in errno.
TEST(FileIO, TextOpensRegularFilesOnly)
{
  std::string dir = ::testing::TempDir() + "quarn_fileio_kinds_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  std::string fifo = dir + "/fifo", link = dir + "/zero", plain = dir + "/plain";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  FILE *fp = fopen(plain.c_str(), "w");
  fputs("x\n", fp);
  fclose(fp);
  struct Case { std::string path; int why; };
  const Case cases[] = {
    {"/dev/zero", ERRNO_NOTREG}, {fifo, ERRNO_NOTREG}, {link, ERRNO_NOTREG}, {dir, EISDIR}, {dir + "/none", ENOENT},
  };
  int before = allocfpno();
  for (const Case &c : cases) {
    errno = 0;
    EXPECT_EQ(txtopen(c.path.c_str(), 0, nullptr), 0) << c.path;
    EXPECT_EQ(errno, c.why) << c.path;
    EXPECT_EQ(lastfn(), c.path);
    EXPECT_EQ(allocfpno(), before) << c.path;
  }
  EXPECT_STREQ(errnotext(ERRNO_NOTREG), "not a regular file");
  EXPECT_EQ(openregular(nullptr), nullptr); // no name known: fails like a missing file
  int slot = txtopen(plain.c_str(), 0, nullptr);
  ASSERT_GT(slot, 0);
  char buf[8];
  EXPECT_EQ(iread(slot, buf, sizeof buf), 2); // the descriptor reads normally again
  EXPECT_STREQ(buf, "x");
  iclose(slot);
  for (const std::string &f : {fifo, link, plain}) unlink(f.c_str());
  rmdir(dir.c_str());
}

TEST(FileIO, DefaultExtension)
{
  struct Case { const char *name, *ext, *result; };
  static const Case cases[] = {
    { "prog",        ".lnt", "prog.lnt"        },
    { "prog.lnt",    ".lnt", "prog.lnt"        },
    { "dir.x/prog",  ".lnt", "dir.x/prog.lnt"  },
    { "a.f",         ".lst", "a.f.lst"         },
    { "prog.LNT",    ".lnt", "prog.LNT.lnt"    },  // case counts
    { "d.lnt/x",     ".lnt", "d.lnt/x.lnt"     },
    { "[d.lnt]x",    ".lnt", "[d.lnt]x.lnt"    },
  };
  for (const Case &c : cases) EXPECT_STREQ(defext(c.name, c.ext), c.result) << c.name;
  std::string longname(700, 'n');
  EXPECT_EQ(strlen(defext(longname.c_str(), ".x")), 511u);
}

TEST(FileIO, ShortNames)
{
  std::string path = scratchfile("short", "");
  int slot = txtopen(path.c_str(), 0, nullptr);
  EXPECT_EQ(std::string(getfn(slot, 0)), path);
  EXPECT_EQ(std::string(getfn(slot, 1)), path.substr(path.rfind('/') + 1));
  iclose(slot);
  EXPECT_STREQ(getfn(slot, 0), "");
  unlink(path.c_str());
}

TEST(FileIO, LostOutputIsFatal)
{
  EXPECT_EXIT(
      {
        int slot = txtopen("/dev/full", IO_UPDATE, nullptr);
        iwrite(slot, "data\n", 5);
        iclose(slot);
      },
      ExitedWithCode(4), "can't write to /dev/full");
  EXPECT_EXIT(
      {
        int slot = txtopen("/dev/full", IO_UPDATE, nullptr);
        FILE *fp = myfpno(slot);
        fputs("written past the layer\n", fp);
        exitrun(0); // the exit's flush finds the loss
      },
      ExitedWithCode(4), "can't write to /dev/full");
}

TEST(FileIO, PrivateTemporaryNames)
{
  std::string a = vtmpnam(0), b = vtmpnam(0);
  EXPECT_NE(a, b);
  std::string dir = a.substr(0, a.rfind('/'));
  EXPECT_EQ(dir, b.substr(0, b.rfind('/')));
  EXPECT_EQ(dir.rfind("/tmp/quarn", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  FILE *fp = fopen(a.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fclose(fp);
  removetempdir();
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(dir));
  std::string c = vtmpnam(0); // a later name makes a new directory
  EXPECT_NE(c.substr(0, c.rfind('/')), dir);
  removetempdir();
}

// A run that ends with a fatal message leaves none of its files behind.
TEST(FileIO, FatalExitRemovesTemporaries)
{
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string name = vtmpnam(0);
    if (FILE *fp = fopen(name.c_str(), "w")) fclose(fp);
    int slot = iopen(nullptr, 35, nullptr, 0);
    std::string anon = getfn(slot, 0);
    std::string both = name + "\n" + anon + "\n";
    if (write(fds[1], both.data(), both.size()) < 0) _exit(9);
    close(fds[1]);
    sysmsg("F-TEST", "\nstop");
    _exit(8);
  }
  close(fds[1]);
  char buf[512] = {0};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GT(n, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  std::string names(buf);
  std::string name = names.substr(0, names.find('\n'));
  std::string anon = names.substr(names.find('\n') + 1);
  anon.pop_back();
  EXPECT_FALSE(exists(name));
  EXPECT_FALSE(exists(name.substr(0, name.rfind('/'))));
  EXPECT_FALSE(exists(anon));
}

TEST(FileIO, WorkingDirectory)
{
  char cwd[CWDSIZE], again[CWDSIZE];
  ASSERT_EQ(mygetcwd(cwd), 0);
  EXPECT_EQ(mychdir("", 1), 1);
  ASSERT_EQ(mygetcwd(again), 0);
  EXPECT_STREQ(cwd, again);
  EXPECT_EQ(mychdir("/nonexistent/dir", 0), 0);
  EXPECT_EQ(samettys(0, 0), 1);
  EXPECT_EQ(getfilquota(), 8);
  EXPECT_EQ(getmemquota(), 1000000);
}
