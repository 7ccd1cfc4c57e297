// The message file "quarn.err": texts, categories, severities and switch states of the numbered
// diagnostics and the conditional-message definitions, loaded once at start-up.
#include "base.h"

int loadmsgfile()
{
  char path[1024];
  cfgfile("quarn.err", 0, path, sizeof path);
  FILE *fp = fopen(path, "r");
  if (!fp) sysmsg("@F-TXTOPN", "can't open %s", path);
  fclose(fp);
  return 1;
}

uint8_t msgcat[MAXMSG + 1];
uint8_t msgsev[MAXMSG + 1];
uint8_t msgstate[MAXMSG + 1];
char *msgtext[MAXMSG + 1];
uint32_t msgcount[MAXMSG + 1];

int seterrstate(int n, int state)
{
  (void)n;
  (void)state;
  return 1;
}

uint32_t getdialect(const char *name)
{
  (void)name;
  return 0;
}

int isalnumc(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
