// Valid programs that compilers accept: every Fortran file of ../shared/corpus/valid and of
// ../shared/corpus/valid-modern (Fortran 2003/2008 statements), beside the repository, is analysed
// alone with -g -u -w -f and must neither crash nor get an ERROR other than 129/130, unless the
// set's list (validcorpus/known.txt, validcorpus/known-modern.txt) names it with the reason of its
// group. Without ../shared the sweep is skipped. Each set's files are split over shards that ctest
// runs side by side.
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

constexpr int SWEEPSHARDS = 8;         // ctest runs the shards in parallel
constexpr rlim_t SWEEPCPUSECONDS = 120; // a run past this much CPU counts as a hang

struct knownfile {
  std::set<std::string> errors; // the ERROR numbers it still gets, as "#N"
  bool crash = false;           // it still crashes
  std::string reason;           // its group
};

struct knownlist {
  std::map<std::string, knownfile> files;
  std::vector<std::string> faults; // lines that break the list's own rules
};

// A set of valid programs: its folder in the shared corpus and the list of its files still known
// to get an ERROR.
struct corpusset {
  const char *folder;
  const char *list;
};

static const corpusset CORPUSSETS[] = {
  {"valid",        "validcorpus/known.txt"},
  {"valid-modern", "validcorpus/known-modern.txt"},
};

static std::string corpusdir(const corpusset &set)
{
  // The fixtures lie in tests/fixtures of the repository; ../shared lies beside the repository.
  return std::string(QUARN_FIXTURES) + "/../../../shared/corpus/" + set.folder;
}

static bool isdir(const std::string &path)
{
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool fortranname(const std::string &name)
{
  auto ends = [&](const char *ext) {
    std::string e = ext;
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".f") || ends(".f90") || ends(".f95") || ends(".f03") || ends(".f08");
}

// The Fortran files below dir, as paths relative to the corpus, sorted.
static void listfiles(const std::string &root, const std::string &rel, std::vector<std::string> &out)
{
  std::string dir = rel.empty() ? root : root + "/" + rel;
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string sub = rel.empty() ? name : rel + "/" + name;
    if (isdir(root + "/" + sub)) listfiles(root, sub, out);
    else if (fortranname(name)) out.push_back(sub);
  }
  closedir(d);
}

// "= reason" opens a group; "path #N ... [crash]" lists a file of it; "#" starts a comment.
static knownlist readknown(const std::string &text)
{
  knownlist k;
  std::istringstream in(text);
  std::string line, reason;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '=') {
      reason = line.size() > 1 ? line.substr(1) : "";
      if (reason.find_first_not_of(' ') == std::string::npos) k.faults.push_back("a group without a reason");
      continue;
    }
    std::istringstream words(line);
    std::string path, w;
    words >> path;
    knownfile f;
    f.reason = reason;
    while (words >> w) {
      if (w == "crash") f.crash = true;
      else if (w.size() > 1 && w[0] == '#') f.errors.insert(w);
      else k.faults.push_back(path + ": not a message number: " + w);
    }
    if (reason.empty()) k.faults.push_back(path + ": listed before any group");
    if (f.errors.empty() && !f.crash) k.faults.push_back(path + ": listed with nothing to expect");
    if (!k.files.emplace(path, f).second) k.faults.push_back(path + ": listed twice");
  }
  return k;
}

struct sweepresult {
  std::set<std::string> errors;
  std::string crash; // what went wrong beyond the messages, empty when nothing
  std::string report;
};

// The ERROR numbers of a report, 129 and 130 (routines called but not defined here) aside; the
// echoed source lines are skipped.
static void errornumbers(const std::string &out, std::set<std::string> &errors)
{
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>') continue;
    for (size_t p = line.find("ERROR #"); p != std::string::npos; p = line.find("ERROR #", p + 1)) {
      size_t b = p + 6, e = line.find('-', b);
      if (e == std::string::npos) continue;
      std::string n = line.substr(b, e - b);
      if (n != "#129" && n != "#130") errors.insert(n);
    }
  }
}

static sweepresult sweepone(const std::string &corpus, const std::string &rel)
{
  size_t slash = rel.rfind('/');
  std::string dir = slash == std::string::npos ? corpus : corpus + "/" + rel.substr(0, slash);
  std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
  runresult r = runquarn({"-g", "-u", "-w", "-f", base}, {}, dir);
  if (r.out.find("exceed 72 columns") != std::string::npos) r = runquarn({"-e", "-g", "-u", "-w", "-f", base}, {}, dir);
  sweepresult s;
  std::string all = r.out + r.err;
  if (r.status < 0) s.crash += "killed by a signal; ";
  // A valid program that stops the run, with or without an ERROR, was not analysed to its end.
  if (r.status == 4) s.crash += "status 4; ";
  if (all.find("internal error") != std::string::npos) s.crash += "internal error; ";
  for (const char *san : {"Sanitizer", "runtime error:", "terminate called"})
    if (all.find(san) != std::string::npos) s.crash += std::string(san) + "; ";
  errornumbers(r.out, s.errors);
  s.report = all;
  return s;
}

static std::string joined(const std::set<std::string> &s)
{
  std::string out;
  for (const std::string &x : s) out += (out.empty() ? "" : " ") + x;
  return out;
}

// A shard of one set: (index into CORPUSSETS, shard number).
class ValidCorpus : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ValidCorpus, NoFalseErrors)
{
  const corpusset &set = CORPUSSETS[std::get<0>(GetParam())];
  std::string corpus = corpusdir(set);
  if (!isdir(corpus)) GTEST_SKIP() << "no " << corpus << " beside the repository: the sweep is skipped";
  knownlist known = readknown(readfile(fixture(set.list)));
  std::vector<std::string> files;
  listfiles(corpus, "", files);
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << corpus;
  // Each run inherits the limit with a fresh count, so a hanging run ends instead of the shard.
  rlimit cpu{SWEEPCPUSECONDS, SWEEPCPUSECONDS};
  setrlimit(RLIMIT_CPU, &cpu);
  for (size_t i = size_t(std::get<1>(GetParam())); i < files.size(); i += SWEEPSHARDS) {
    const std::string &f = files[i];
    sweepresult s = sweepone(corpus, f);
    auto k = known.files.find(f);
    const knownfile *kf = k == known.files.end() ? nullptr : &k->second;
    std::set<std::string> fresh;
    for (const std::string &e : s.errors)
      if (!kf || !kf->errors.count(e)) fresh.insert(e);
    if (!s.crash.empty() && !(kf && kf->crash))
      ADD_FAILURE() << f << ": " << s.crash << "\n" << s.report;
    if (!fresh.empty())
      ADD_FAILURE() << f << ": ERROR " << joined(fresh)
                    << (kf ? std::string(" beyond those ") + set.list + " lists for it" : " in a valid program")
                    << "\n" << s.report;
    if (kf && s.crash.empty() && s.errors.empty())
      std::cout << "note: " << f << " is clean now: take it off " << set.list << "\n";
  }
}

// A shard is named by its set's folder (letters and digits only) and its number: valid_3, validmodern_3.
static std::string shardname(const ::testing::TestParamInfo<std::tuple<int, int>> &info)
{
  std::string name;
  for (const char *c = CORPUSSETS[std::get<0>(info.param)].folder; *c; c++)
    if (isalnum((unsigned char)*c)) name += *c;
  return name + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Shards, ValidCorpus,
                         ::testing::Combine(::testing::Range(0, int(std::size(CORPUSSETS))),
                                            ::testing::Range(0, SWEEPSHARDS)),
                         shardname);

// The lists' own rules: every file in a group with a reason, with something to expect, once; and
// every file still in its corpus.
TEST(ValidCorpusList, EntriesAreWellFormed)
{
  for (const corpusset &set : CORPUSSETS) {
    knownlist known = readknown(readfile(fixture(set.list)));
    EXPECT_FALSE(known.files.empty()) << set.list;
    for (const std::string &fault : known.faults) ADD_FAILURE() << set.list << ": " << fault;
    std::string corpus = corpusdir(set);
    if (!isdir(corpus)) {
      std::cout << "note: no " << corpus << ": the check of " << set.list << " against it is skipped\n";
      continue;
    }
    for (const auto &[path, f] : known.files) {
      struct stat st{};
      EXPECT_EQ(stat((corpus + "/" + path).c_str(), &st), 0) << set.list << " lists a missing file: " << path;
    }
  }
}

TEST(ValidCorpusList, ReaderFindsItsFaults)
{
  knownlist k = readknown("# comment\norphan.f90 #7\n= reason\na.f90 #28 crash\na.f90 #7\nb.f90\nc.f90 x12\n=  \n");
  EXPECT_EQ(k.files.size(), 4u);
  EXPECT_TRUE(k.files["a.f90"].crash);
  EXPECT_EQ(joined(k.files["a.f90"].errors), "#28");
  EXPECT_EQ(k.files["a.f90"].reason, " reason");
  std::string faults;
  for (const std::string &f : k.faults) faults += f + "|";
  for (const char *want : {"orphan.f90: listed before any group", "a.f90: listed twice",
                           "b.f90: listed with nothing to expect", "c.f90: not a message number: x12",
                           "a group without a reason"})
    EXPECT_NE(faults.find(want), std::string::npos) << want << "\n" << faults;
}
