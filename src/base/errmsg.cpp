// Numbered diagnostics: the decision whether a message is printed (customer mode, magic comments,
// quiet units, the reporting pass, the per-message and per-class switches), its database record,
// its counts and the worst printed severity, then its header and text.
#include "base.h"

#include "../driver/driver.h"

#include <cstring>

msgarg msgargs[NMSGARGS];
int worstsev;
uint32_t msgcalls;
bool unitquiet;
bool msgsuspend;
int argcheckmode;
uint32_t condmask;
int wrapindent;
int msgclasscnt[NMSGCLASS];
int portcnt[NDIALECTS][3];

const char msgclassname[NMSGCLASS][3] = {"UE", "UW", "UF", "IE", "IW", "IF", "SE", "SW",
                                         "SF", "SM", "PE", "PW", "OO", "ZE", "PF"};

// Messages that exist only in customer mode.
static const int customeronly[] = {159, 817, 818, 819, 820, 869};

int iscustomeronly(int number)
{
  for (int n : customeronly)
    if (n == number) return 1;
  return 0;
}

int errfilter(int number)
{
  if (number < 1 || number > MAXMSG) return 0;
  if (msgstate[number] == 1 || msgsuspend) return 0;
  if (msgstate[number] == 2) return 1;
  switch (msgcat[number]) {
  case 'U': if (!usageon) return 0; break;
  case 'I': if (!globalchk && !(argcheckmode == 1 && !oldintrinmsgs)) return 0; break;
  default: break;
  }
  switch (msgsev[number]) {
  case 'M': return noteson ? 1 : 0;
  case 'W': return warnon ? 1 : 0;
  case 'F': return fyion ? 1 : 0;
  default: return 1;
  }
}

void errcount(int number)
{
  int sev = msgsev[number];
  int rank = sev == 'F' ? 1 : sev == 'W' ? 2 : sev == 'E' ? 3 : 0;
  if (rank > worstsev) worstsev = rank;
  msgcount[number]++;
  for (int c = 0; c < NMSGCLASS; c++) {
    if (msgclassname[c][0] != msgcat[number] || msgclassname[c][1] != sev) continue;
    // A class preset to -1 as unreportable counts a message forced on from 1, like any other.
    if (msgclasscnt[c] < 0) msgclasscnt[c] = 0;
    msgclasscnt[c]++;
    int col = c == MC_PE ? 0 : c == MC_PW ? 1 : c == MC_PF ? 2 : -1;
    if (col < 0) break;
    for (int d = 0; d < NDIALECTS; d++)
      if (dialects[d].mask & condmask) portcnt[d][col]++;
    break;
  }
}

// Customer mode fixes the severity of a few messages for the rest of the run.
static void customersev(int number)
{
  if (iscustomeronly(number) && msgsev[number] == 'E') {
    outstr("\nNOTE: Cannot elevate severity of");
    char num[16];
    snprintf(num, sizeof num, " %d ", number);
    outstr(num);
    outstr("to error in quarn.err for VELDA\n\n");
    msgsev[number] = 'W';
  }
  msgsev[19] = 'E';
  msgsev[531] = 'E';
  msgsev[179] = 'W';
}

// The short form shows the part after the last '~' searched from the third character before
// the end, so that a final "~~" is passed over.
static const char *shorttext(const char *text)
{
  int len = (int)strlen(text);
  for (int i = len - 3 < 0 ? 0 : len - 3; i >= 0; i--)
    if (text[i] == '~') return text + i + 1;
  return text;
}

int errmsg(int number, const char *inserts)
{
  msgcalls++;
  if (number < 1 || number > MAXMSG) return 0;
  if (iscustomeronly(number) && !veldamode) return 0;
  if (magicpath[0] && magicskip(number)) return 0;
  if (veldamode) customersev(number);
  if (unitquiet) return 0;
  if (number != 827 && number != 828 && number != 829 && !reportpass) return 0;
  if (!inserts) inserts = "";
  if (*inserts == '!') inserts++;
  if (dbwrite) puterrrec(number, inserts);
  if (!errfilter(number)) return 0;
  if (!msgtext[number]) {
    char text[96];
    snprintf(text, sizeof text, "<error... could not find error message #%d in quarn.err>\n", number);
    outstr(text);
    return 0;
  }
  errcount(number);
  const char *text = msgtext[number];
  if (inserts[0] >= 'A' && inserts[0] <= 'Z') {
    text = shorttext(text);
  } else if (templmode) {
    errtmpl(number, 0);
  } else {
    errloc(1);
    errhdr(number, 0);
    wrapindent = pagewidth - linelen < 30 ? 5 : linelen;
  }
  prnmsgtext(text, inserts);
  return 1;
}
