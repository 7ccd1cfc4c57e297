// INCLUDE files, the preprocessor hand-off and the HP-UX directives as a user meets them: what is
// found and where messages point, what is preprocessed, and what a failing preprocessor says.
#include "run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A private copy of the fixtures: runs leave their output files in the directory they run in.
static std::string fixtures()
{
  std::string dir = tempdir();
  std::string cmd = "cp -R '" + fixture("include") + "/.' '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
  return dir;
}

// A shell script in the directory that stands for the preprocessor; its path.
static std::string cppscript(const std::string &dir, const std::string &name, const std::string &text)
{
  std::string path = dir + "/" + name;
  writefile(path, "#!/bin/sh\n" + text);
  EXPECT_EQ(chmod(path.c_str(), 0700), 0);
  return path;
}

struct Case {
  const char *name;
  const char *args;    // run in a copy of tests/fixtures/include
  const char *env;     // one NAME=VALUE, "@" standing for the fixture directory; null none
  const char *expect;  // fragments of standard output and error together, separated by '|'
  const char *absent;  // a fragment that must not appear, null none
  int status;
};

static const Case cases[] = {
  {"missing include", "missing.f", nullptr, "#1-|can't locate include file nosuch.inc|M line 4:|#28-", nullptr, 3},
  {"self include", "selfinc.f", nullptr, "include file selfinc.h named in line 1 is already being read", "#4-", 3},
  {"self include with a heading", "selfprog.f", nullptr, "include file selfprog.f named in line 4 is already being read",
   "internal error", 3},
  {"eleven nested includes", "deep.f", nullptr, "#4-|line 4.1.1.1.1.1.1.1.1.1.1 (deep10.h):", "already being read", 0},
  {"located in an include", "located/main.f", nullptr, "main.f:P line 2.2 (|inc.h):|#2-", nullptr, 3},
  {"found beside its includer", "nest/main.f", nullptr, "main.f", "#1-", 0},
  {"logical name mapped", "logical.f", "LOGICALNAMEMAPPING=SYS=@/logical", "logical.f", "#1-", 0},
  {"logical name unmapped", "logical.f", nullptr, "#1-|can't locate include file SYS:a.inc", nullptr, 3},
  {"HP-UX first branch", "-V hpux hpux_set.f", nullptr, "hpux_set.f", "#28-", 0},
  {"HP-UX second branch", "-V hpux hpux_noset.f", nullptr, "hpux_noset.f:H line 6:|#28-", nullptr, 3},
  {"HP-UX lone ELSE", "-V hpux hpux_else.f", nullptr, "#153-", nullptr, 3},
  {"directives of another dialect", "hpux_set.f", nullptr, "#28-", nullptr, 3},
  {".F preprocessed", "pp.F", nullptr, "pp.F", "#28-", 0},
  {".f read as it is", "pp.f", nullptr, "pp.f:PP line 6:|#28-", nullptr, 3},
  {"-p preprocesses", "-p pp.f", nullptr, "pp.f", "#28-", 0},
  {"-p with -D", "-p -DNEVER pp.f", nullptr, "#28-", nullptr, 3},
  // Files that are no regular files (the FIFOs and the link are made in the copy by the test).
  {"include of a device", "incdev.f", nullptr, "#1-|can't locate include file /dev/zero (not a regular file)",
   "internal error", 3},
  {"include of a FIFO", "incfifo.f", nullptr, "#1-|can't locate include file fifo.inc (not a regular file)",
   "internal error", 3},
  {"include of a directory", "incdir.f", nullptr, "#1-|can't locate include file nest (Is a directory)", nullptr, 3},
  {"source linked to a device", "zero.f", nullptr, "can't open zero.f", "internal error", 4},
  {"source that is a FIFO", "fifo.f", nullptr, "can't open fifo.f", "internal error", 4},
  {"FIFO source past the use scan", "allmods.f90 fifo.f", nullptr,
   "can't open fifo.f as input (not a regular file)", "internal error", 3},
  {"FIFO source preprocessed", "allmods.f90 fifo.F", nullptr,
   "can't open fifo.F as input (not a regular file)", "internal error", 3},
  {"FIFO source with magic comments", "-M magiccom allmods.f90 fifo.f", nullptr,
   "can't open fifo.f as input (not a regular file)", "internal error", 3},
  {"options file that is a FIFO", "-E fifo.inc", nullptr,
   "can't open config file fifo.inc for input (not a regular file)", nullptr, 4},
  {"preprocessor fails", "cppfail.F", nullptr,
   "***WARNING: Nonzero return code running preprocessor|-traditional 'cppfail.F'\n|#1-|(error from cpp)|"
   "can't open cppfail.F as input",
   nullptr, 3},
};

static std::vector<std::string> fragments(const std::string &s)
{
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    size_t bar = s.find('|', at);
    out.push_back(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) return out;
    at = bar + 1;
  }
}

TEST(IncludeRun, Cases)
{
  std::string dir = fixtures();
  for (const char *f : {"/fifo.inc", "/fifo.f", "/fifo.F"}) ASSERT_EQ(mkfifo((dir + f).c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.f").c_str()), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env;
    if (c.env) {
      std::string e = c.env;
      size_t at = e.find('@');
      if (at != std::string::npos) e.replace(at, 1, dir);
      env.push_back(e);
    }
    runresult r = runquarn(splitwords(c.args), env, dir);
    std::string all = r.out + r.err;
    for (const std::string &f : fragments(c.expect)) EXPECT_NE(all.find(f), std::string::npos) << f << "\n" << all;
    if (c.absent) {
      EXPECT_EQ(all.find(c.absent), std::string::npos) << all;
    }
    EXPECT_EQ(r.status, c.status) << all;
  }
}

// A file that includes itself is read once: its own INCLUDE is refused, and nothing of it is read
// a second time.
TEST(IncludeRun, SelfIncludeRefusedOnce)
{
  runresult r = runquarn({"-u", "-w", "selfinc.f"}, {}, fixtures());
  EXPECT_EQ(countin(r.out, "is already being read"), 1u) << r.out;
  EXPECT_EQ(r.out.find("#4-"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("line 3.1.1 (selfinc.h)"), std::string::npos) << r.out;
}

// A file name is never shell text: the preprocessor command quotes it.
TEST(IncludeRun, SourceNameIsNoCommand)
{
  std::string dir = tempdir();
  std::string name = "a$(touch PWNED)'`touch PWNED2`.F";
  writefile(dir + "/" + name, readfile(fixture("include/pp.F")));
  runresult r = runquarn({name}, {}, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("#28-"), std::string::npos) << r.out;
  EXPECT_NE(access((dir + "/PWNED").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/PWNED2").c_str(), F_OK), 0);
}

// Each message of an include appears once when global checking reads the files twice.
TEST(IncludeRun, TwoPassesReportOnce)
{
  runresult r = runquarn({"-g", "missing.f"}, {}, fixtures());
  size_t first = r.out.find("can't locate include file");
  ASSERT_NE(first, std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("can't locate include file", first + 1), std::string::npos) << r.out;
}

// Each source goes through the preprocessor once a run, however many passes read it: the
// dependency scan, the collection pass and the report read the one output, and what the
// preprocessor said is reported once, in the report.
TEST(IncludeRun, PreprocessedOncePerRun)
{
  std::string dir = fixtures();
  std::string script = cppscript(dir, "logcpp", "echo \"$2\" >> '" + dir + "/cpp.log'\nexec cpp \"$@\"\n");
  runresult r = runquarn({"-g", "-u", "-#", script, "allmods.f90", "pp.F", "cppfail.F"}, {}, dir);
  // The runs may start side by side: which wrote its line first is not fixed.
  std::string log = readfile(dir + "/cpp.log");
  EXPECT_TRUE(log == "pp.F\ncppfail.F\n" || log == "cppfail.F\npp.F\n") << log << r.out << r.err;
  EXPECT_EQ(countin(r.err, "Nonzero return code running preprocessor"), 1u) << r.err;
  EXPECT_EQ(countin(r.out + r.err, "(error from cpp)"), 1u) << r.out << r.err;
  EXPECT_EQ(r.out.find("pp.F:PP line"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 3) << r.out << r.err;
}

// Sources without directives share runs of the preprocessor, and the report is what runs of each
// source alone give: the same preprocessor refusing every shared run (each source then runs
// alone) shows it. Among them, sources that may not share (a directive, __LINE__) and one whose
// shared run fails (an unterminated comment), after which each of that run's sources runs alone.
TEST(IncludeRun, SharedRunsReportAsRunsAlone)
{
  std::string dir = tempdir();
  std::string script = cppscript(dir, "cpp",
                                 "case \" $* \" in *\" -include \"*) echo shared >> runs.log; [ -n \"$ALONE\" ] && exit 1;;\n"
                                 "*) echo alone >> runs.log;; esac\n"
                                 "exec /lib/cpp \"$@\"\n");
  std::vector<std::string> args = {"-p", "-g", "-u", "-w", "-f", "-#", script, "main.f"};
  writefile(dir + "/main.f", "      PROGRAM P\n      CALL S0(1)\n      CALL SD\n      CALL SL\n      CALL SC\n      END\n");
  for (int i = 0; i < 24; i++) {
    std::string n = std::to_string(i);
    std::string body = i < 23 ? "      M = N + K" + n + "\n      CALL S" + std::to_string(i + 1) + "(M)\n"
                              : "      PRINT *, N, unix\n";
    writefile(dir + "/s" + n + ".F", "      SUBROUTINE S" + n + "(N)\n" + body + "      END\n");
    args.push_back("s" + n + ".F");
    if (i == 5) args.push_back("d.F");
    if (i == 11) args.push_back("l.F");
    if (i == 17) args.push_back("c.F");
  }
  writefile(dir + "/d.F", "#define K 2\n      SUBROUTINE SD\n      PRINT *, K\n      END\n");
  writefile(dir + "/l.F", "      SUBROUTINE SL\n      PRINT *, __LINE__, J\n      END\n");
  writefile(dir + "/c.F", "      SUBROUTINE SC\n      X = 1 /* open\n      END\n");
  runresult shared = runquarn(args, {}, dir);
  std::string sharedlog = readfile(dir + "/runs.log");
  unlink((dir + "/runs.log").c_str());
  runresult alone = runquarn(args, {"ALONE=1"}, dir);
  std::string alonelog = readfile(dir + "/runs.log");
  EXPECT_EQ(firstdiff(shared.out, alone.out), "");
  EXPECT_EQ(firstdiff(shared.err, alone.err), "");
  EXPECT_EQ(shared.status, alone.status);
  // The sources shared runs (but c.F's failed: its run's sources ran alone), and each ran alone
  // after the shared runs refused.
  EXPECT_GT(countin(sharedlog, "shared"), 0u) << sharedlog;
  EXPECT_LT(countin(sharedlog, "alone"), 27u) << sharedlog;
  EXPECT_EQ(countin(alonelog, "alone"), 28u) << alonelog;
  EXPECT_EQ(countin(shared.out, "(error from cpp)"), 1u) << shared.out;
  EXPECT_EQ(countin(shared.err, "Nonzero return code running preprocessor"), 1u) << shared.err;
  EXPECT_EQ(countin(shared.out, "#126-"), 24u) << shared.out; // K0 to K22, and J
}

// Many files through the preprocessor, one failing and one stopped at its time bound among them:
// each one's messages come at its own turn, and the files before and after it are analysed.
TEST(IncludeRun, PreprocessorFailureAmongManyAtItsTurn)
{
  struct turns {
    const char *args;
    bool fifo; // waits.F, whose #include waits on a FIFO, goes after a.F
  };
  static const turns sets[] = {{"-u -w", false}, {"-g -u -w -f", true}};
  for (const turns &t : sets) {
    std::string dir = fixtures() + "/ppturns";
    std::vector<std::string> args = splitwords(t.args);
    for (const char *f : {"main.f", "a.F", "waits.F", "b.F", "bad.F", "d.F", "e.F"})
      if (f[0] != 'w' || t.fifo) args.push_back(f);
    if (t.fifo) {
      ASSERT_EQ(mkfifo((dir + "/wait.inc").c_str(), 0600), 0);
      writefile(dir + "/waits.F", "      SUBROUTINE SW\n#include \"wait.inc\"\n      END\n");
    }
    auto t0 = std::chrono::steady_clock::now();
    runresult r = runquarn(args, {}, dir);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<std::string> order = {"NOSETA is used", "NOSETB is used", "(error from cpp) bad.F:",
                                      "NOSETD is used", "NOSETE is used"};
    if (t.fifo) order.insert(order.begin() + 1, "(error from cpp) waits.F: preprocessing stopped, no end within 10 s");
    size_t at = 0;
    for (const std::string &o : order) {
      size_t p = r.out.find(o, at);
      EXPECT_NE(p, std::string::npos) << t.args << ": " << o << " after byte " << at << "\n" << r.out;
      if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(countin(r.out, "(error from cpp)"), t.fifo ? 2u : 1u) << t.args << r.out;
    EXPECT_EQ(countin(r.err, "Nonzero return code running preprocessor"), 1u) << t.args << r.err;
    EXPECT_EQ(countin(r.out + r.err, "#126-"), 4u) << t.args << r.out;
    EXPECT_EQ(r.status, 3) << t.args << r.out << r.err;
    if (t.fifo) {
      EXPECT_LT(secs, 20.0) << t.args; // one wait, the other files' runs beside it
    }
  }
}

// The analyser stopped by a signal while preprocessors run ahead of their files: none of them
// is left running. A preprocessor that stands for them records its process and sleeps; the first
// file's ends at once (the runs ahead start once it has), the second's stops the analyser once the
// others have started, or after a while.
TEST(IncludeRun, NoPreprocessorOutlivesTheRun)
{
  std::string dir = tempdir();
  std::string script = cppscript(dir, "slowcpp",
                                 "[ \"$2\" = first.F ] && exit 0\n"
                                 "if [ \"$2\" = stops.F ]; then\n"
                                 "  n=0; while [ $n -lt 50 ] && [ \"$(cat pids 2>/dev/null | wc -l)\" -lt 3 ]; do sleep 0.1; n=$((n+1)); done\n"
                                 "  p=$$; q=\n"
                                 "  while [ \"$p\" -gt 1 ]; do\n"
                                 "    [ \"$(cat /proc/$p/comm)\" = quarn ] && q=$p\n"
                                 "    p=$(cut -d' ' -f4 /proc/$p/stat)\n"
                                 "  done\n"
                                 "  kill -TERM $q; exit 0\n"
                                 "fi\n"
                                 "echo $$ >> pids\nexec sleep 30\n");
  std::vector<std::string> args = {"-#", script};
  for (const char *f : {"first.F", "stops.F", "s1.F", "s2.F", "s3.F"}) {
    writefile(dir + "/" + f, "      SUBROUTINE S\n      END\n");
    args.push_back(f);
  }
  runresult r = runquarn(args, {}, dir);
  EXPECT_EQ(r.status, -1) << r.out << r.err;
  std::vector<long> pids;
  std::ifstream in(dir + "/pids");
  for (long pid; in >> pid;) pids.push_back(pid);
  if (sysconf(_SC_NPROCESSORS_ONLN) >= 4) {
    EXPECT_EQ(pids.size(), 3u); // the runs ahead started while the second file's ran
  }
  // Gone, or a zombie no one has reaped yet, within two seconds (their sleeps last 30).
  auto gone = [](long pid) {
    std::string stat = readfile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
  };
  for (int i = 0; i < 20; i++) {
    bool all = true;
    for (long pid : pids) all = all && gone(pid);
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (long pid : pids)
    if (!gone(pid)) {
      ADD_FAILURE() << "preprocessor " << pid << " still runs";
      kill((pid_t)pid, SIGKILL);
    }
}
