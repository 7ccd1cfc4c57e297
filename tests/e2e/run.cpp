// Starts the built program in a child process with a clean environment and collects its output.
#include "run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string fixture(const std::string &name) { return std::string(QUARN_FIXTURES) + "/" + name; }

// mkdtemp writes the unique name over the X's in place, so the template has to be a writable
// array. The pointer it gives back leads into that array, and the return copies the text before
// the array goes away.
std::string tempdir()
{
  char templ[] = "/tmp/quarn-e2e-XXXXXX";
  const char *d = mkdtemp(templ);
  return d ? d : "/tmp";
}

std::vector<std::string> splitwords(const std::string &s)
{
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

void writefile(const std::string &path, const std::string &text)
{
  // The unnamed stream is closed at the end of this statement, so the file is complete before a
  // run can read it. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

void writehelpers(const std::string &home)
{
  for (const char *h : {"isobind.lsh", "isoenv.lsh", "ieeea.lsh", "ieeee.lsh", "ieeef.lsh"})
    writefile(home + "/" + h, "");
}

std::vector<std::string> splitlist(const char *list)
{
  std::vector<std::string> out;
  std::string s = list ? list : "";
  // The bound p <= s.size() keeps an empty part after a final '|': "a|" gives "a" and "", while
  // "a|b" ends with p = 4 past size 3. An empty part is found in every report, so one in an absent
  // list always fails. A null or empty list gives no parts.
  for (size_t p = 0; !s.empty() && p <= s.size();) {
    size_t q = s.find('|', p);
    if (q == std::string::npos) q = s.size();
    out.push_back(s.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

size_t countin(const std::string &text, const std::string &what)
{
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count: "aa" is in
  // "aaa" twice.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

// The run's date and time (in the first line and the page heading) and the names of its private
// temporary directory and of the files in it differ from run to run.
static std::string undated(const std::string &text)
{
  static const std::regex dates("Quarn run begins: .*|[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4}  [0-9:]{8}|/tmp/quarn[A-Za-z0-9]{6}(/qv[0-9]{6})?");
  return std::regex_replace(text, dates, "<run>");
}

std::string firstdiff(const std::string &a, const std::string &b)
{
  std::string x = undated(a), y = undated(b);
  if (x == y) return "";
  size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) i++;
  // The search for the line start begins before i, so that a line end at i itself, where one line
  // is shorter, is not taken for it. For "a\nbc" and "a\nbd", i is 3 and from is 2, giving "bc"
  // and "bd". Both texts agree up to i, so from fits both.
  size_t from = x.rfind('\n', i == 0 ? 0 : i - 1);
  from = from == std::string::npos ? 0 : from + 1;
  return "at: " + x.substr(from, x.find('\n', i) - from) + "\nvs: " + y.substr(from, y.find('\n', i) - from);
}

// Runs of blanks and line ends as one blank: message texts wrap where the fixture paths, which
// differ in length from one checkout to another, leave them.
std::string flat(const std::string &text)
{
  std::string out;
  for (char ch : text) {
    bool space = ch == ' ' || ch == '\n';
    // Testing for a blank alone is enough, since line ends are already stored as blanks.
    if (space && !out.empty() && out.back() == ' ') continue;
    out += space ? ' ' : ch;
  }
  return out;
}

std::string readfile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

runresult runquarn(const std::vector<std::string> &args, const std::vector<std::string> &env,
                   const std::string &dir)
{
  std::string cwd = dir.empty() ? tempdir() : dir;
  // Output is captured outside the run's directory, so cases sharing a fixture directory can run
  // in parallel and a run never sees the capture files among its own.
  std::string capture = tempdir();
  std::string outpath = capture + "/stdout", errpath = capture + "/stderr";
  // The child writes to files, not pipes, so the parent can wait first and read afterwards without
  // the child blocking on a full pipe. Failures in the child leave by _exit, which skips the exit
  // handlers and buffered output inherited from the test process.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int o = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // The environment is built from nothing, so settings of the calling shell never reach the run.
    // An entry of env replaces a default of the same name or is added.
    std::vector<std::string> envs = {"PATH=/usr/bin:/bin", "NODEFQXRCFG=1",
                                     std::string("DAVAZARED=") + QUARN_HOME};
    for (const std::string &v : env) {
      std::string name = v.substr(0, v.find('='));
      bool replaced = false;
      for (std::string &cur : envs)
        if (cur.compare(0, name.size() + 1, name + "=") == 0) cur = v, replaced = true;
      if (!replaced) envs.push_back(v);
    }
    // These arrays hold pointers into envs, prog and copy, so none of those strings may change or
    // move before execve.
    std::vector<char *> envp, argv;
    for (std::string &v : envs)
      if (v.back() != '=') envp.push_back(v.data()); // "NAME=" leaves NAME unset
    envp.push_back(nullptr);
    std::string prog = QUARN_BIN;
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (std::string &a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(prog.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int st = 0;
  // The wait must come before the reads, or the captured files could still be incomplete.
  waitpid(pid, &st, 0);
  runresult r;
  r.out = readfile(outpath);
  r.err = readfile(errpath);
  // A run killed by a signal gets -1, and 127 means the child could not enter its directory or
  // start the program.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  unlink(outpath.c_str());
  unlink(errpath.c_str());
  rmdir(capture.c_str());
  return r;
}

std::string withoutoptions(const std::string &out)
{
  std::string kept;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    std::string line = out.substr(pos, nl - pos);
    if (line.find("Command options:") == std::string::npos) kept += line + "\n";
    pos = nl + 1;
  }
  return kept;
}

long tablefigure(const std::string &out, const std::string &row)
{
  size_t at = out.find(row);
  if (at == std::string::npos) return -1;
  size_t eol = out.find('\n', at);
  // The figure is the last word of the row: in "Names used 42\n" the line ends at 13 and the last
  // blank is at 10, which leaves "42".
  size_t sp = out.rfind(' ', eol);
  return std::strtol(out.substr(sp + 1, eol - sp - 1).c_str(), nullptr, 10);
}

void expectparts(const runresult &r, const char *expect, const char *absent, const std::string &what,
                 bool flattened)
{
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << what << "\n" << r.err;
  // Report and parts must be flattened alike, or a part containing a line end could not match.
  std::string out = flattened ? flat(r.out) : r.out;
  for (const std::string &e : splitlist(expect))
    EXPECT_NE(out.find(flattened ? flat(e) : e), std::string::npos) << what << ": " << e << "\n" << r.out;
  for (const std::string &a : splitlist(absent))
    EXPECT_EQ(out.find(flattened ? flat(a) : a), std::string::npos) << what << ": " << a << "\n" << r.out;
}

void expectcounts(const std::string &out, const char *counts, const std::string &what)
{
  std::istringstream in(counts);
  std::string item;
  while (in >> item) {
    size_t colon = item.find(':');
    // The '#' and '-' enclose the whole number, so "136:2" counts "#136-" and not "#1360-". A
    // count of 0 demands that the message is absent.
    std::string msg = "#" + item.substr(0, colon) + "-";
    EXPECT_EQ(countin(out, msg), (size_t)std::stoi(item.substr(colon + 1))) << what << ": " << msg << "\n" << out;
  }
}

void expectfixturecases(const std::string &folder, const fixturecase *cases, size_t n)
{
  for (size_t i = 0; i < n; i++) {
    const fixturecase &c = cases[i];
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(folder + "/" + c.fixture)});
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    else EXPECT_LT(r.status, 3) << c.name << "\n" << r.out; // no ERROR
  }
}
