// Run settings: the switch globals that option processing and the word options set and every
// subsystem reads, and the end of the customer mode's data-export file.
#include "driver.h"

int dialect;
int langlevel;
int f2003rules;
int formopt;
int dfltintsize = 4;
bool extlines;
bool dlines;
int hpflevel;
int vendorset;
uint32_t porttargets = 0x800;
bool noteson;
bool warnon;
bool fyion;
bool usageon;
bool globalchk;
bool libmode;
char libname[NAMEMAX + 1];
bool dbwrite;
char dbname[NAMEMAX + 1];
bool staton;
bool liston;
bool inclist;
bool summaryon;
bool cycloon;
int cyclosort;
bool templmode;
char msgtmpl[TMPLMAX + 1];
optval *incdirs;
bool xrefon;
bool xrefimplied;
bool xrflinenos;
bool treeon;
bool veldamode;
bool debugifi;
int lntfp;
int sttfp;
int xrffp;
int trefp;
int zebfp;

void zebfinish()
{
  if (!zebfp) return;
  static const char end[] = "#END DATA\n";
  iwrite(zebfp, end, sizeof end - 1);
  iclose(zebfp);
  zebfp = 0;
}
