// Numbers to text and back: decimal right-justified fields, static-buffer conversions, digit
// counts and letter codes; decimal, octal and hexadecimal text read into 64-bit values, each
// with its own result convention.
#include "base.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

constexpr int U64DIGITS = 20; // decimal digits of the largest 64-bit value

// Writes the digits of v backwards ending just before end; returns the first digit.
static char *digitsback(char *end, uint64_t v)
{
  do {
    *--end = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}

char *utoaw(uint64_t value, int w, char *buf)
{
  if (w <= 0) {
    buf[0] = 0;
    return buf;
  }
  char tmp[U64DIGITS + 1];
  char *d = digitsback(tmp + U64DIGITS, value);
  int nd = (int)(tmp + U64DIGITS - d);
  if (nd > w) {
    memset(buf, '*', (size_t)w);
  } else {
    memset(buf, ' ', (size_t)(w - nd));
    memcpy(buf + w - nd, d, (size_t)nd);
  }
  buf[w] = 0;
  return buf;
}

char *utoa(char *buf, uint64_t value)
{
  char tmp[U64DIGITS + 1];
  char *d = digitsback(tmp + U64DIGITS, value);
  size_t nd = (size_t)(tmp + U64DIGITS - d);
  memcpy(buf, d, nd);
  buf[nd] = 0;
  return buf;
}

const char *utoas(uint64_t value)
{
  static char buf[U64DIGITS + 1];
  return utoa(buf, value);
}

const char *itoas(int64_t value)
{
  static char buf[U64DIGITS + 2];
  uint64_t mag = value < 0 ? 0 - (uint64_t)value : (uint64_t)value; // INT64_MIN included
  buf[0] = '-';
  utoa(buf + (value < 0), mag);
  return buf;
}

char *catutoa(char *buf, uint64_t value, int n)
{
  char tmp[U64DIGITS + 1];
  return strcatn(buf, utoa(tmp, value), n);
}

int ndigits(int64_t value)
{
  int n = 1;
  for (; value >= 10; value /= 10) n++;
  return n;
}

constexpr int ALPHAMAX = 7; // letters of the largest int in base 26

int alphacode(int value, char *buf)
{
  if (value < 0) value = 0;
  char tmp[ALPHAMAX];
  int n = 0;
  do {
    tmp[n++] = (char)('A' + value % 26);
    value /= 26;
  } while (value && n < ALPHAMAX);
  for (int i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
  return n;
}

// ---- text to numbers ----

constexpr int DECTEXTMAX = 20; // longest decimal text read: a sign and 19 digits

int dectoint(const char *text, int len, int64_t *value)
{
  if (len <= 0 || len > DECTEXTMAX) return 0;
  char tmp[DECTEXTMAX + 1];
  memcpy(tmp, text, (size_t)len);
  tmp[len] = 0;
  if (strlen(tmp) != (size_t)len) return 0; // a NUL inside the text
  char *end;
  errno = 0;
  long long v = strtoll(tmp, &end, 10);
  bool digits = false;
  for (const char *p = tmp; p < end; p++)
    if (*p >= '0' && *p <= '9') digits = true;
  if (!digits || end != tmp + len || errno == ERANGE) return 0;
  *value = v;
  return 1;
}

int octtoint(const char *text, int len, int64_t *value)
{
  uint64_t v = 0;
  for (int i = 0; i < len; i++) {
    if (text[i] < '0' || text[i] > '7') return 0;
    v = v * 8 + (uint64_t)(text[i] - '0');
  }
  *value = (int64_t)v;
  return 1;
}

static int hexdigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int hextoint(const char *text, int len, int64_t *value)
{
  uint64_t v = 0;
  bool negative = false, marked = false;
  for (int i = 0; i < len; i++) {
    char c = text[i];
    int d = hexdigit(c);
    if (d >= 0) {
      v = v << 4 | (uint64_t)d;
    } else if (c == ' ') {
      marked = true;
    } else if (c == '+' || c == '-') {
      negative = c == '-';
      marked = true;
    } else {
      return 1;
    }
  }
  *value = negative ? (int64_t)(0 - v) : (int64_t)v;
  return marked ? 4 : 0;
}

int leaddigits(const char *s)
{
  int n = 0;
  while (s[n] >= '0' && s[n] <= '9') n++;
  return n;
}
