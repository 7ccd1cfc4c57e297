// The message-frequency summary of the statistics and the run summary (each message printed, by
// falling count, with its short header and a plain form of its text) and the per-dialect
// portability counts.
#include "base.h"

#include "../driver/driver.h"

#include <cstring>

constexpr int MORELINES = 9;  // lines kept back for the "more" rule when the budget runs out
constexpr int SUMCOUNTCOL = 21; // the count ends at this column
constexpr int PORTLABEL = 22;   // width of the label of a portability row

static const char morerule[] = "----------------------------------- more -----------------------------------\n";

// The message text without its inserts, comments and markers: each insert becomes '*'.
static void plaintext(const char *text, char *out, int size)
{
  int o = 0;
  for (const char *p = text; *p && o < size - 1; p++) {
    if (*p == '%') {
      if (!p[1]) break;
      out[o++] = p[1] == '%' ? '%' : '*';
      p++;
    } else if (*p == '{') {
      while (p[1] && *p != '}') p++;
    } else if (*p != '@' && *p != '~') {
      out[o++] = *p;
    }
  }
  while (o > 0 && (out[o - 1] == ' ' || out[o - 1] == ':')) o--;
  out[o] = 0;
}

void prnmsgsum(int budget)
{
  bool done[MAXMSG + 1] = {};
  int left = budget + 10;
  for (;;) {
    int best = 0;
    for (int n = 1; n <= MAXMSG; n++)
      if (!done[n] && msgcount[n] > 0 && (best == 0 || msgcount[n] > msgcount[best])) best = n;
    if (best == 0) break;
    if (budget > 0 && left <= MORELINES) {
      outstr(morerule);
      break;
    }
    errhdr(best, 1);
    for (int pad = SUMCOUNTCOL - ndigits(msgcount[best]) - linelen; pad > 0; pad--) outstr(" ");
    outint(msgcount[best]);
    outstr("x: ");
    char text[RPTLINE];
    plaintext(msgtext[best] ? msgtext[best] : "", text, sizeof text);
    left -= wraptext(text);
    done[best] = true;
  }
}

void prnport()
{
  for (int i = 0; i < NDIALECTS && dialects[i].mask; i++) {
    const dialectrow &d = dialects[i];
    if (!d.longname || !(d.mask & porttargets)) continue;
    char label[PORTLABEL + 1] = "    ";
    strncat(label, d.longname, PORTLABEL - 4);
    strncat(label, " port:", PORTLABEL - strlen(label));
    strcatpad(label, "", PORTLABEL - (int)strlen(label));
    outstrn(label, PORTLABEL);
    for (int k = 0; k < 3; k++) prncatcnt(portcnt[i][k]);
    outstr("\n");
  }
}
