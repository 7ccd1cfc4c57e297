// The C preprocessor hand-off: a source file is run through the preprocessor into a file of the
// run's private temporary directory, within bounds of time, output and memory, the preprocessor's
// complaints are read back from a second one, and the output is opened as the reader's stream and
// removed once the last pass has opened it, so that it vanishes when it is closed. Each source is
// preprocessed once a run, the runs of the files that follow go on beside the reading of it, and
// sources that may share a run go through one (cppbatch.cpp).
#include "reader.h"

#include "../driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A preprocessor that reads a device or waits on a FIFO named by an #include never ends, and one
// that reads /dev/zero fills the memory on the way; the run stops it at these bounds.
constexpr int CPPSECONDS = 10;               // wall time of one run
constexpr rlim_t CPPOUTMAX = (rlim_t)256 << 20; // bytes of each file it writes
constexpr rlim_t CPPMEMMAX = (rlim_t)256 << 20; // address space of each of its processes

// A word for the shell in single quotes; a quote inside is written '\''.
static void putquoted(std::string &out, const char *s)
{
  out += '\'';
  for (; *s; s++) {
    if (*s == '\'') out += "'\\''";
    else out += *s;
  }
  out += '\'';
}

// Words that begin a preprocessor diagnostic after its location ("file:3:1: error: ...").
static const char *const diagkinds[] = {"fatal error", "error", "warning", "note"};

static bool kindat(const char *p)
{
  for (const char *k : diagkinds) {
    size_t n = strlen(k);
    if (strncmp(p, k, n) == 0 && p[n] == ':') return true;
  }
  return false;
}

// Removes every occurrence of a path from the line.
static void dropall(char *line, const char *path)
{
  size_t n = strlen(path);
  if (n == 0) return;
  for (char *p = strstr(line, path); p; p = strstr(p, path)) memmove(p, p + n, strlen(p + n) + 1);
}

int cpperrline(const char *line, const char *const *paths, int npaths)
{
  char text[CPPERRLINE + 1];
  strcpyn(text, line, sizeof text);
  for (int i = 0; i < npaths; i++) dropall(text, paths[i]);
  // The diagnostic proper starts at its kind word: what stands before it is the place it
  // names, and lines without one (context, echoed source, carets) are not diagnostics.
  const char *diag = nullptr;
  for (const char *p = text; *p && !diag; p++)
    if ((p == text || (p[-1] == ' ' && p - text >= 2 && p[-2] == ':')) && kindat(p)) diag = p;
  if (!diag || !strstr(diag, "error")) return 0;
  return strstr(diag, "file") ? 2 : 1;
}

// Reads the error file in the reporting pass; answers false when an error ends the hand-off.
static bool scanerrors(const char *errname, const char *source, const char *outname)
{
  FILE *fp = openregular(errname);
  if (!fp) sysmsg("F-CPPOPN", "can't find file %s\n", errname);
  const char *paths[] = {source, outname, errname};
  char line[CPPERRLINE + 2];
  bool ok = true;
  while (ok && fgets(line, sizeof line, fp)) {
    size_t n = strlen(line);
    bool whole = n > 0 && line[n - 1] == '\n';
    if (whole) line[--n] = 0;
    else
      for (int c = getc(fp); c != EOF && c != '\n'; c = getc(fp)) {} // the rest of a long line
    int kind = cpperrline(line, paths, 3);
    if (kind == 0) continue;
    if (kind == 2) {
      fclose(fp);
      fp = nullptr;
      safeunlink(errname, "cppopn1");
      msgloc(0);
      errmsg(1, "");
      ok = false;
    }
    sysmsg("E-CPP", "(error from cpp) %s", line);
  }
  if (fp) fclose(fp);
  return ok;
}

// The hand-off failed for a reason of its own, already told: the driver's report of the source
// that could not be opened carries no stale system error.
static int failed(const char *source)
{
  setlastfn(source);
  errno = 0;
  return 0;
}

enum cppstop { CPP_ENDED, CPP_TIMEOUT, CPP_OUTFULL };
static const char *const cppstoptext[] = {"", "no end within 10 s", "output beyond 256 MiB"};

// Each run of the preprocessor spends most of its time starting up: the runs of the files a pass
// hands over next start ahead of their turn, this many at most at once (fewer on fewer processors),
// while the reader reads the earlier ones.
constexpr int CPPJOBS = 8; // each may hold CPPMEMMAX, and a shared machine has other work
static_assert(CPPJOBS < MAXCHILDGROUPS); // and the one a turn may start beyond them

static long msleft(const timespec &deadline)
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// Waits for the child until the deadline; answers whether it ended (it is not reaped).
static bool endsby(pid_t pid, const timespec &deadline)
{
  int pfd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (pfd >= 0) {
    int r = 0;
    for (long ms = msleft(deadline); ms > 0; ms = msleft(deadline)) {
      pollfd p = {pfd, POLLIN, 0};
      r = poll(&p, 1, (int)ms);
      if (r >= 0 || errno != EINTR) break;
    }
    close(pfd);
    return r > 0;
  }
  // No process descriptors: look every millisecond.
  for (; msleft(deadline) > 0; usleep(1000)) {
    siginfo_t info{};
    if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return true;
  }
  return false;
}

// The run left behind by its analyser (ended by whatever means) takes its whole group with it.
static void abandoned(int) { kill(0, SIGKILL); }

// The child that watches one run: it leads the run's process group, starts the command through
// the shell under the bounds and holds it to its deadline, killing the group (itself included)
// when it passes. It ends with 0 when the shell did, 1 when not; killed, the run was stopped.
[[noreturn]] static void supervise(const char *cmd, pid_t analyser)
{
  setpgid(0, 0);
  struct sigaction sa{};
  sa.sa_handler = abandoned;
  sigaction(SIGTERM, &sa, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != analyser) abandoned(0);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += CPPSECONDS;
  pid_t pid = fork();
  if (pid < 0) _exit(1);
  if (pid == 0) {
    rlimit out = {CPPOUTMAX, CPPOUTMAX}, mem = {CPPMEMMAX, CPPMEMMAX};
    setrlimit(RLIMIT_FSIZE, &out);
    setrlimit(RLIMIT_AS, &mem);
    execl("/bin/sh", "sh", "-c", cmd, (char *)nullptr);
    _exit(127);
  }
  if (!endsby(pid, deadline)) abandoned(0);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  _exit(status == 0 ? 0 : 1);
}

// What one run of the preprocessor left for a source: the later passes of the run read the same
// output again instead of starting it anew (its output cannot change within a run). The output
// and error files stay in the run's private directory, which goes with the run by whatever exit
// (they are not in the table of temporaries: a run of many sources keeps many of them).
struct cppresult {
  std::string source;               // empty for a shared run
  std::vector<std::string> members; // the sources of a shared run while it runs
  std::string outname;
  std::string errname;              // empty when nothing was said (a shared run's sources)
  std::string shown; // the command the user is told to run
  pid_t pid;         // the run's watcher (and process group) while it runs, 0 once reaped
  int pidfd;         // a descriptor of the watcher to wait on, -1 without one
  int status;        // 0 when the shell ended well
  cppstop stop;      // a bound that stopped it
};
static std::vector<cppresult> cppresults;

// The sources the current pass hands over from its current one on, in its order, and the first
// of them whose run has not been considered for starting ahead.
static std::vector<std::string> cppnext;
static size_t cppahead;

void cppupcoming(const char *const *sources, int n)
{
  cppnext.assign(sources, sources + (n > 0 ? n : 0));
  cppahead = 0;
}

// Sources whose shared run failed: each runs alone, so that what the preprocessor says of it is
// what it says of the source alone.
static std::vector<std::string> cppalone;

static bool listed(const std::vector<std::string> &list, const char *source)
{
  for (const std::string &s : list)
    if (s == source) return true;
  return false;
}

// The index of the source's kept run, or of the shared run it is in, -1 when it has none.
static int cppbefore(const char *source)
{
  for (size_t i = 0; i < cppresults.size(); i++)
    if (cppresults[i].source == source || (cppresults[i].pid && listed(cppresults[i].members, source))) return (int)i;
  return -1;
}

// A preprocessor stopped at a bound fails the hand-off as one that reports an error about a file.
static int stopped(const char *source, cppstop stop)
{
  if (reportpass) {
    msgloc(0);
    errmsg(1, "");
    sysmsg("E-CPP", "(error from cpp) %s: preprocessing stopped, %s", source, cppstoptext[stop]);
  }
  return failed(source);
}

// The command the user is told to run for the source alone.
static std::string alonecommand(const char *source)
{
  std::string cmd = cppcmd;
  cmd += " -traditional ";
  putquoted(cmd, source);
  return cmd;
}

// Starts the command of the run into two fresh temporary files (the input is the command's own);
// the run is kept, ended at once when no watcher could start.
static void cpplaunch(cppresult &&r, std::string cmd)
{
  r.outname = vtmpnam(0);
  r.errname = vtmpnam(0);
  cmd += ' ';
  putquoted(cmd, r.outname.c_str());
  cmd += " > /dev/null 2> ";
  putquoted(cmd, r.errname.c_str());
  r.pidfd = -1;
  r.status = -1;
  r.stop = CPP_ENDED;
  pid_t analyser = getpid();
  r.pid = fork();
  if (r.pid == 0) supervise(cmd.c_str(), analyser);
  if (r.pid < 0) r.pid = 0;
  else {
    setpgid(r.pid, r.pid); // also here, so that a kill finds the group whoever runs first
    regchild(r.pid);
    r.pidfd = (int)syscall(SYS_pidfd_open, r.pid, 0);
  }
  cppresults.push_back(std::move(r));
}

// Starts the preprocessor on the source alone.
static void cppstart(const char *source)
{
  cppresult r;
  r.source = source;
  r.shown = alonecommand(source);
  std::string cmd = r.shown;
  cpplaunch(std::move(r), cmd);
}

// Starts one run of the sources together, each an -include of an empty main file.
static void cppstartshared(std::vector<std::string> &&members)
{
  cppresult r;
  std::string cmd = cppcmd;
  cmd += " -traditional";
  for (const std::string &m : members) {
    cmd += " -include ";
    putquoted(cmd, m.c_str());
  }
  cmd += " /dev/null";
  r.members = std::move(members);
  cpplaunch(std::move(r), cmd);
}

// A shared run ended: its sources take their parts of its output as runs of their own, each
// with nothing said. When it said anything, failed or was stopped, each runs alone instead, from
// the first of them on in the pass's order.
static void cppsettle(size_t i)
{
  cppresult run = std::move(cppresults[i]);
  cppresults[i].members.clear();
  cppresults[i].outname.clear();
  cppresults[i].errname.clear();
  struct stat st;
  bool quiet = run.stop == CPP_ENDED && run.status == 0 && stat(run.errname.c_str(), &st) == 0 && st.st_size == 0;
  std::vector<std::string> outs;
  if (quiet && cppsplit(run.outname.c_str(), run.members, outs))
    for (size_t m = 0; m < run.members.size(); m++) {
      cppresult r;
      r.source = run.members[m];
      r.shown = alonecommand(r.source.c_str());
      r.outname = outs[m];
      r.pid = 0;
      r.pidfd = -1;
      r.status = 0;
      r.stop = CPP_ENDED;
      cppresults.push_back(std::move(r));
    }
  else {
    cppalone.insert(cppalone.end(), run.members.begin(), run.members.end());
    for (size_t k = 0; k < cppahead && k < cppnext.size(); k++)
      if (cppnext[k] == run.members[0]) cppahead = k;
  }
  if (!run.outname.empty()) unlink(run.outname.c_str());
  if (!run.errname.empty()) unlink(run.errname.c_str());
}

// Takes in the ended run: its status, and whether a bound stopped it.
static void cppreap(size_t i)
{
  cppresult &r = cppresults[i];
  int status = 0;
  while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {}
  unregchild(r.pid);
  if (r.pidfd >= 0) close(r.pidfd);
  r.pid = 0;
  r.pidfd = -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) r.stop = CPP_TIMEOUT;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  struct stat st;
  if (r.stop == CPP_ENDED && stat(r.outname.c_str(), &st) == 0 && (rlim_t)st.st_size >= CPPOUTMAX) r.stop = CPP_OUTFULL;
  if (r.stop != CPP_ENDED) {
    // Nothing of a stopped run is read: only the bound is kept.
    safeunlink(r.errname.c_str(), "cppopn5");
    safeunlink(r.outname.c_str(), "cppopn6");
  }
  if (!r.members.empty()) cppsettle(i);
  else if (r.stop == CPP_ENDED) cpplearn(r.outname.c_str(), r.source.c_str(), r.status == 0);
}

static int cppjobs()
{
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n < 1 ? 1 : n > CPPJOBS ? CPPJOBS : (int)n;
}

// A source that follows may start a run: it has none kept and is a regular file (the hand-off
// refuses any other at its turn).
static bool needsrun(const char *source) { return cppbefore(source) < 0 && canopenregular(source); }

// The sources of the next run, from the next that follows on (which has no run and is a regular
// file): it alone when it may not share a run, else it and those after it that may, up to the
// bounds of a shared run and the share of the pass's sources that falls to each of the runs at once.
static std::vector<std::string> cppgroup(int jobs)
{
  std::vector<std::string> group = {cppnext[cppahead++]};
  long bytes = cppsharing() && !listed(cppalone, group[0].c_str()) ? cppshareable(group[0].c_str()) : -1;
  if (bytes < 0) return group;
  size_t want = (cppnext.size() + (size_t)jobs - 1) / (size_t)jobs;
  if (want > (size_t)CPPBATCHFILES) want = CPPBATCHFILES;
  size_t cmdlen = strlen(cppcmd) + group[0].size() + 64;
  while (group.size() < want && cppahead < cppnext.size()) {
    const char *source = cppnext[cppahead].c_str();
    if (listed(group, source) || !needsrun(source)) {
      cppahead++;
      continue;
    }
    long n = listed(cppalone, source) ? -1 : cppshareable(source);
    cmdlen += cppnext[cppahead].size() + 16;
    if (n < 0 || bytes + n > CPPBATCHBYTES || cmdlen > CPPBATCHCMD) break;
    bytes += n;
    group.push_back(cppnext[cppahead++]);
  }
  return group;
}

// Starts the runs of the sources that follow, up to the number at once; one already kept, or
// not a regular file (the hand-off refuses it at its turn), is passed over.
static void cppfill()
{
  int running = 0;
  for (const cppresult &r : cppresults) {
    // The end of the first run of a source alone tells whether runs may be shared: until then
    // it runs by itself.
    if (r.pid && r.members.empty() && cppteaches(r.source.c_str())) return;
    running += r.pid != 0;
  }
  static const int jobs = cppjobs();
  while (running < jobs && cppahead < cppnext.size()) {
    const char *source = cppnext[cppahead].c_str();
    if (!needsrun(source)) {
      cppahead++;
      continue;
    }
    std::vector<std::string> group = cppgroup(jobs);
    if (group.size() > 1) cppstartshared(std::move(group));
    else cppstart(group[0].c_str());
    if (group.size() == 1 && cppteaches(group[0].c_str())) return;
    running++;
  }
}

// Waits until the run at k or another one beside it has ended, and takes in those that did
// (which only adds runs to the table: the indices stay).
static void cppawait(size_t k)
{
  if (cppresults[k].pidfd < 0) {
    // No process descriptor: wait for this one alone.
    cppreap(k);
    return;
  }
  pollfd fds[CPPJOBS + 1];
  size_t who[CPPJOBS + 1];
  nfds_t n = 0;
  for (size_t j = 0; j < cppresults.size() && n < CPPJOBS + 1; j++)
    if (cppresults[j].pid && cppresults[j].pidfd >= 0) {
      fds[n] = {cppresults[j].pidfd, POLLIN, 0};
      who[n++] = j;
    }
  if (poll(fds, n, -1) < 0) {
    if (errno != EINTR) cppreap(k);
    return;
  }
  for (nfds_t j = 0; j < n; j++)
    if (fds[j].revents) cppreap(who[j]);
}

// The source's run once it ended: started now, with the following ones, when it has none yet;
// its part of a shared run once that one ended, or its own run when the shared one failed.
static size_t cpprun(const char *source)
{
  for (;;) {
    int i = cppbefore(source);
    if (i < 0) {
      cppfill();
      i = cppbefore(source);
    }
    if (i < 0) {
      // Not among the sources that follow, or no run may start beside them.
      fflush(stdout);
      cppstart(source);
      i = (int)cppresults.size() - 1;
    }
    if (!cppresults[(size_t)i].pid) return (size_t)i;
    cppfill();
    cppawait((size_t)i);
  }
}

// The whole command, as the warning of a missing output shows it.
static std::string wholecommand(const cppresult &r)
{
  std::string cmd = r.shown;
  cmd += ' ';
  putquoted(cmd, r.outname.c_str());
  cmd += " > /dev/null 2> ";
  putquoted(cmd, r.errname.c_str());
  return cmd;
}

// The hand-off of the source, its output opened when read is set (the reporting pass of a source
// whose statements are replayed only tells what the preprocessor said and answers 1).
static int handoff(const char *source, bool read)
{
  if (!cppcmd || !*cppcmd) return failed(source);
  // The preprocessor would wait on a FIFO or read a device for ever: it gets regular files only.
  FILE *probe = openregular(source);
  if (!probe) {
    setlastfn(source);
    return 0;
  }
  fclose(probe);
  size_t i = cpprun(source);
  if (cppresults[i].stop != CPP_ENDED) return stopped(source, cppresults[i].stop);
  if (!reportpass) {
    int fp = txtopen(cppresults[i].outname.c_str(), 0, nullptr);
    return fp ? fp : failed(source);
  }
  // The reporting pass is the last to read the output: it takes the run over, and the files go
  // once it has them (a source named twice is preprocessed again).
  cppresult r = std::move(cppresults[i]);
  cppresults.erase(cppresults.begin() + (std::ptrdiff_t)i);
  if (r.status != 0) {
    flushreport();
    fflush(stdout);
    fprintf(stderr, "\n***WARNING: Nonzero return code running preprocessor\n"
                    "Recommend running the following command and fix errors:\n%s\n",
            r.shown.c_str());
  }
  // A source of a shared run has nothing said of it (else it ran alone).
  if (!r.errname.empty()) {
    if (!scanerrors(r.errname.c_str(), source, r.outname.c_str())) {
      safeunlink(r.outname.c_str(), "cppopn4");
      return failed(source);
    }
    safeunlink(r.errname.c_str(), "cppopn2");
  }
  if (!read) {
    safeunlink(r.outname.c_str(), "cppopn7");
    return 1;
  }
  int fp = txtopen(r.outname.c_str(), 0, nullptr);
  if (fp) {
    safeunlink(r.outname.c_str(), "cppopn3");
    return fp;
  }
  sysmsg("@W-CPPOPN", "'%s' can't find cpp output %s for source file %s", wholecommand(r).c_str(),
         r.outname.c_str(), source);
  return failed(source);
}

int cppopn(const char *source) { return handoff(source, true); }

bool cppturn(const char *source) { return handoff(source, false) != 0; }
