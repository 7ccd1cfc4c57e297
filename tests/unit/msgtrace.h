// Numbered diagnostics raised during a unit test, with the location, insert letters and first
// inserts they had.
#pragma once

#include <string>
#include <vector>

struct locsym;

struct raisedmsg {
  int number;
  int loc;   // the message location when it was raised
  int arg0;  // msgargs[0].number
  const char *text0; // msgargs[0].text
  int arg1;  // msgargs[1].number
  const locsym *sym0; // msgargs[0].object
  const locsym *sym1; // msgargs[1].object
  std::string inserts;
};

std::vector<raisedmsg> &raisedmsgs();
void clearmsgs();
void loadcatalogue(); // the repo's message file, with the report itself sent to /dev/null
int countmsg(int number);
const raisedmsg *findmsg(int number); // the first raised with that number, or null
