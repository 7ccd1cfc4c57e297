// Text helpers: size-bounded copies and appends, comparisons of strings and counted tokens, ASCII
// case folding, the file-name pattern match, the 10-bit name hash and the banner unscrambler.
// Sizes n count the whole destination buffer, its NUL included; bounds m count source characters.
#include "base.h"

#include <cstring>

static inline int upperc(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
static inline int lowerc(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// ---- copies and appends ----

char *strcpyn(char *dst, const char *src, int n)
{
  if (n <= 0) return dst;
  int i = 0;
  for (; i < n - 1 && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char *strcpymn(char *dst, const char *src, int m, int n)
{
  if (n <= 0) return dst;
  int lim = m < n - 1 ? m : n - 1;
  int i = 0;
  for (; i < lim && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char *strncpyz(char *dst, const char *src, int m)
{
  int i = 0;
  for (; i < m && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char *strcatn(char *dst, const char *src, int n) { return strcatmn(dst, src, n, n); }

char *strcatmn(char *dst, const char *src, int m, int n)
{
  if (n <= 0) return dst;
  int len = (int)strnlen(dst, (size_t)n);
  if (len >= n - 1) return dst; // already full: not even the NUL is rewritten
  for (int i = 0; i < m && src[i] && len < n - 1; i++) dst[len++] = src[i];
  dst[len] = 0;
  return dst;
}

char *strncatz(char *dst, const char *src, int m)
{
  size_t len = strlen(dst);
  for (int i = 0; i < m && src[i]; i++) dst[len++] = src[i];
  dst[len] = 0;
  return dst;
}

char *strcatpad(char *dst, const char *src, int n)
{
  size_t len = strlen(dst);
  int i = 0;
  for (; i < n && src[i]; i++) dst[len++] = src[i];
  for (; i < n; i++) dst[len++] = ' ';
  dst[len] = 0;
  return dst;
}

// ---- comparisons ----

int tokcmp(const char *tok, const char *kw, int len)
{
  for (int i = 0; i < len; i++) {
    int a = (unsigned char)tok[i], b = (unsigned char)kw[i];
    if (a != b) return a - b;
    if (a == 0) return 0; // both ended together
  }
  return -(unsigned char)kw[len > 0 ? len : 0];
}

int tokcasecmp(const char *tok, const char *kw, int len)
{
  for (int i = 0; i < len; i++) {
    int a = upperc((unsigned char)tok[i]), b = upperc((unsigned char)kw[i]);
    if (a != b) return a - b;
    if (a == 0) return 0;
  }
  return -upperc((unsigned char)kw[len > 0 ? len : 0]);
}

int startswith(const char *s, const char *prefix)
{
  for (; *prefix; s++, prefix++)
    if (*s != *prefix) return 0;
  return 1;
}

int nocasecmp(const char *a, const char *b)
{
  for (;; a++, b++) {
    int x = lowerc((unsigned char)*a), y = lowerc((unsigned char)*b);
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
}

int blankcmp(const char *a, const char *b, int la, int lb)
{
  int n = la > lb ? la : lb;
  for (int i = 0; i < n; i++) {
    int x = i < la ? (unsigned char)a[i] : ' ';
    int y = i < lb ? (unsigned char)b[i] : ' ';
    if (x != y) return x - y;
  }
  return 0;
}

// ---- pattern match ----

constexpr int WMSTARPOS = 1024; // pattern positions whose star results are remembered

struct wmstate {
  const char *p;
  const char *s;
  int npos;                // remembered positions: min(pattern length, WMSTARPOS)
  bool ready;
  int failfrom[WMSTARPOS]; // a star here fails from this string position on
};

// A pattern character equal to the string character always takes it as a literal; only an
// unequal one acts as a wildcard. A star reaching the end of the string succeeds only as the
// last pattern character. A star that failed from position j fails from every later one, so
// each star tries each string position once.
static bool wmfrom(wmstate &st, int i, int j)
{
  for (;;) {
    char pc = st.p[i], sc = st.s[j];
    if (pc == 0) return sc == 0;
    if (sc != 0 && pc == sc) {
      i++, j++;
      continue;
    }
    if (pc == '.' || pc == '?') {
      if (sc == 0) return false;
      i++, j++;
      continue;
    }
    if (pc != '*' && pc != '+') return false;
    if (st.p[i + 1] == 0) return true;
    if (sc == 0) return false;
    bool memo = i < st.npos;
    if (memo && !st.ready) {
      for (int k = 0; k < st.npos; k++) st.failfrom[k] = INT32_MAX;
      st.ready = true;
    }
    int stop = memo ? st.failfrom[i] : INT32_MAX;
    for (int k = j; k < stop && st.s[k]; k++)
      if (wmfrom(st, i + 1, k)) return true;
    if (memo && j < st.failfrom[i]) st.failfrom[i] = j;
    return false;
  }
}

int wildmatch(const char *pattern, const char *s)
{
  wmstate st;
  st.p = pattern;
  st.s = s;
  size_t plen = strlen(pattern);
  st.npos = plen < (size_t)WMSTARPOS ? (int)plen : WMSTARPOS;
  st.ready = false;
  return wmfrom(st, 0, 0) ? 0 : 1;
}

// ---- case ----

void ucase(char *s)
{
  for (; *s; s++) *s = (char)upperc((unsigned char)*s);
}

char *lcopy(char *dst, const char *src)
{
  char *d = dst;
  while ((*d++ = (char)lowerc((unsigned char)*src++))) {}
  return dst;
}

// ---- banner ----

constexpr int PRINTLO = 0x20;        // printable characters: blank to tilde
constexpr int PRINTN = 95;
constexpr int SCRAMBLESHIFT = 53;    // fixed part of each character's shift
constexpr int BANNERMAX = 512;       // unscrambled text, NUL included

static bool printable(unsigned char c) { return c >= PRINTLO && c < PRINTLO + PRINTN; }

// The stored text of the title banner, scrambled (see the plain text in the unit test).
const char titlebanner[] = "?#Bu8^f%Tt5d'\"7XxLl8i~RxLt0Q|>S\"Gi~m3Uu8k2Gk.S!Cv>\nsQs?_ Ou+Y~AVvCr(Gh8Z{1V%:b6X&U^s9a2Gx>n>\n";

const char *unscramble(const char *text)
{
  static char out[BANNERMAX];
  int i = 0;
  for (; text[i] && i < BANNERMAX - 1; i++) {
    unsigned char c = (unsigned char)text[i], next = (unsigned char)text[i + 1];
    if (!printable(c)) {
      out[i] = (char)c;
      continue;
    }
    int shift = SCRAMBLESHIFT - (printable(next) ? next : 0);
    int pos = ((c - PRINTLO + shift) % PRINTN + PRINTN) % PRINTN;
    out[i] = (char)(PRINTLO + pos);
  }
  out[i] = 0;
  return out;
}
