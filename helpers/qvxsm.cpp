// qvxsm: the magic-comment helper. Reads the list file quarn writes ("INC:" and the preprocessor
// command, then one source path a line), finds the magic comments in those sources and in the
// files they INCLUDE, and writes the suppression file (the list file's name + ".mag"):
// a count, then one "path line message" record per suppressed message.
//
// A magic comment is a Fortran comment whose text begins with "quarn:" and the word "skip",
// followed by message numbers separated by commas or blanks (case does not matter):
//       X = Y + 1   ! quarn: skip 54, 103      silences 54 and 103 on this line
// C     quarn: skip 54                         a comment line: silences 54 on the next line
//       ! quarn: skip 54                       likewise, in either source form
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct record {
  std::string path;
  long line;
  int msg;
};

constexpr int MAXINCDEPTH = 10; // nested INCLUDE files followed, as deep as quarn reads them

static std::vector<record> records;
static std::vector<std::string> incdirs; // the -I directories of the preprocessor command
static std::set<std::pair<dev_t, ino_t>> scanned;

static bool isfreeform(const std::string &path)
{
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  for (char &c : ext) c = (char)tolower((unsigned char)c);
  return ext == "f90" || ext == "f95" || ext == "f03" || ext == "f08";
}

// The position of the '!' that starts a trailing comment, outside character constants; -1 none.
static long bangpos(const std::string &line, size_t from, bool fixed)
{
  bool tabform = line.find('\t') < 6;
  char quote = 0;
  for (size_t i = from; i < line.size(); i++) {
    char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') quote = c;
    else if (c == '!' && !(fixed && !tabform && i == 5)) return (long)i;
  }
  return -1;
}

// The message numbers of a magic comment's text; empty when the text is no magic comment.
static std::vector<int> magicnumbers(const char *text)
{
  std::vector<int> nums;
  while (*text == ' ' || *text == '\t') text++;
  if (strncasecmp(text, "quarn:", 6) != 0) return nums;
  text += 6;
  while (*text == ' ' || *text == '\t') text++;
  if (strncasecmp(text, "skip", 4) != 0) return nums;
  text += 4;
  for (;;) {
    while (*text == ' ' || *text == '\t' || *text == ',') text++;
    if (*text < '0' || *text > '9') break;
    long n = 0;
    while (*text >= '0' && *text <= '9') {
      if (n < 100000) n = n * 10 + (*text - '0');
      text++;
    }
    if (n >= 1 && n <= 999) nums.push_back((int)n);
  }
  return nums;
}

static std::string dirof(const std::string &path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

static bool exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file an INCLUDE line names, searched beside the including file, then in the -I
// directories; empty when the line is no INCLUDE line or the file is not found.
static std::string includename(const std::string &line, size_t from, const std::string &dir)
{
  size_t i = line.find_first_not_of(" \t", from);
  if (i == std::string::npos || strncasecmp(line.c_str() + i, "include", 7) != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '\'' && line[i] != '"')) return "";
  size_t end = line.find(line[i], i + 1);
  if (end == std::string::npos) return "";
  std::string name = line.substr(i + 1, end - i - 1);
  if (name.empty()) return "";
  if (name[0] == '/') return exists(name) ? name : "";
  if (exists(dir + name)) return dir + name;
  for (const std::string &d : incdirs) {
    std::string p = d + (d.back() == '/' ? "" : "/") + name;
    if (exists(p)) return p;
  }
  return exists(name) ? name : "";
}

// Opens a regular file for reading, judged on the opened descriptor: a FIFO or a device would block
// the scan or never end, and quarn itself refuses them as sources.
static FILE *openregular(const std::string &path, struct stat *st)
{
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE *fp = fdopen(fd, "r");
  if (!fp) close(fd);
  return fp;
}

static void scanfile(const std::string &path, int depth)
{
  // A path with a blank cannot be written as one field of the suppression file.
  if (path.find_first_of(" \t\n") != std::string::npos) return;
  struct stat st;
  FILE *fp = openregular(path, &st);
  if (!fp) return;
  if (!scanned.insert({st.st_dev, st.st_ino}).second) {
    fclose(fp);
    return;
  }
  bool fixed = !isfreeform(path);
  std::vector<int> pending; // numbers of magic comment lines, for the next statement line
  std::string line;
  long lineno = 0;
  int c;
  do {
    line.clear();
    while ((c = getc(fp)) != EOF && c != '\n') line += (char)c;
    if (c == EOF && line.empty()) break;
    lineno++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    bool commentline = first == std::string::npos || line[first] == '!' ||
                       (fixed && (line[0] == 'C' || line[0] == 'c' || line[0] == '*'));
    if (commentline) {
      if (first == std::string::npos) continue;
      size_t text = line[first] == '!' ? first + 1 : 1;
      for (int n : magicnumbers(line.c_str() + text)) pending.push_back(n);
      continue;
    }
    for (int n : pending) records.push_back({path, lineno, n});
    pending.clear();
    long bang = bangpos(line, 0, fixed);
    if (bang >= 0)
      for (int n : magicnumbers(line.c_str() + bang + 1)) records.push_back({path, lineno, n});
    if (depth < MAXINCDEPTH) {
      std::string inc = includename(line.substr(0, bang >= 0 ? bang : line.size()), fixed ? 6 : 0, dirof(path));
      if (!inc.empty()) scanfile(inc, depth + 1);
    }
  } while (c != EOF);
  fclose(fp);
}

static void readincdirs(const std::string &cmd)
{
  size_t i = 0;
  while ((i = cmd.find_first_not_of(" \t", i)) != std::string::npos) {
    size_t end = cmd.find_first_of(" \t", i);
    std::string word = cmd.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (word.size() > 2 && word.compare(0, 2, "-I") == 0) incdirs.push_back(word.substr(2));
    i = end;
  }
}

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: qvxsm list-file\n");
    return 2;
  }
  FILE *list = fopen(argv[1], "r");
  if (!list) {
    perror(argv[1]);
    return 1;
  }
  std::vector<std::string> sources;
  std::string line;
  int c;
  bool firstline = true;
  do {
    line.clear();
    while ((c = getc(list)) != EOF && c != '\n') line += (char)c;
    if (firstline && line.compare(0, 4, "INC:") == 0) readincdirs(line.substr(4));
    else if (!line.empty()) sources.push_back(line);
    firstline = false;
  } while (c != EOF);
  fclose(list);
  for (const std::string &s : sources) scanfile(s, 0);
  std::string out = std::string(argv[1]) + ".mag";
  FILE *fp = fopen(out.c_str(), "w");
  if (!fp) {
    perror(out.c_str());
    return 1;
  }
  fprintf(fp, "%zu\n", records.size());
  for (const record &r : records) fprintf(fp, "%s %ld %d\n", r.path.c_str(), r.line, r.msg);
  if (fclose(fp) != 0) {
    perror(out.c_str());
    return 1;
  }
  return 0;
}
