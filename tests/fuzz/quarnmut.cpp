// Mutator of the fuzzing run: reads a Fortran source and writes a damaged copy, the damage chosen
// from the seed alone, so that a failing input can be made again. Lines are deleted, duplicated
// and swapped, the text cut at a byte, tokens, deep nests, long names, lines and designator
// chains, huge constants and odd bytes put in.
//
//   quarnmut SEED IN OUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr size_t OUTMAX = 8u << 20;   // bytes written at most: the analyser is to be hurt, not the disk
constexpr int MUTMAX = 4;             // mutations on one input
constexpr int FIXEDTEXT = 66;         // characters of a fixed-form line after column 6
constexpr int FREETEXT = 120;         // characters of a free-form line before its '&'

// splitmix64: small, fast, and the same on every machine.
struct rng {
  uint64_t s;
  uint64_t next()
  {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return n ? (size_t)(next() % n) : 0; }
  bool chance(int percent) { return below(100) < (size_t)percent; }
};

struct source {
  std::string text;
  bool freeform;
};

// ---- lines ---------------------------------------------------------------------------------

static std::vector<std::string> lines(const std::string &t)
{
  std::vector<std::string> out;
  size_t p = 0;
  while (p < t.size()) {
    size_t q = t.find('\n', p);
    if (q == std::string::npos) q = t.size();
    out.push_back(t.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

static std::string join(const std::vector<std::string> &ls)
{
  std::string t;
  for (const std::string &l : ls) t += l + "\n";
  return t;
}

// Where a new line may go: before any line or at the end.
static size_t linestart(const std::string &t, rng &r)
{
  std::vector<std::string> ls = lines(t);
  size_t k = r.below(ls.size() + 1), p = 0;
  for (size_t i = 0; i < k && i < ls.size(); i++) p += ls[i].size() + 1;
  return p < t.size() ? p : t.size();
}

// One statement as lines of the file's form, continued where it is long; a leading number and
// blank make its label.
static std::string statement(const std::string &text, bool freeform)
{
  size_t digits = text.find_first_not_of("0123456789");
  if (!freeform && digits > 0 && digits <= 5 && digits < text.size() && text[digits] == ' ') {
    std::string rest = statement(text.substr(digits + 1), false);
    return text.substr(0, digits) + rest.substr(digits);
  }
  std::string out;
  size_t width = freeform ? FREETEXT : FIXEDTEXT;
  for (size_t p = 0; p < text.size() || p == 0; p += width) {
    std::string piece = text.substr(p, width);
    bool more = p + width < text.size();
    if (freeform) out += (p ? "&" : "") + piece + (more ? "&" : "") + "\n";
    else out += (p ? "     &" : "      ") + piece + "\n";
    if (text.empty()) break;
  }
  return out;
}

static void insertlines(source &s, const std::string &block, rng &r)
{
  s.text.insert(linestart(s.text, r), block);
}

// ---- the mutations -------------------------------------------------------------------------

static void dellines(source &s, rng &r)
{
  std::vector<std::string> ls = lines(s.text);
  if (ls.empty()) return;
  size_t at = r.below(ls.size()), n = 1 + r.below(r.chance(80) ? 1 : 20);
  ls.erase(ls.begin() + (long)at, ls.begin() + (long)std::min(ls.size(), at + n));
  s.text = join(ls);
}

static void duplines(source &s, rng &r)
{
  std::vector<std::string> ls = lines(s.text);
  if (ls.empty()) return;
  size_t at = r.below(ls.size()), times = r.chance(80) ? 1 : 1 + r.below(200);
  ls.insert(ls.begin() + (long)at, times, ls[at]);
  s.text = join(ls);
}

static void swaplines(source &s, rng &r)
{
  std::vector<std::string> ls = lines(s.text);
  if (ls.size() < 2) return;
  std::swap(ls[r.below(ls.size())], ls[r.below(ls.size())]);
  s.text = join(ls);
}

static void truncate(source &s, rng &r) { s.text.resize(r.below(s.text.size() + 1)); }

static const char *const tokens[] = {
  "(", ")", "((", "))", ",", "=", "==", "=>", "::", ":", ";", "%", "&", "'", "\"", "!", "*", "**",
  "/", "//", "(/", "/)", "[", "]", ".", ".AND.", ".NOT.", ".EQ.", ".FOO.", "_", "_8", "1H", "12H",
  "0", "1", "-1", "1.5E", "1.D0", "Z'FF'", "B'", "X", "ALLOCATABLE", "CALL", "CASE", "CHARACTER*",
  "COMMON", "CONTAINS", "DATA", "DIMENSION", "DO", "ELSE", "END", "ENTRY", "EQUIVALENCE", "EXTERNAL",
  "FORMAT(", "FUNCTION", "GOTO", "IF", "IMPLICIT", "INCLUDE", "INTEGER", "INTERFACE", "MODULE",
  "NAMELIST", "PARAMETER", "POINTER", "PROCEDURE", "PROGRAM", "RECORD", "RESULT", "SEQUENCE",
  "STRUCTURE", "SUBROUTINE", "THEN", "TYPE", "USE", "WHERE", "FORALL", "SELECT", "KIND=", "LEN=",
  "%VAL(", "%LOC(", "#define X", "$INCLUDE", "%INCLUDE", "!HPF$", "CHPF$", "\t", " ",
};

static void token(source &s, rng &r)
{
  const char *t = tokens[r.below(sizeof tokens / sizeof tokens[0])];
  s.text.insert(r.below(s.text.size() + 1), t);
}

// Nested parentheses, constructors or implied DOs, n deep, within one statement.
static std::string nest(int kind, size_t n, bool closed)
{
  static const char *const open[] = {"(", "(/", "[", "(A(", "(("};
  static const char *const close[] = {")", "/)", "]", "))", ",I=1,2)"};
  std::string x;
  for (size_t i = 0; i < n; i++) x += open[kind];
  x += "1";
  if (closed)
    for (size_t i = 0; i < n; i++) x += close[kind];
  return x;
}

static size_t depth(rng &r)
{
  static const size_t depths[] = {20, 60, 200, 1000, 5000, 30000};
  return depths[r.below(sizeof depths / sizeof depths[0])];
}

static void deepnest(source &s, rng &r)
{
  std::string x = nest((int)r.below(5), depth(r), r.chance(85));
  static const char *const heads[] = {"X = ", "PRINT *, ", "CALL S(", "IF ", "DATA X/", "Y(1) = "};
  std::string head = heads[r.below(sizeof heads / sizeof heads[0])];
  if (r.chance(50)) insertlines(s, statement(head + x, s.freeform), r);
  else s.text.insert(r.below(s.text.size() + 1), x);
}

// Construct openers with their closers, n deep; now and then a closer is lost.
static void deepconstructs(source &s, rng &r)
{
  static const char *const pairs[][2] = {
    {"IF (L) THEN", "END IF"},       {"DO I = 1, 2", "END DO"},       {"DO WHILE (L)", "END DO"},
    {"SELECT CASE (I)\nCASE (1)", "END SELECT"}, {"WHERE (M)", "END WHERE"}, {"BLOCK", "END BLOCK"},
    {"FORALL (I = 1:2)", "END FORALL"}, {"DO 10 I = 1, 2", "10 CONTINUE"}, {"INTERFACE", "END INTERFACE"},
    {"TYPE T", "END TYPE"},          {"STRUCTURE /S/", "END STRUCTURE"}, {"SUBROUTINE S", "END"},
  };
  const char *const *p = pairs[r.below(sizeof pairs / sizeof pairs[0])];
  size_t n = depth(r) / (r.chance(50) ? 1 : 10) + 1;
  bool lose = r.chance(20);
  std::string block;
  auto put = [&](const std::string &stmts) {
    for (const std::string &l : lines(stmts)) block += statement(l, s.freeform);
  };
  for (size_t i = 0; i < n; i++) put(p[0]);
  put("X = 1");
  for (size_t i = 0; i < n; i++)
    if (!lose || i != n / 2) put(p[1]);
  insertlines(s, block, r);
}

static std::string name(size_t n, rng &r)
{
  std::string x(1, (char)('A' + r.below(26)));
  while (x.size() < n) x += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[r.below(37)];
  return x;
}

static void longname(source &s, rng &r)
{
  static const size_t lens[] = {31, 32, 56, 57, 63, 64, 100, 255, 256, 1000, 32000};
  std::string x = name(lens[r.below(sizeof lens / sizeof lens[0])], r);
  if (r.chance(50)) insertlines(s, statement((r.chance(50) ? "INTEGER, PARAMETER :: " : "") + x + " = 1", s.freeform), r);
  else s.text.insert(r.below(s.text.size() + 1), x);
}

static void longline(source &s, rng &r)
{
  static const size_t lens[] = {73, 133, 200, 1000, 40000, 300000};
  size_t n = lens[r.below(sizeof lens / sizeof lens[0])];
  static const char *const fill[] = {"A", "A+", "1,", "'", "&", " ", "(", "X%"};
  const char *f = fill[r.below(sizeof fill / sizeof fill[0])];
  std::string x = "      X = ";
  while (x.size() < n) x += f;
  insertlines(s, x + "\n", r);
}

// A unit with a type that holds itself, used through a designator n components long.
static void chain(source &s, rng &r)
{
  size_t n = depth(r) / 5 + 2;
  static const char *const attrs[] = {", POINTER", ", ALLOCATABLE", ""};
  std::string unit;
  auto put = [&](const std::string &stmt) { unit += statement(stmt, s.freeform); };
  put("SUBROUTINE ZZCHN");
  put("TYPE T");
  put(std::string("TYPE(T)") + attrs[r.below(3)] + " :: P");
  put("TYPE(U), POINTER :: Q");
  put("INTEGER :: V");
  put("END TYPE");
  put("TYPE U");
  put("TYPE(T), POINTER :: P");
  put("END TYPE");
  put("TYPE(T) :: X");
  std::string d = "X";
  // From a T: P is a T, Q a U; from a U only P, a T.
  auto atu = [&]() { return d.size() > 2 && d.compare(d.size() - 2, 2, "%Q") == 0; };
  for (size_t i = 0; i < n; i++) d += atu() || r.chance(70) ? "%P" : "%Q";
  if (atu()) d += "%P";
  static const char *const uses[] = {"NULLIFY(", "CALL Y(", "Z = ", "ALLOCATE("};
  const char *u = uses[r.below(sizeof uses / sizeof uses[0])];
  put(u + d + (u[strlen(u) - 1] == '(' ? ")" : "%V"));
  put(d + "%V = 1");
  put("END");
  if (r.chance(50)) s.text += unit;
  else insertlines(s, unit, r);
}

static void hugeconst(source &s, rng &r)
{
  static const char *const huge[] = {
    "99999999999999999999999999999", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
    "2147483648", "4294967296", "1E999999", "1.0D+4000", "1.0E-99999", "1_99", "2**62", "2**63",
    "HUGE(1_8)", "(-9223372036854775807-1)", "999999999H", "123456789012345678901234567890_8",
    "Z'FFFFFFFFFFFFFFFFFFFF'", "O'7777777777777777777777'", "1D308*1D308", "0.0/0.0",
  };
  std::string c = huge[r.below(sizeof huge / sizeof huge[0])];
  // In place of a run of digits when there is one, else anywhere.
  std::vector<size_t> digits;
  for (size_t i = 0; i < s.text.size(); i++)
    if (s.text[i] >= '0' && s.text[i] <= '9' && (i == 0 || s.text[i - 1] < '0' || s.text[i - 1] > '9')) digits.push_back(i);
  if (digits.empty() || r.chance(20)) {
    static const char *const heads[] = {"CHARACTER(LEN=", "INTEGER X(", "DIMENSION A(1:", "PARAMETER (N = ", "X = "};
    const char *h = heads[r.below(sizeof heads / sizeof heads[0])];
    std::string stmt = std::string(h) + c + (h[strlen(h) - 1] == ' ' ? "" : ")") + (h[0] == 'C' ? " :: C = 'A'" : "");
    insertlines(s, statement(stmt, s.freeform), r);
    return;
  }
  size_t at = digits[r.below(digits.size())], end = at;
  while (end < s.text.size() && s.text[end] >= '0' && s.text[end] <= '9') end++;
  s.text.replace(at, end - at, c);
}

static void oddbytes(source &s, rng &r)
{
  size_t n = 1 + r.below(8);
  for (size_t i = 0; i < n; i++) {
    char c;
    switch (r.below(5)) {
    case 0: c = 0; break;
    case 1: c = 0x1a; break;
    case 2: c = '\r'; break;
    case 3: c = (char)(0x80 + r.below(0x80)); break;
    default: c = "\t\f\v\b\x7f"[r.below(5)]; break;
    }
    size_t at = r.below(s.text.size() + 1);
    if (r.chance(30) && at < s.text.size()) s.text[at] = c;
    else s.text.insert(at, 1, c);
  }
}

typedef void (*mutation)(source &, rng &);
static const mutation mutations[] = {
  dellines, duplines, swaplines, truncate, token, token, deepnest, deepconstructs,
  longname, longline, chain, hugeconst, oddbytes, oddbytes,
};

// ---- the tool ------------------------------------------------------------------------------

static bool readall(const char *path, std::string &out)
{
  FILE *fp = fopen(path, "rb");
  if (!fp) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
  fclose(fp);
  return true;
}

static bool freename(const char *path)
{
  const char *dot = strrchr(path, '.');
  if (!dot) return false;
  std::string ext = dot + 1;
  for (char &c : ext) c = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == "f90" || ext == "f95" || ext == "f03" || ext == "f08";
}

int main(int argc, char **argv)
{
  if (argc != 4) {
    fprintf(stderr, "usage: quarnmut SEED IN OUT\n");
    return 2;
  }
  source s;
  if (!readall(argv[2], s.text)) {
    fprintf(stderr, "quarnmut: can't read %s\n", argv[2]);
    return 2;
  }
  s.freeform = freename(argv[2]);
  rng r{strtoull(argv[1], nullptr, 10) * 0x2545f4914f6cdd1dull + 1};
  int n = 1 + (int)r.below(MUTMAX);
  for (int i = 0; i < n && s.text.size() < OUTMAX; i++) mutations[r.below(sizeof mutations / sizeof mutations[0])](s, r);
  if (s.text.size() > OUTMAX) s.text.resize(OUTMAX);
  FILE *fp = fopen(argv[3], "wb");
  if (!fp || fwrite(s.text.data(), 1, s.text.size(), fp) != s.text.size() || fclose(fp) != 0) {
    fprintf(stderr, "quarnmut: can't write %s\n", argv[3]);
    return 2;
  }
  return 0;
}
