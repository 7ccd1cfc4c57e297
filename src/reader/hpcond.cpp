// HP-UX conditional compilation: $SET gives switches their values, $IF, $ELSE and $ENDIF turn
// the reader's skipping on and off by conditions of switches with .NOT., .AND. and .OR.
#include "reader.h"

#include "../driver/driver.h"

#include <cstring>

constexpr int HPARGMAX = 255; // characters of directive arguments that are read

// A switch set by $SET; the newest setting of a name stands first.
struct hpsym {
  char *name;
  int value;
  hpsym *next;
};

// One open $IF: whether the text around it was read, and whether its $ELSE came.
struct hplevel {
  bool active;
  bool elseseen;
};

int hpdepth;
static hplevel hplevels[HPIFMAX + 1]; // depths 1..HPIFMAX; 0 stands for outside every $IF
static int hprefused;                 // $IF levels beyond the table, refused, still open
static hpsym *hpsyms;
static qlist *hppool;

void hpifreset()
{
  if (hppool) qflush(hppool);
  hpsyms = nullptr;
  hpdepth = 0;
  hprefused = 0;
  condskip = false;
}

void hpiffree()
{
  if (hppool) qflush(hppool);
  hpsyms = nullptr;
}

bool hpswitch(const char *name, int len)
{
  for (const hpsym *s = hpsyms; s; s = s->next)
    if ((int)strlen(s->name) == len && memcmp(s->name, name, (size_t)len) == 0) return s->value != 0;
  return false;
}

static void setswitch(const char *name, int len, int value)
{
  if (!hppool) hppool = qcreate(0, "hpsyms");
  hpsym *s = (hpsym *)qmalloc(hppool, sizeof *s);
  s->name = (char *)qmalloc(hppool, (size_t)len + 1);
  memcpy(s->name, name, (size_t)len);
  s->name[len] = 0;
  s->value = value;
  s->next = hpsyms;
  hpsyms = s;
}

// ---- tokens -------------------------------------------------------------------------------

static bool hpnamechar(char c) { return (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }

static const struct {
  const char *word;
  int token;
} hpwords[] = {
  {".NOT.",   -6},
  {".AND.",   -7},
  {".OR.",    -8},
  {".TRUE.",  -9},
  {".FALSE.", -10},
};

int hptoken(const char **text, const char **start)
{
  const char *p = *text;
  while (*p == ' ' || *p == '\t') p++;
  *start = p;
  int token = 0;
  int len = 1;
  switch (*p) {
  case 0: token = -1, len = 0; break;
  case '(': token = -2; break;
  case ')': token = -3; break;
  case ',': token = -4; break;
  case '=': token = -5; break;
  case '.':
    for (const auto &w : hpwords)
      if (strncmp(p, w.word, strlen(w.word)) == 0) token = w.token, len = (int)strlen(w.word);
    break;
  default:
    if (hpnamechar(*p)) {
      len = 0;
      while (hpnamechar(p[len])) len++;
      token = len;
    }
  }
  *text = p + len;
  return token;
}

// The arguments in upper case, and the way back from the copy to the directive line.
struct hpargs {
  char text[HPARGMAX + 1];
  const char *line;
  const char *args;
};

static void readargs(hpargs *a, const char *line, const char *args)
{
  a->line = line;
  a->args = args;
  int n = 0;
  for (; args[n] && n < HPARGMAX; n++) a->text[n] = args[n] >= 'a' && args[n] <= 'z' ? (char)(args[n] - 32) : args[n];
  a->text[n] = 0;
}

static void argmsg(const hpargs *a, int number, const char *at)
{
  dirmsg(number, a->line, a->args + (at - a->text));
}

// ---- $SET ---------------------------------------------------------------------------------

void hpset(const char *line, const char *args)
{
  hpargs a;
  readargs(&a, line, args);
  const char *p = a.text, *at;
  if (hptoken(&p, &at) != -2) return argmsg(&a, 17, at);
  for (;;) {
    int len = hptoken(&p, &at);
    if (len <= 0) return argmsg(&a, 3, at);
    const char *name = at;
    if (hptoken(&p, &at) != -5) return argmsg(&a, 33, at);
    int value = hptoken(&p, &at);
    if (value != -9 && value != -10) return argmsg(&a, 32, at);
    setswitch(name, len, value == -9);
    int sep = hptoken(&p, &at);
    if (sep == -3) break;
    if (sep != -4) return argmsg(&a, 36, at);
  }
  if (hptoken(&p, &at) != -1) argmsg(&a, 20, at);
}

// ---- $IF conditions -----------------------------------------------------------------------

// A recursive reading of the condition; the first error ends it (ok false).
struct hpcond {
  hpargs a;
  const char *p;
  bool ok;
};

static bool condor(hpcond *c);

static void conderr(hpcond *c, int number, const char *at)
{
  if (c->ok) argmsg(&c->a, number, at);
  c->ok = false;
}

static int peek(hpcond *c)
{
  const char *q = c->p, *at;
  return hptoken(&q, &at);
}

static bool condprimary(hpcond *c)
{
  const char *at;
  int t = hptoken(&c->p, &at);
  if (t == -6) return !condprimary(c);
  if (t > 0) return hpswitch(at, t);
  if (t == -2) {
    bool v = condor(c);
    if (!c->ok) return false;
    if (hptoken(&c->p, &at) != -3) conderr(c, 7, at);
    return v;
  }
  conderr(c, 3, at);
  return false;
}

static bool condand(hpcond *c)
{
  bool v = condprimary(c);
  while (c->ok && peek(c) == -7) {
    const char *at;
    hptoken(&c->p, &at);
    bool w = condprimary(c);
    v = v && w;
  }
  return v;
}

static bool condor(hpcond *c)
{
  bool v = condand(c);
  while (c->ok && peek(c) == -8) {
    const char *at;
    hptoken(&c->p, &at);
    bool w = condand(c);
    v = v || w;
  }
  return v;
}

void hpif(const char *line, const char *args)
{
  bool active = !condskip;
  if (hpdepth >= HPIFMAX || hprefused) {
    // Too deep for the level table: refused, and its text is read as the enclosing text is.
    msgargs[0].setint(HPIFMAX);
    dirmsg(466, line, args, "d");
    hprefused++;
    return;
  }
  hpdepth++;
  hplevels[hpdepth].active = active;
  hplevels[hpdepth].elseseen = false;
  condskip = true;
  hpcond c;
  readargs(&c.a, line, args);
  c.p = c.a.text;
  c.ok = true;
  const char *at;
  if (hptoken(&c.p, &at) != -2) return argmsg(&c.a, 17, at);
  bool value = condor(&c);
  if (!c.ok) return;
  if (hptoken(&c.p, &at) != -3) return argmsg(&c.a, 7, at);
  if (hptoken(&c.p, &at) != -1) argmsg(&c.a, 20, at);
  if (active) condskip = !value;
}

void hpelse()
{
  if (hprefused) return;
  if (hpdepth == 0) return dirmsg(153, nullptr, nullptr);
  hplevel *l = &hplevels[hpdepth];
  if (l->elseseen) return dirmsg(464, nullptr, nullptr);
  if (l->active) condskip = !condskip;
  l->elseseen = true;
}

void hpendif()
{
  if (hprefused) {
    hprefused--;
    return;
  }
  if (hpdepth == 0) return dirmsg(265, nullptr, nullptr);
  condskip = !hplevels[hpdepth].active;
  hpdepth--;
}
