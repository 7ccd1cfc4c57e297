// Runs that once crashed or took far too long: a database written after files whose units never
// end, and the path search over a unit whose jumps make a web of paths. Times are the CPU time
// of the run, which a loaded machine does not stretch.
#include "run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// One message record of a database's message section: its number, file and unit.
struct msgrecord {
  int number;
  std::string file, unit;
};

struct reader {
  const std::string &b;
  size_t at;
  bool ok = true;
  uint64_t u(size_t n) // n of at most 8 bytes
  {
    uint64_t v = 0;
    if (at + n > b.size() || n > 8) ok = false;
    else
      for (size_t i = 0; i < n; i++) v |= (uint64_t)(uint8_t)b[at + i] << (8 * i); // the host's order
    at += n;
    return v;
  }
  std::string s()
  {
    size_t n = u(2);
    if (!ok || at + n > b.size()) return ok = false, "";
    at += n;
    return b.substr(at - n, n);
  }
};

// The records of the message section (type 5) of a database image.
std::vector<msgrecord> messages(const std::string &bytes)
{
  std::vector<msgrecord> out;
  for (size_t at = 44; at + 8 <= bytes.size();) {
    int16_t type;
    int32_t len;
    memcpy(&type, &bytes[at], 2);
    memcpy(&len, &bytes[at + 4], 4);
    if (type == 5) {
      reader r{bytes, at + 8};
      int32_t n = (int32_t)r.u(4);
      for (int32_t i = 0; i < n && r.ok; i++) {
        msgrecord m;
        m.number = (int)r.u(2);
        m.file = r.s();
        m.unit = r.s();
        r.s();
        r.s();
        r.u(4 + 2);
        for (uint32_t k = r.u(2); k > 0 && r.ok; k--) r.s();
        if (r.ok) out.push_back(m);
      }
      EXPECT_TRUE(r.ok) << "the message section holds whole records";
    }
    at += (size_t)len + 12;
  }
  return out;
}

std::string base(const std::string &path) { return path.substr(path.rfind('/') + 1); }

} // namespace

// Each message record names a unit of its own file or none: once the files have ended, the units
// they left open are no longer current, and the database is written whole and read back.
TEST(Sturdy, UnendedUnitsLeaveNoUnitToLaterMessages)
{
  std::string dir = tempdir();
  std::string a = fixture("sturdy/unended_a.f90"), b = fixture("sturdy/unended_b.f90");
  runresult r = runquarn({"-g", "-B", "p.qdb", a, b}, {}, dir);
  ASSERT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("#190-"), std::string::npos) << r.out;
  std::vector<msgrecord> recs = messages(readfile(dir + "/p.qdb"));
  const std::set<std::string> units[] = {{"KEEP", "STEP", "Program"}, {"Program2"}};
  int n190 = 0;
  for (const msgrecord &m : recs) {
    if (m.number == 190) {
      n190++;
      EXPECT_EQ(m.unit, "(outside)") << "global checking has no current unit";
    }
    if (m.unit.empty() || m.unit == "(outside)") continue;
    int f = base(m.file) == "unended_a.f90" ? 0 : 1;
    EXPECT_TRUE(units[f].count(m.unit)) << "message " << m.number << " of " << m.file << " names " << m.unit;
  }
  EXPECT_EQ(n190, 1);

  runresult back = runquarn({"-X", "en", "p.qdb"}, {}, dir);
  EXPECT_EQ(back.out.find("quarn: QDB"), std::string::npos) << back.out;
  EXPECT_NE(back.status, 4) << back.out << back.err;
}

namespace {

// A subroutine of n labelled blocks, each setting one of 40 variables and then jumping, on two
// conditions, to blocks anywhere in the unit; at the end every variable is referenced.
std::string web(int n)
{
  constexpr int nvars = 40;
  uint32_t seed = 12345;
  auto below = [&](int m) {
    seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
    return (int)(seed % (uint32_t)m);
  };
  std::string t = "      SUBROUTINE WEB(K, R)\n      INTEGER K, R\n";
  for (int i = 0; i < nvars; i += 10) {
    t += "      INTEGER ";
    for (int j = i; j < i + 10; j++) t += "V" + std::to_string(j) + (j + 1 < i + 10 ? ", " : "\n");
  }
  for (int b = 0; b < n; b++) {
    char line[128];
    snprintf(line, sizeof line, "%5d V%d = K + %d\n", 10 * (b + 1), below(nvars), b);
    t += line;
    snprintf(line, sizeof line, "      IF (K .GT. %d) GO TO %d\n", b, 10 * (1 + below(n)));
    t += line;
    snprintf(line, sizeof line, "      IF (K .LT. -%d) GO TO %d\n", b, 10 * (1 + below(n)));
    t += line;
  }
  char last[32];
  snprintf(last, sizeof last, "%5d R = V0\n", 10 * (n + 1));
  t += last;
  for (int j = 1; j < nvars; j++) t += "      R = R + V" + std::to_string(j) + "\n";
  return t + "      END\n";
}

double childseconds()
{
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec / 1e6 + (double)u.ru_stime.tv_sec +
         (double)u.ru_stime.tv_usec / 1e6;
}

} // namespace

// Seventy blocks make more paths than a double counts. The search for each variable costs the
// size of the reduced expression, so the run takes a fraction of a second, where following every
// path on its own took over four seconds (and many more with the sanitizers) and then stopped
// early, taking 503 for 502 for four variables. Twenty blocks are few enough for either way.
TEST(Sturdy, PathSearchOverAWebOfJumps)
{
  std::string dir = tempdir();
  writefile(dir + "/web20.f", web(20));
  writefile(dir + "/web70.f", web(70));
  struct {
    const char *file, *word;
    const char *counts;  // the path messages, as every path gives them
    size_t printed;      // paths printed with -F path
  } cases[] = {
    {"web20.f", "on",   "500:0 501:0 502:9 503:6", 0},
    {"web20.f", "path", "502:9 503:6", 14},
    {"web70.f", "on",   "500:0 501:0 502:3 503:29", 0},
    {"web70.f", "path", "502:3 503:29", 32},
    {"web70.f", "all",  "502:3 503:29", 0},
  };
  for (const auto &c : cases) {
    double t0 = childseconds();
    runresult r = runquarn({"-F", c.word, "-u", "-w", c.file}, {}, dir);
    double spent = childseconds() - t0;
    std::string what = std::string(c.file) + " -F " + c.word;
    EXPECT_EQ(r.status, 2) << what << "\n" << r.out << r.err;
    EXPECT_LT(spent, 5.0) << what;
    expectcounts(r.out, c.counts, what);
    EXPECT_EQ(r.out.find("INTERNAL OVERFLOW"), std::string::npos) << what;
    EXPECT_EQ(countin(r.out, "        Path:  Line 1, started at beginning"), c.printed) << what << "\n" << r.out;
  }
}

// References made by statements outside any unit belong to no global record: the listings of a
// cross-reference leave them out instead of stopping the run.
TEST(Sturdy, ReferencesOutsideAnyUnit)
{
  for (const char *opts : {"-g -Xen", "-g -Xen -Ten", "-g -T en"}) {
    std::vector<std::string> args = splitwords(opts);
    args.push_back(fixture("sturdy/outside_calls.f90"));
    runresult r = runquarn(args);
    EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << opts << "\n" << r.out << r.err;
    EXPECT_EQ(r.status, 3) << opts << "\n" << r.out << r.err;
  }
}
