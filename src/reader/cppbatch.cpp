// Sources that share one run of the preprocessor: a source with no directive and no name whose
// meaning depends on the file it stands in cannot change what the preprocessor does to the next,
// so several such sources go through one run, each as an -include of an empty file, and the output
// is split into what each one's own run gives: the prelude a run of a single source wrote, then
// the source's lines with its own name in their line markers.
#include "reader.h"

#include "../driver/driver.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// How one run of a single source began, learnt from the first that ran well: its first line's
// number ("# 0 "), the lines up to its return from the command line, and its main file's mark
// ("# 1 "). Without that shape (another preprocessor) no run is shared.
enum cpplearnt { CL_UNKNOWN, CL_SHARE, CL_ALONE };
static cpplearnt learnt = CL_UNKNOWN;
static std::string firstmark, prelude, mainmark;

constexpr size_t PRELUDEMAX = 64 << 10; // bytes of a run's output read for its prelude

// A name that stands in the preprocessor's line markers as it is given: no quoting or escapes.
static bool plainname(const char *s)
{
  if (!*s || *s == '-') return false;
  for (; *s; s++)
    if (!isalnumc((unsigned char)*s) && !strchr("_./+-", *s)) return false;
  return true;
}

// Whether the text may share a run: no line that begins a directive ('#', or its digraph and
// trigraph), no directive behind a comment, no NUL, and no "_Pragma" or "__X" (__FILE__,
// __COUNTER__, __INCLUDE_LEVEL__ and their like say where and how often they stand).
static bool sharedtext(const char *p, size_t n)
{
  bool hash = false, comment = false, linestart = true;
  for (size_t i = 0; i < n; i++) {
    char c = p[i];
    if (c == '\n') {
      linestart = true;
      continue;
    }
    if (linestart) {
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') continue;
      if (c == '#' || (c == '%' && i + 1 < n && p[i + 1] == ':')) return false;
      linestart = false;
    }
    switch (c) {
    case 0: return false;
    case '#': hash = true; break;
    case '/': comment = comment || (i + 1 < n && p[i + 1] == '*'); break;
    case '?':
      if (i + 2 < n && p[i + 1] == '?' && p[i + 2] == '=') return false;
      break;
    case '_':
      if (i + 2 < n && p[i + 1] == '_' && p[i + 2] >= 'A' && p[i + 2] <= 'Z') return false;
      if (n - i >= 7 && memcmp(p + i, "_Pragma", 7) == 0) return false;
      break;
    default: break;
    }
  }
  return !(hash && comment);
}

// The whole file in the buffer, sized to it; false when it cannot be read or holds more than max.
static bool readupto(const char *path, size_t max, std::vector<char> &buf)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  size_t n = 0;
  bool ok = fd >= 0 && readwhole(fd, (size_t)st.st_size, max, buf, &n) && n <= max;
  if (fd >= 0) close(fd);
  buf.resize(ok ? n : 0);
  return ok;
}

// At most max bytes of the head of the file in the buffer; false when it cannot be read.
static bool readhead(const char *path, size_t max, std::vector<char> &buf)
{
  struct stat st;
  int fd = openregularfd(path, &st);
  if (fd < 0) return false;
  buf.resize(max);
  size_t got = 0;
  while (got < max) {
    ssize_t r = read(fd, buf.data() + got, max - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += (size_t)r;
  }
  close(fd);
  buf.resize(got);
  return true;
}

static std::vector<char> textbuf; // a source or an output being looked at, reused

long cppshareable(const char *source)
{
  if (learnt != CL_SHARE || !plainname(source) || !readupto(source, CPPBATCHBYTES, textbuf)) return -1;
  return sharedtext(textbuf.data(), textbuf.size()) ? (long)textbuf.size() : -1;
}

bool cppsharing() { return learnt == CL_SHARE; }

bool cppteaches(const char *source) { return learnt == CL_UNKNOWN && plainname(source); }

// The line of the text at *at (without its newline), *at moved past it; false at the end.
static bool nextline(const std::vector<char> &t, size_t *at, const char **line, size_t *len)
{
  if (*at >= t.size()) return false;
  const char *s = t.data() + *at;
  const char *nl = (const char *)memchr(s, '\n', t.size() - *at);
  if (!nl) return false; // a run's output ends its lines
  *line = s;
  *len = (size_t)(nl - s);
  *at += *len + 1;
  return true;
}

static bool equals(const char *s, size_t n, const std::string &t) { return n == t.size() && memcmp(s, t.data(), n) == 0; }

// The length of a line marker's head "# 12 " ahead of its quoted name, 0 when it is none.
static size_t markhead(const char *s, size_t n)
{
  if (n < 4 || s[0] != '#' || s[1] != ' ') return 0;
  size_t i = 2;
  while (i < n && s[i] >= '0' && s[i] <= '9') i++;
  return i > 2 && i + 1 < n && s[i] == ' ' && s[i + 1] == '"' ? i + 1 : 0;
}

// A marker "head" "name" rest: the name's bounds when it is one.
static bool markname(const char *s, size_t n, size_t *from, size_t *to)
{
  size_t h = markhead(s, n);
  if (!h) return false;
  const char *q = (const char *)memchr(s + h + 1, '"', n - h - 1);
  if (!q) return false;
  *from = h + 1;
  *to = (size_t)(q - s);
  return true;
}

// Runs alone that failed without output before none is shared: a preprocessor that never writes
// one would else hold every run back behind the one before.
constexpr int CPPLESSONS = 3;

void cpplearn(const char *outname, const char *source, bool ok)
{
  static int failures = 0;
  if (learnt != CL_UNKNOWN || !plainname(source)) return;
  std::vector<char> t;
  bool read = readhead(outname, PRELUDEMAX, t);
  // A run that failed and wrote nothing shows no shape: the next one may.
  if (!read && !ok && ++failures < CPPLESSONS) return;
  learnt = CL_ALONE;
  if (!read) return;
  size_t at = 0, len = 0, from = 0, to = 0;
  const char *line = nullptr;
  std::string src = source;
  // "# 0 "source"", "# 0 "<built-in>"", ... "# 0 "<command-line>" 2", "# 1 "source"".
  if (!nextline(t, &at, &line, &len) || !markname(line, len, &from, &to) || to + 1 != len ||
      std::string(line + from, to - from) != src)
    return;
  std::string first(line, from - 1);
  size_t start = at;
  if (!nextline(t, &at, &line, &len) || !equals(line, len, first + "\"<built-in>\"")) return;
  std::string ret = first + "\"<command-line>\" 2";
  while (nextline(t, &at, &line, &len) && !equals(line, len, ret)) {}
  if (at > t.size() || !equals(line, len, ret)) return;
  size_t end = at;
  if (!nextline(t, &at, &line, &len) || !markname(line, len, &from, &to) || to + 1 != len ||
      std::string(line + from, to - from) != src)
    return;
  firstmark = first;
  prelude.assign(t.data() + start, end - start);
  mainmark.assign(line, from - 1);
  learnt = CL_SHARE;
}

// Writes one source's output: its first mark, the prelude, its main mark, then its lines.
static bool writemember(const std::string &name, const std::string &src, const std::vector<char> &body)
{
  FILE *fp = fopen(name.c_str(), "wb");
  if (!fp) return false;
  std::string head = firstmark + '"' + src + "\"\n" + prelude + mainmark + '"' + src + "\"\n";
  bool ok = fwrite(head.data(), 1, head.size(), fp) == head.size() &&
            (body.empty() || fwrite(body.data(), 1, body.size(), fp) == body.size());
  return fclose(fp) == 0 && ok;
}

// One member's lines up to the return to the command line, its markers given the source's own
// name; false when a line is not what a run of the source alone would write.
static bool memberbody(const std::vector<char> &t, size_t *at, const std::string &src, std::vector<char> &body)
{
  const char *line = nullptr;
  size_t len = 0, from = 0, to = 0;
  if (!nextline(t, at, &line, &len) || !markname(line, len, &from, &to)) return false;
  std::string name(line + from, to - from);
  if ((name != src && name != "./" + src) || !equals(line, len, mainmark + '"' + name + "\" 1")) return false;
  std::string ret = firstmark + "\"<command-line>\" 2";
  body.clear();
  for (;;) {
    if (!nextline(t, at, &line, &len)) return false;
    if (equals(line, len, ret)) return true;
    if (len > 0 && line[0] == '#') {
      // Only the source's own line markers: its text has no line of its own beginning so.
      if (!markname(line, len, &from, &to) || std::string(line + from, to - from) != name) return false;
      body.insert(body.end(), line, line + from);
      body.insert(body.end(), src.begin(), src.end());
      body.insert(body.end(), line + to, line + len);
    } else {
      body.insert(body.end(), line, line + len);
    }
    body.push_back('\n');
  }
}

bool cppsplit(const char *outname, const std::vector<std::string> &members, std::vector<std::string> &outs)
{
  outs.clear();
  if (learnt != CL_SHARE || !readupto(outname, 4 * CPPBATCHBYTES + PRELUDEMAX, textbuf)) return false;
  size_t at = 0, len = 0;
  const char *line = nullptr;
  if (!nextline(textbuf, &at, &line, &len) || !equals(line, len, firstmark + "\"/dev/null\"")) return false;
  if (textbuf.size() - at < prelude.size() || memcmp(textbuf.data() + at, prelude.data(), prelude.size()) != 0) return false;
  at += prelude.size();
  std::vector<char> body;
  for (const std::string &src : members) {
    if (!memberbody(textbuf, &at, src, body)) break;
    outs.push_back(vtmpnam(0));
    if (!writemember(outs.back(), src, body)) break;
  }
  if (outs.size() == members.size()) return true;
  for (const std::string &o : outs) unlink(o.c_str());
  outs.clear();
  return false;
}
