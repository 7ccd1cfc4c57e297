// Mutator of the fuzzing run: reads Fortran sources and writes damaged copies, the damage chosen
// from the seed alone, so that a failing input can be made again. Lines are deleted, duplicated
// and swapped, the text cut at a byte, tokens, deep nests, long names, lines and designator
// chains, huge constants and odd bytes put in; units and statements moved, nested and renamed
// across the files of one run; INCLUDE chains with cycles and missing or odd targets; library
// and database files damaged in their bits, fields and length; options files of random switches.
//
//   quarnmut SEED IN OUT                  one damaged source
//   quarnmut -units SEED OUTDIR IN...     the sources with units and statements moved between them
//   quarnmut -include SEED IN OUTDIR      the source with INCLUDE lines, and the files they name
//   quarnmut -bytes SEED FILE             a binary file damaged in place
//   quarnmut -options SEED OUT            an options file
#include <algorithm>
#include <cctype>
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

// ---- structure across files ----------------------------------------------------------------

// A unit: the lines from a heading to its END (or to the end of the text).
struct unitspan {
  size_t first, last; // line indexes, last included
};

static bool startsword(const std::string &l, const char *w)
{
  size_t p = l.find_first_not_of(" \t0123456789");
  if (p == std::string::npos) return false;
  size_t n = strlen(w);
  if (l.size() - p < n) return false;
  for (size_t i = 0; i < n; i++)
    if ((l[p + i] & ~32) != (w[i] & ~32)) return false;
  return true;
}

static bool heading(const std::string &l)
{
  for (const char *w : {"PROGRAM", "MODULE", "SUBROUTINE", "FUNCTION", "BLOCK DATA", "BLOCKDATA", "INTEGER FUNCTION",
                        "REAL FUNCTION", "LOGICAL FUNCTION", "RECURSIVE", "PURE", "ELEMENTAL", "SUBMODULE"})
    if (startsword(l, w) && !startsword(l, "MODULE PROCEDURE")) return true;
  return false;
}

static std::vector<unitspan> units(const std::vector<std::string> &ls)
{
  std::vector<unitspan> out;
  for (size_t i = 0; i < ls.size(); i++) {
    if (!heading(ls[i])) continue;
    size_t j = i + 1;
    while (j < ls.size() && !startsword(ls[j], "END")) j++;
    out.push_back({i, j < ls.size() ? j : ls.size() - 1});
    i = j;
  }
  return out;
}

static std::string piece(const std::vector<std::string> &ls, size_t first, size_t last)
{
  std::string t;
  for (size_t i = first; i <= last && i < ls.size(); i++) t += ls[i] + "\n";
  return t;
}

// The name after a heading's keyword, empty when there is none.
static std::string unitname(const std::string &l)
{
  size_t p = l.find_first_not_of(" \t0123456789");
  size_t q = l.find_first_of(" \t", p);
  if (q == std::string::npos) return "";
  size_t b = l.find_first_not_of(" \t", q), e = b;
  while (e < l.size() && (isalnum((unsigned char)l[e]) || l[e] == '_')) e++;
  return b == std::string::npos ? "" : l.substr(b, e - b);
}

// One change across the sources: a unit moved to another file (whole, wrapped in a MODULE,
// INTERFACE or CONTAINS, or without its END), a unit renamed after one of another file, or a run
// of statements carried into another file's unit.
static void across(std::vector<source> &srcs, rng &r)
{
  size_t from = r.below(srcs.size()), to = r.below(srcs.size());
  std::vector<std::string> fl = lines(srcs[from].text);
  std::vector<unitspan> us = units(fl);
  if (us.empty() || fl.empty()) {
    token(srcs[from], r);
    return;
  }
  unitspan u = us[r.below(us.size())];
  std::string body = piece(fl, u.first, u.last);
  switch (r.below(6)) {
  case 0: // moved whole
    fl.erase(fl.begin() + (long)u.first, fl.begin() + (long)u.last + 1);
    srcs[from].text = join(fl);
    insertlines(srcs[to], body, r);
    break;
  case 1: { // copied, wrapped
    static const char *const wraps[][2] = {{"MODULE ZZWRAP\nCONTAINS\n", "END MODULE ZZWRAP\n"},
                                           {"INTERFACE\n", "END INTERFACE\n"},
                                           {"SUBROUTINE ZZHOST\nCONTAINS\n", "END SUBROUTINE ZZHOST\n"},
                                           {"PROGRAM ZZMAIN\nCONTAINS\n", "END PROGRAM\n"}};
    const char *const *w = wraps[r.below(4)];
    insertlines(srcs[to], std::string(w[0]) + body + w[1], r);
    break;
  }
  case 2: // without its END
    insertlines(srcs[to], piece(fl, u.first, u.last > u.first ? u.last - 1 : u.first), r);
    break;
  case 3: { // renamed after a unit of another file
    std::vector<std::string> tl = lines(srcs[to].text);
    std::vector<unitspan> ts = units(tl);
    std::string old = unitname(fl[u.first]), name = ts.empty() ? "" : unitname(tl[ts[r.below(ts.size())].first]);
    if (old.empty() || name.empty()) break;
    for (size_t i = u.first; i <= u.last; i++)
      for (size_t p = fl[i].find(old); p != std::string::npos; p = fl[i].find(old, p + name.size()))
        fl[i].replace(p, old.size(), name);
    srcs[from].text = join(fl);
    break;
  }
  case 4: { // statements carried into another unit
    size_t n = u.last - u.first + 1, a = u.first + r.below(n), k = 1 + r.below(8);
    std::string stmts = piece(fl, a, std::min(u.last, a + k));
    std::vector<std::string> tl = lines(srcs[to].text);
    std::vector<unitspan> ts = units(tl);
    if (ts.empty()) insertlines(srcs[to], stmts, r);
    else {
      unitspan t = ts[r.below(ts.size())];
      size_t at = t.first + 1 + r.below(t.last - t.first + 1);
      tl.insert(tl.begin() + (long)std::min(at, tl.size()), stmts.substr(0, stmts.size() ? stmts.size() - 1 : 0));
      srcs[to].text = join(tl);
    }
    break;
  }
  default: // the same unit in both files
    insertlines(srcs[to], body, r);
    break;
  }
}

// INCLUDE lines into the source and the files they name: chains that come back to the source or
// to themselves, and names of nothing, of a directory, of a device, empty or very long.
static void includes(source &s, rng &r, const std::string &dir, const std::string &base)
{
  auto inc = [&](const std::string &name) { return std::string(s.freeform ? "" : "      ") + "INCLUDE '" + name + "'\n"; };
  size_t n = 1 + r.below(4);
  for (size_t i = 0; i < n; i++) {
    std::string target;
    switch (r.below(9)) {
    case 0: target = base; break;                       // the source itself
    case 1: target = "zzmissing.inc"; break;
    case 2: target = "."; break;
    case 3: target = "/dev/null"; break;
    case 4: target = ""; break;
    case 5: target = name(300 + r.below(4000), r) + ".inc"; break;
    default: {                                          // a chain of files, perhaps a cycle
      size_t len = 1 + r.below(5);
      bool cycle = r.chance(50);
      for (size_t k = 0; k < len; k++) {
        std::string me = "zzinc" + std::to_string(k) + ".inc";
        std::string next = k + 1 < len ? "zzinc" + std::to_string(k + 1) + ".inc" : cycle ? "zzinc0.inc" : "";
        std::string body = std::string(s.freeform ? "" : "      ") + "X" + std::to_string(k) + " = " + std::to_string(k) + "\n";
        if (!next.empty()) body += inc(next);
        if (r.chance(30)) body += inc(base);
        FILE *fp = fopen((dir + "/" + me).c_str(), "wb");
        if (fp) {
          fwrite(body.data(), 1, body.size(), fp);
          fclose(fp);
        }
      }
      target = "zzinc0.inc";
    }
    }
    insertlines(s, inc(target), r);
  }
}

// Damage to a binary file: bits flipped, 2- and 4-byte fields set to edge values, the file cut
// or a stretch of it repeated.
static void bytes(std::string &b, rng &r)
{
  size_t n = 1 + r.below(4);
  for (size_t i = 0; i < n && !b.empty(); i++) {
    size_t at = r.below(b.size());
    switch (r.below(5)) {
    case 0: b[at] = (char)(b[at] ^ (1 << r.below(8))); break;
    case 1: {
      static const uint32_t edges[] = {0, 1, 0x7fffffff, 0x80000000u, 0xffffffffu, 204, 4096, 1234, 4321, 0x1234, 0xffff};
      uint32_t v = edges[r.below(sizeof edges / sizeof edges[0])];
      size_t w = r.chance(50) ? 4 : 2;
      at -= at % w;
      for (size_t k = 0; k < w && at + k < b.size(); k++) b[at + k] = (char)(v >> (8 * k));
      break;
    }
    case 2: b.resize(at); break;
    case 3: b.insert(at, b.substr(at, r.below(512))); break;
    default: b[at] = (char)r.below(256); break;
    }
  }
}

// Switch words of an options file, good and bad, and -E lines naming the file itself and others.
static std::string options(rng &r)
{
  static const char *const words[] = {
    "-g", "-u", "-w", "-f", "-m", "-a", "-e", "-7", "-9", "-3", "-s", "-l", "-x", "-p", "-+", "-Xen", "-Ten",
    "-F on", "-F path", "-F all", "-F unroll", "-V ovms", "-V cray", "-V sun", "-V nosuch", "-M hpf",
    "-M libcom", "-M noexit", "-O 136", "-O +200", "-O 99999", "-Q", "-Z tables", "-E o.opt", "-E zzopt1",
    "-E /dev/null", "-E .", "-E zzmissing", "-I .", "-I /nonexistent", "-S zzlist", "\"-u", "! comment",
    "-", "--", "-F", "-V", "-E",
  };
  std::string t;
  size_t n = 1 + r.below(12);
  for (size_t i = 0; i < n; i++) {
    t += words[r.below(sizeof words / sizeof words[0])];
    t += r.chance(70) ? "\n" : " ";
  }
  if (r.chance(10)) t += std::string(600 + r.below(2000), 'u');
  return t;
}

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

static bool writeall(const std::string &path, const std::string &text)
{
  FILE *fp = fopen(path.c_str(), "wb");
  bool ok = fp && fwrite(text.data(), 1, text.size(), fp) == text.size();
  if (fp && fclose(fp) != 0) ok = false;
  if (!ok) fprintf(stderr, "quarnmut: can't write %s\n", path.c_str());
  return ok;
}

static bool freename(const char *path)
{
  const char *dot = strrchr(path, '.');
  if (!dot) return false;
  std::string ext = dot + 1;
  for (char &c : ext) c = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == "f90" || ext == "f95" || ext == "f03" || ext == "f08";
}

static std::string filebase(const char *path)
{
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static rng seeded(const char *seed) { return rng{strtoull(seed, nullptr, 10) * 0x2545f4914f6cdd1dull + 1}; }

static void mutate(source &s, rng &r)
{
  int n = 1 + (int)r.below(MUTMAX);
  for (int i = 0; i < n && s.text.size() < OUTMAX; i++) mutations[r.below(sizeof mutations / sizeof mutations[0])](s, r);
  if (s.text.size() > OUTMAX) s.text.resize(OUTMAX);
}

static bool readsource(const char *path, source &s)
{
  if (readall(path, s.text)) {
    s.freeform = freename(path);
    return true;
  }
  fprintf(stderr, "quarnmut: can't read %s\n", path);
  return false;
}

int main(int argc, char **argv)
{
  std::string mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  if (mode == "-units" && argc >= 5) {
    rng r = seeded(argv[2]);
    std::vector<source> srcs(argc - 4);
    for (int i = 4; i < argc; i++)
      if (!readsource(argv[i], srcs[i - 4])) return 2;
    size_t n = 1 + r.below(4);
    for (size_t i = 0; i < n; i++) across(srcs, r);
    if (r.chance(30)) mutate(srcs[r.below(srcs.size())], r);
    for (int i = 4; i < argc; i++)
      if (!writeall(std::string(argv[3]) + "/" + filebase(argv[i]), srcs[i - 4].text)) return 2;
    return 0;
  }
  if (mode == "-include" && argc == 5) {
    rng r = seeded(argv[2]);
    source s;
    if (!readsource(argv[3], s)) return 2;
    if (r.chance(30)) mutate(s, r);
    includes(s, r, argv[4], filebase(argv[3]));
    return writeall(std::string(argv[4]) + "/" + filebase(argv[3]), s.text) ? 0 : 2;
  }
  if (mode == "-bytes" && argc == 4) {
    rng r = seeded(argv[2]);
    std::string b;
    if (!readall(argv[3], b)) return 2;
    bytes(b, r);
    return writeall(argv[3], b) ? 0 : 2;
  }
  if (mode == "-options" && argc == 4) {
    rng r = seeded(argv[2]);
    return writeall(argv[3], options(r)) ? 0 : 2;
  }
  if (argc != 4 || !mode.empty()) {
    fprintf(stderr, "usage: quarnmut SEED IN OUT | -units SEED OUTDIR IN... | -include SEED IN OUTDIR |"
                    " -bytes SEED FILE | -options SEED OUT\n");
    return 2;
  }
  source s;
  if (!readsource(argv[2], s)) return 2;
  rng r = seeded(argv[1]);
  mutate(s, r);
  return writeall(argv[3], s.text) ? 0 : 2;
}
