// Library files end to end: a library is built and extended with -L, supplies the definitions of
// routines a -g run does not analyse (the first library in file order winning), is refused
// whole when it is not sound, and the home's system libraries resolve the usual service routines.
#include "run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

const char LBTIDENT[] = "Quarn .LBT, #270c";

std::string lib(const std::string &name) { return fixture("library/" + name); }

// Builds library name in dir from the fixtures given; the run's report.
std::string build(const std::string &dir, const std::string &name, const std::vector<std::string> &sources)
{
  std::vector<std::string> args = {"-L", name};
  for (const std::string &s : sources) args.push_back(lib(s));
  runresult r = runquarn(args, {}, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r.out;
}

uint32_t u32at(const std::string &bytes, size_t at)
{
  uint32_t v = 0;
  if (at + 4 <= bytes.size()) memcpy(&v, bytes.data() + at, 4);
  return v;
}

void putu32(std::string &bytes, size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); }

TEST(Library, BuiltAndExtended)
{
  std::string dir = tempdir();
  std::string out = build(dir, "lib1.lbt", {"twicesub.f"});
  std::string bytes = readfile(dir + "/lib1.lbt");
  ASSERT_GE(bytes.size(), 4300u);
  EXPECT_EQ(memcmp(bytes.data(), LBTIDENT, sizeof LBTIDENT), 0);
  uint32_t count = u32at(bytes, 18);
  EXPECT_EQ(bytes.size(), 4300 + 204 * (size_t)count);
  EXPECT_NE(out.find("Saved " + std::to_string(count) + " entries in library lib1.lbt\n"), std::string::npos) << out;

  out = build(dir, "lib1.lbt", {"halve.f"});
  std::string grown = readfile(dir + "/lib1.lbt");
  EXPECT_GT(u32at(grown, 18), count);
  EXPECT_NE(out.find("Saved " + std::to_string(u32at(grown, 18)) + " entries"), std::string::npos) << out;
  runresult r = runquarn({"-g", lib("callboth.f"), "lib1.lbt"}, {}, dir);
  EXPECT_EQ(countin(r.out, "#130-"), 0u) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;

  // A run with nothing to add writes nothing: the library stays as it was and none is made.
  r = runquarn({"-L", "lib1.lbt"}, {}, dir);
  EXPECT_EQ(r.out.find("Saved "), std::string::npos) << r.out;
  EXPECT_EQ(readfile(dir + "/lib1.lbt"), grown);
  runquarn({"-L", "none.lbt"}, {}, dir);
  EXPECT_EQ(readfile(dir + "/none.lbt"), "");

  // A library that cannot be written whole stops the run.
  ASSERT_EQ(symlink("/dev/full", (dir + "/full.lbt").c_str()), 0);
  r = runquarn({"-L", "full.lbt", lib("halve.f")}, {}, dir);
  EXPECT_NE((r.out + r.err).find("can't write to full.lbt"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.status, 4);
}

// A library whose routine of a name is a subroutine and one where it is a function: calls are
// checked against whichever comes first in the file list.
TEST(Library, FirstInFileOrderWins)
{
  std::string dir = tempdir();
  build(dir, "sub.lbt", {"twicesub.f"});
  build(dir, "fun.lbt", {"twicefun.f"});
  struct Case {
    const char *name;
    const char *libs;
    const char *counts;
    int status;
  };
  static const Case cases[] = {
    {"no library",        "",                "130:1 140:0", 3},
    {"subroutine only",   "sub.lbt",         "130:0 140:0", 0},
    {"function only",     "fun.lbt",         "130:0 140:1", 2},
    {"subroutine first",  "sub.lbt fun.lbt", "130:0 140:0", 0},
    {"function first",    "fun.lbt sub.lbt", "130:0 140:1", 2},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-g", "-O+140", lib("calltwice.f")};
    for (const std::string &l : splitwords(c.libs)) args.push_back(l);
    runresult r = runquarn(args, {}, dir);
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
  }
}

// Libraries that are not sound are refused whole, as input and as the library being extended.
TEST(Library, UnsoundRefused)
{
  std::string dir = tempdir();
  build(dir, "good.lbt", {"twicesub.f"});
  std::string good = readfile(dir + "/good.lbt");
  uint32_t count = u32at(good, 18);
  ASSERT_GE(count, 2u);
  struct Case {
    const char *name;
    void (*spoil)(std::string &bytes, uint32_t count);
  };
  static const Case cases[] = {
    {"no library",            [](std::string &b, uint32_t) { b = "C     not a library\n"; }},
    {"header only",           [](std::string &b, uint32_t) { b.resize(204); }},
    {"count past the size",   [](std::string &b, uint32_t) { putu32(b, 18, 100000); }},
    {"negative count",        [](std::string &b, uint32_t) { putu32(b, 18, 0xFFFFFFF0u); }},
    {"cut short",             [](std::string &b, uint32_t) { b.resize(b.size() - 100); }},
    {"head past the count",   [](std::string &b, uint32_t n) {
       for (size_t h = 204; h < 4300; h += 4)
         if (u32at(b, h)) putu32(b, h, n + 1);
     }},
    {"hash chain loops",      [](std::string &b, uint32_t n) {
       for (uint32_t r = 1; r <= n; r++) putu32(b, 4300 + (r - 1) * 204 + 8, r);
     }},
    {"continuation loops",    [](std::string &b, uint32_t n) {
       for (uint32_t r = 1; r <= n; r++) putu32(b, 4300 + (r - 1) * 204 + 200, r);
     }},
    {"entries past the chain",[](std::string &b, uint32_t) { putu32(b, 4300 + 52, 5000); }},
  };
  for (const Case &c : cases) {
    std::string bytes = good;
    c.spoil(bytes, count);
    writefile(dir + "/bad.lbt", bytes);
    runresult r = runquarn({"-g", lib("calltwice.f"), "bad.lbt"}, {}, dir);
    EXPECT_NE(r.out.find("library bad.lbt is incorrectly formatted"), std::string::npos) << c.name << "\n" << r.out;
    expectcounts(r.out, "130:1", c.name);
    EXPECT_EQ(r.status, 3) << c.name << "\n" << r.out << r.err;

    r = runquarn({"-L", "bad.lbt", lib("halve.f")}, {}, dir);
    EXPECT_NE(r.out.find("library bad.lbt is incorrectly formatted"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("will create a new library"), std::string::npos) << c.name << "\n" << r.out;
    std::string rebuilt = readfile(dir + "/bad.lbt");
    EXPECT_EQ(memcmp(rebuilt.data(), LBTIDENT, sizeof LBTIDENT), 0) << c.name;
    EXPECT_NE(r.out.find("Saved " + std::to_string(u32at(rebuilt, 18)) + " entries"), std::string::npos) << c.name;
  }
}

// A dummy of no type (an alternate return) is stored with an empty type: the library is sound.
TEST(Library, AlternateReturn)
{
  std::string dir = tempdir();
  build(dir, "alt.lbt", {"altret.f"});
  runresult r = runquarn({"-g", lib("callaltret.f"), "alt.lbt"}, {}, dir);
  EXPECT_EQ(r.out.find("incorrectly formatted"), std::string::npos) << r.out;
  expectcounts(r.out, "130:0", "alternate return");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The byte offset of the record named name in a library image, 0 when there is none.
size_t recordnamed(const std::string &bytes, const char *name)
{
  for (size_t at = 4300; at + 204 <= bytes.size(); at += 204)
    if (strcmp(bytes.c_str() + at + 136, name) == 0) return at;
  return 0;
}

size_t continuation(const std::string &bytes, size_t at) { return 4300 + (u32at(bytes, at + 200) - 1) * 204; }

// A routine with an argument of a linked-list type: the type is imported once, with its
// components; a library whose type records name records it does not hold, or hold a pointer
// where a stored type belongs, is refused.
TEST(Library, DerivedTypes)
{
  std::string dir = tempdir();
  build(dir, "walk.lbt", {"walk.f90"});
  std::string good = readfile(dir + "/walk.lbt");
  size_t node = recordnamed(good, "NODE"), walk = recordnamed(good, "WALK");
  ASSERT_TRUE(node && walk && u32at(good, node + 200) && u32at(good, walk + 200));
  struct Case {
    const char *name;
    size_t at;        // a u32 changed, none when 0
    uint32_t value;
    bool refused;
  };
  const Case cases[] = {
    {"sound",                  0,                                 0,             false},
    {"component past the end", continuation(good, node),          100000,        true},
    {"no component",           continuation(good, node),          0,             true},
    {"type held by pointer",   continuation(good, walk) + 24,     0x00710000u,   true},
  };
  for (const Case &c : cases) {
    std::string bytes = good;
    if (c.at) putu32(bytes, c.at, c.value);
    writefile(dir + "/in.lbt", bytes);
    runresult r = runquarn({"-g", lib("callwalk.f90"), "in.lbt"}, {}, dir);
    EXPECT_EQ(r.out.find("incorrectly formatted") != std::string::npos, c.refused) << c.name << "\n" << r.out;
    expectcounts(r.out, c.refused ? "130:1" : "130:0", c.name);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.status, c.refused ? 3 : 0) << c.name << "\n" << r.out << r.err;
  }
}

// The system libraries of the built home, read with -g by the dialects that use them and by no other.
TEST(Library, SystemLibraries)
{
  static const char *const enabled = "-O+55 -O+56 -O+91 -O+130 -O+140 -O+250 -O+258";
  struct Case {
    const char *name;
    const char *args;
    const char *fixture;
    const char *counts;
  };
  static const Case cases[] = {
    {"GETARG into text",     "-g -V sun",  "getargchar.f", "55:0 56:0 130:0 250:0"},
    {"GETARG into a number", "-g -V sun",  "getargint.f",  "55:1 130:0"},
    {"LIB$SPAWN",            "-g -V ovms", "spawn.f",      "56:0 91:0 130:0 140:1 250:0 258:0"},
    {"LIB$SPAWN unresolved", "-g -V sun",  "spawn.f",      "130:1"},
    {"GETARG under CVF",     "-g -V cvf",  "getargchar.f", "55:0 130:0"},
    {"GETARG under HP-UX",   "-g -V hpux", "getargchar.f", "55:0 130:0"},
    {"no library: default",  "-g",         "getargchar.f", "130:1"},
    {"no library: Cray",     "-g -V cray", "getargchar.f", "130:1"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.args);
    for (const std::string &w : splitwords(enabled)) args.push_back(w);
    args.push_back(lib(c.fixture));
    runresult r = runquarn(args);
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.out.find("incorrectly formatted"), std::string::npos) << c.name << "\n" << r.out;
  }
}

} // namespace
