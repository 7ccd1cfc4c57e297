// Primitives of constant arithmetic: 64-bit integers that wrap in two's complement and never trap,
// doubles as the platform computes them, and digit strings in a base of 2 to 36.
#include "expr.h"

int llset(int64_t *out, int32_t v)
{
  *out = v;
  return 0;
}

int llcmp(const int64_t *a, const int64_t *b) { return *a == *b ? 0 : *a < *b ? -1 : 1; }

int llneg(int64_t *out, const int64_t *a)
{
  *out = (int64_t)(0 - (uint64_t)*a);
  return 0;
}

int lladd(int64_t *out, const int64_t *a, const int64_t *b)
{
  *out = (int64_t)((uint64_t)*a + (uint64_t)*b);
  return 0;
}

int llmul(int64_t *out, const int64_t *a, const int64_t *b)
{
  *out = (int64_t)((uint64_t)*a * (uint64_t)*b);
  return 0;
}

// The one quotient that does not fit, the most negative value by -1, wraps to itself.
int lldiv(int64_t *out, const int64_t *a, const int64_t *b)
{
  if (*b == -1) return llneg(out, a);
  *out = *b ? *a / *b : 0;
  return 0;
}

void dblset(double *out, double v) { *out = v; }

int dblcmp(const double *a, const double *b) { return *a == *b ? 0 : *a < *b ? -1 : 1; }

void dblneg(double *out, const double *a) { *out = -*a; }
void dbladd(double *out, const double *a, const double *b) { *out = *a + *b; }
void dblsub(double *out, const double *a, const double *b) { *out = *a - *b; }
void dblmul(double *out, const double *a, const double *b) { *out = *a * *b; }
void dbldiv(double *out, const double *a, const double *b) { *out = *a / *b; }

static int digitval(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

int basetoll(const char *text, int len, int base, int64_t *out)
{
  uint64_t v = 0;
  *out = 0;
  for (int i = 0; i < len; i++) {
    int d = digitval(text[i]);
    if (d >= base) return 2;
    v = v * (uint64_t)base + (uint64_t)d;
    *out = (int64_t)v;
  }
  return 0;
}
