// The message file "quarn.err": texts, categories and severities of the numbered diagnostics and
// the definitions of the conditional messages, read once at start-up; the per-message switch
// states set by -O; the fatal reports of a faulty message file.
#include "base.h"

#include <cerrno>
#include <cstring>

uint8_t msgcat[MAXMSG + 1];
uint8_t msgsev[MAXMSG + 1];
uint8_t msgstate[MAXMSG + 1];
char *msgtext[MAXMSG + 1];
uint32_t msgcount[MAXMSG + 1];
condent condmsgs[NCONDMSG];

static qlist *errtxt; // message texts and conditional items, for the run

void msgfilerr(int number, const char *fault, int cond)
{
  char num[16];
  snprintf(num, sizeof num, "%s%d", cond ? "I" : "", number);
  sysmsg("F-ERRFILMSG", "error file message %s %s", num, fault);
  exitrun(4); // sysmsg does not return for a fatal code
}

// The dialect bits of a message-file word, family bit removed; 0 when it names no dialect.
static uint32_t dialectword(const char *name, int len)
{
  for (const dialectrow *d = dialects; d->mask; d++)
    if (d->shortname && (int)strlen(d->shortname) == len && memcmp(d->shortname, name, len) == 0)
      return d->mask & ~0x2u;
  return 0;
}

void loadcondmsg(const char *line)
{
  // Blanks are skipped anywhere: work on a copy without them.
  char text[MSGFILELINE];
  int n = 0;
  for (const char *p = line; *p && n < MSGFILELINE - 1; p++)
    if (*p != ' ' && *p != '\t') text[n++] = *p;
  text[n] = 0;
  int pos = 1, number = 0, digits = 0;
  while (text[pos] >= '0' && text[pos] <= '9' && digits < 5) number = number * 10 + (text[pos++] - '0'), digits++;
  if (digits == 0 || number < CONDBASE || number >= CONDBASE + NCONDMSG) return;
  conditem items[CONDITEMS];
  int count = 0;
  while (text[pos] && text[pos] != ';') {
    uint32_t dmask = CONDALL, tmask = CONDALL;
    bool first = true;
    while (text[pos] && text[pos] != ';' && text[pos] != ':') {
      char op = text[pos++];
      if (op != '*' && op != '/' && op != '+' && op != '-') msgfilerr(number, " is formatted incorrectly", 1);
      int start = pos;
      while (isalnumc((unsigned char)text[pos])) pos++;
      uint32_t m = dialectword(text + start, pos - start);
      if (m == 0) msgfilerr(number, " has a bad FORTRAN version name", 1);
      if (op == '*') dmask = (first ? 0 : dmask) | m;
      else if (op == '+') tmask = (first ? 0 : tmask) | m;
      else if (op == '/') dmask &= ~m;
      else tmask &= ~(m | NOTARGET);
      first = false;
    }
    if (text[pos] != ':') break; // words after the last number are ignored
    pos++;
    int msg = 0, nd = 0;
    while (text[pos] >= '0' && text[pos] <= '9') {
      if (msg <= MAXMSG) msg = msg * 10 + (text[pos] - '0');
      pos++, nd++;
    }
    if (nd == 0 || msg < 1 || msg > MAXMSG) msgfilerr(number, " has a bad message number", 1);
    if (count == CONDITEMS) msgfilerr(number, " has too many items", 1);
    items[count++] = {(uint16_t)msg, dmask, tmask};
  }
  condent &c = condmsgs[number - CONDBASE];
  c.count = (uint16_t)count;
  c.items = (conditem *)qmalloc(errtxt, sizeof(conditem) * (count ? count : 1));
  memcpy(c.items, items, sizeof(conditem) * count);
}

// One numbered line: the number from the digits of its first three characters.
static void loadmsgline(const char *line, int len)
{
  int n = 0;
  for (int i = 0; i < 3 && i < len; i++)
    if (line[i] >= '0' && line[i] <= '9') n = n * 10 + (line[i] - '0');
  if (n == 0 || n > MAXMSG) return;
  if (msgtext[n]) msgfilerr(n, " duplicated", 0);
  if (len <= 8) return;
  msgcat[n] = (uint8_t)line[4];
  msgsev[n] = (uint8_t)line[5];
  msgtext[n] = qstrdup(errtxt, line + 7);
  if ((msgcat[n] == 'O' && msgsev[n] == 'O') || (msgcat[n] == 'Z' && msgsev[n] == 'E')) msgstate[n] = 0;
}

// Reads one line, keeping at most MSGFILELINE - 1 characters; -1 at the end of the file.
static int readmsgline(FILE *fp, char *buf)
{
  if (!fgets(buf, MSGFILELINE, fp)) return -1;
  int len = (int)strlen(buf);
  if (len > 0 && buf[len - 1] == '\n') buf[--len] = 0;
  else if (len == MSGFILELINE - 1) {
    int c;
    while ((c = getc(fp)) != EOF && c != '\n') {}
  }
  return len;
}

int loadmsgfile()
{
  if (!errtxt) errtxt = qcreate(0, "errtxt");
  char path[1024];
  cfgfile("quarn.err", 0, path, sizeof path);
  FILE *fp = openregular(path);
  if (!fp) sysmsg("@F-TXTOPN", "\ncan't open %s as input", path);
  for (int n = 1; n <= MAXMSG; n++) msgcat[n] = '@', msgsev[n] = 0, msgtext[n] = nullptr, msgcount[n] = 0;
  for (condent &c : condmsgs) c.count = CONDUNDEF, c.items = nullptr;
  char line[MSGFILELINE];
  int len;
  while ((len = readmsgline(fp, line)) >= 0) {
    if (line[0] == 'I') loadcondmsg(line);
    else loadmsgline(line, len);
  }
  fclose(fp);
  errno = 0;
  return 1;
}

int seterrstate(int n, int state)
{
  if (n < 0 || n > MAXMSG) return 0;
  if (n == 0)
    for (int i = 1; i <= MAXMSG; i++) msgstate[i] = (uint8_t)state;
  else msgstate[n] = (uint8_t)state;
  return 1;
}
