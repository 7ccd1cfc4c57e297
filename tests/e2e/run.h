// Runs the built quarn with a clean environment and captures its output and exit status.
#pragma once

#include <string>
#include <vector>

struct runresult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status;       // exit status, or -1 when it did not exit normally
};

// args: the words after the program name. env: NAME=VALUE settings over the defaults
// (NODEFQXRCFG=1 and DAVAZARED naming the built home); "NAME=" leaves NAME unset. dir: the working directory (a fresh temporary one when empty).
runresult runquarn(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                   const std::string &dir = "");

std::string fixture(const std::string &name);          // path of tests/fixtures/NAME
std::string tempdir();                                  // a fresh directory for one case
std::vector<std::string> splitwords(const std::string &s); // words separated by blanks
void writefile(const std::string &path, const std::string &text);
// The five helper sources of the intrinsic modules, empty, which a home must hold for any run
// that gets as far as the file list.
void writehelpers(const std::string &home);
std::string readfile(const std::string &path);
// The report without its "Command options:" line, which names the switches given.
std::string withoutoptions(const std::string &out);
std::vector<std::string> splitlist(const char *list); // the parts of a '|'-separated list
size_t countin(const std::string &text, const std::string &what);
// The first line where two reports part, empty when they are the same but for the run's date and
// time and the names of its private temporary files.
std::string firstdiff(const std::string &a, const std::string &b);
std::string flat(const std::string &text); // runs of blanks and line ends as one blank
// The figure of a row of the internal-table statistics (-Z tables), -1 when missing.
long tablefigure(const std::string &out, const std::string &row);
// Checks "N:k ..." (message N raised k times, as "#N-") against a report; what names the case.
void expectcounts(const std::string &out, const char *counts, const std::string &what);
// A fixture of a folder under tests/fixtures run with the full check: what the case shows, its
// "N:k ..." message counts and its status, -1 for any status below 3 (no ERROR).
struct fixturecase {
  const char *name;
  const char *fixture;
  const char *counts;
  int status;
};
// Runs each case and checks it ended without an internal error, with its counts and status.
void expectfixturecases(const std::string &folder, const fixturecase *cases, size_t n);
// Checks a run ended without an internal error, that every part of the '|'-separated list expect
// is in its report and no part of absent is; flattened, runs of blanks and line ends match as one.
void expectparts(const runresult &r, const char *expect, const char *absent, const std::string &what,
                 bool flattened = false);
