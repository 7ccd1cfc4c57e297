// Run settings: the switch globals that option processing sets and every subsystem reads.
#include "driver.h"

int dialect;
int langlevel;
int f2003rules;
int vendorset;
bool globalchk;
bool libmode;
bool dbwrite;
bool xrefon;
bool xrefimplied;
bool treeon;
bool staton;
bool summaryon;
bool veldamode;
bool debugifi;
bool fyion;

void zebfinish() {}
