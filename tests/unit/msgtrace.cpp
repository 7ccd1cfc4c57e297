// Records every numbered and conditional diagnostic the code under test raises, then passes it
// on to the real routine: the unit tests are linked with --wrap for the (mangled) names of
// errmsg and condmsg, so each call lands here first, with the location msgloc last set.
#include "msgtrace.h"

#include "base/base.h"

#include <cstdlib>

extern "C" {
int __real__Z6errmsgiPKc(int number, const char *inserts);
void __real__Z7condmsgiPKc(int number, const char *inserts);
int __wrap__Z6errmsgiPKc(int number, const char *inserts);
void __wrap__Z7condmsgiPKc(int number, const char *inserts);
}

static std::vector<raisedmsg> msgs;

std::vector<raisedmsg> &raisedmsgs() { return msgs; }
void clearmsgs() { msgs.clear(); }

void loadcatalogue()
{
  setenv("QUARNCFG", QUARN_SOURCE_DIR "/data", 1);
  loadmsgfile();
  static int devnull = txtopen("/dev/null", IO_UPDATE, nullptr);
  setoutfp(devnull);
}

int countmsg(int number)
{
  int n = 0;
  for (const raisedmsg &m : msgs) n += m.number == number;
  return n;
}

const raisedmsg *findmsg(int number)
{
  for (const raisedmsg &m : msgs)
    if (m.number == number) return &m;
  return nullptr;
}

int __wrap__Z6errmsgiPKc(int number, const char *inserts)
{
  msgs.push_back({number, msgloccode, msgargs[0].number, msgargs[0].text, msgargs[1].number, msgargs[0].object,
                  msgargs[1].object, inserts ? inserts : ""});
  return __real__Z6errmsgiPKc(number, inserts);
}

void __wrap__Z7condmsgiPKc(int number, const char *inserts)
{
  msgs.push_back({number, msgloccode, msgargs[0].number, msgargs[0].text, msgargs[1].number, msgargs[0].object,
                  msgargs[1].object, inserts ? inserts : ""});
  __real__Z7condmsgiPKc(number, inserts);
}
