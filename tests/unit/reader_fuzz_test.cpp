// Random bytes fed to the source reader as source files, under many seeds, forms, levels and
// dialects: the reader must finish every file without a crash, a hang or an access outside its
// buffers (the build runs with the address and undefined-behaviour sanitizers), and every
// statement image it hands out must be well formed. Inputs that once broke it are kept in
// tests/fixtures/reader/ and read the same way.
#include "base/base.h"
#include "driver/driver.h"
#include "reader/reader.h"

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>

#include "scratch.h"
#include <string>
#include <sys/wait.h>
#include <unistd.h>

constexpr int FUZZSEEDS = 300;     // in-process seeds
constexpr int FATALSEEDS = 24;     // seeds run in a child, where the run may stop with status 4
constexpr int MAXFUZZBYTES = 24000;

static uint64_t rng;
static uint64_t next64()
{
  rng += 0x9E3779B97F4A7C15ull;
  uint64_t z = rng;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
static int below(int n) { return (int)(next64() % (uint64_t)n); }

// Raw bytes mixed with the characters the reader treats specially, in lines of any length.
static std::string randomsource()
{
  static const char special[] = "'\"&;!$#%\t\f\r\\()[]=:,/<>*HhRrLlCcDdXxYy0123456789 ";
  static const char *const words[] = {"      ", "     &", "!HPF$ ", "CHPF$", "# 3 \"", "'AB''C", "12H",
                                      "DATA A/2H", "IF(", "READ(1'", "CHARACTER", "&\n", ";", "\t1"};
  std::string s;
  int len = below(MAXFUZZBYTES);
  int mode = below(3);
  while ((int)s.size() < len) {
    int r = below(100);
    if (mode == 0 || r < 10)
      s += (char)below(256);
    else if (r < 60)
      s += special[below((int)sizeof special - 1)];
    else if (r < 75)
      s += words[below((int)(sizeof words / sizeof *words))];
    else if (r < 85)
      s += '\n';
    else
      s += (char)('A' + below(26));
  }
  return s;
}

static const int dialectmasks[] = {2, 1, 0x1000, 0x8, 0x40, 0x80, 0x100, 0x200, 0x400, 0x12, 0x22, 0x4002,
                                   0x20002, 0x2000, 0x10000, 0x40000, 0x4};

static void setup(bool wide)
{
  static bool loaded;
  if (!loaded) {
    setenv("QUARNCFG", QUARN_SOURCE_DIR "/data", 1);
    loadmsgfile();
    loaded = true;
  }
  static int devnull;
  if (!devnull) devnull = txtopen("/dev/null", IO_UPDATE, nullptr);
  setoutfp(devnull);
  langlevel = 1 + below(2);
  dialect = dialectmasks[below((int)(sizeof dialectmasks / sizeof *dialectmasks) - (wide ? 1 : 0))];
  formopt = langlevel == 1 ? FORM_FIXED : below(3);
  extlines = wide;
  dlines = below(2);
  hpflevel = langlevel == 2 && below(2);
  reportpass = 1;
  passno = 1;
  liston = below(4) == 0;
  warnon = fyion = noteson = true;
  porttargets = 0x1001 | 0x800;
  curfile = 0;
}

// Reads the whole file, checking every statement image; answers the statements read.
static int readall(const std::string &path)
{
  srcname = path.c_str();
  srcinit();
  srcstream = txtopen(path.c_str(), 0, nullptr);
  EXPECT_GT(srcstream, 0);
  // Each statement takes at least one byte of its own (a ';' splits a line), so this many
  // statements mean the reader no longer moves on.
  long limit = 2;
  std::ifstream in(path, std::ios::binary);
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) limit++;
  int n = 0;
  while (precharb(nullptr) != PRE_EOF) {
    EXPECT_LE(++n, limit) << "no end of input";
    if (n > limit) break;
    EXPECT_GE(stmtbody, 1);
    EXPECT_LE(stmtbody, stmtlen);
    EXPECT_LE(stmtlen, STMTBUFSIZE);
    EXPECT_EQ(stmtbuf[stmtlen], '\n');
    EXPECT_EQ(stmtbuf[stmtlen + 1], '\n');
    EXPECT_LE(stmtnlines, MAXSTMTLINES);
    for (int p = 1; p <= stmtlen + 1; p++) {
      int col, line;
      poslincol(p, &col, &line);
      EXPECT_GE(line, 1);
      EXPECT_LE(line, stmtnlines > 0 ? stmtnlines : 1);
    }
    stmttext(1, 0);
    for (int i = 0; i < stmtnlines; i++) EXPECT_NE(stmtlinep(i), nullptr);
  }
  srcclose();
  iclose(srcstream);
  srcstream = 0;
  srcname = nullptr; // the caller's path goes when it returns
  return n;
}

TEST(ReaderFuzz, RandomBytesNeverBreakTheReader)
{
  for (int seed = 1; seed <= FUZZSEEDS; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng = (uint64_t)seed;
    std::string path = scratchdir() + "/fuzz" + std::to_string(seed) + (below(2) ? ".f" : ".src");
    std::ofstream(path, std::ios::binary) << randomsource();
    setup(true);
    readall(path);
    unlink(path.c_str());
    if (HasFailure()) break;
  }
}

// With 72-column lines and every dialect the run may stop (F-531, an AOS '%' line) with
// status 4; anything else than 0 or 4 is a fault.
TEST(ReaderFuzz, RandomBytesStopCleanly)
{
  for (int seed = 1; seed <= FATALSEEDS; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng = (uint64_t)seed * 7919;
    std::string path = scratchdir() + "/stop" + std::to_string(seed) + ".f";
    std::ofstream(path, std::ios::binary) << randomsource();
    EXPECT_EXIT(
      {
        setup(false);
        readall(path);
        exit(0);
      },
      [](int st) { return WIFEXITED(st) && (WEXITSTATUS(st) == 0 || WEXITSTATUS(st) == 4); }, "");
    unlink(path.c_str());
  }
}

TEST(ReaderFuzz, KeptFixtures)
{
  std::string dir = QUARN_SOURCE_DIR "/tests/fixtures/reader";
  DIR *d = opendir(dir.c_str());
  if (!d) GTEST_SKIP() << "no fixtures";
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.rfind("fuzz_", 0) != 0) continue;
    SCOPED_TRACE(name);
    rng = 1;
    setup(true);
    readall(dir + "/" + name);
  }
  closedir(d);
}
