// The message-file reader: numbered lines, conditional-message lines with their dialect words,
// the fatal faults of a bad file, the -O switch states and the dialect names of -V and -P.
#include "base/base.h"
#include "msgtrace.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Writes a catalogue into a fresh directory and points the lookup at it.
static void usecatalogue(const std::string &text)
{
  char templ[] = "/tmp/quarn-msgfile-XXXXXX";
  std::string dir = mkdtemp(templ);
  std::ofstream(dir + "/quarn.err", std::ios::binary) << text;
  setenv("QUARNCFG", dir.c_str(), 1);
}

// Each test loads a catalogue of its own: the tests run after it get the real one back.
struct MsgFile : testing::Test {
  void TearDown() override { loadcatalogue(); }
};

static void loadtext(const std::string &text)
{
  usecatalogue(text);
  loadmsgfile();
}

TEST_F(MsgFile, NumberedLines)
{
  loadtext("  7 UW seven\n"
           "!! a comment: no digit in the first three columns\n"
           "012 SE twelve %0d\n"
           " 13 SE x\n"      // eight characters: defines nothing
           " 14 PW ab\n"     // nine characters: a text of two
           "9 X IF nine\n"   // digits among the first three characters only
           " 15 OO overflow %1\n");
  EXPECT_EQ(msgcat[7], 'U');
  EXPECT_EQ(msgsev[7], 'W');
  EXPECT_STREQ(msgtext[7], "seven");
  EXPECT_STREQ(msgtext[12], "twelve %0d");
  EXPECT_EQ(msgtext[13], nullptr);
  EXPECT_EQ(msgcat[13], '@');
  EXPECT_STREQ(msgtext[14], "ab");
  EXPECT_EQ(msgcat[9], 'I');
  EXPECT_STREQ(msgtext[9], "nine");
  EXPECT_STREQ(msgtext[15], "overflow %1");
}

TEST_F(MsgFile, LongLineKeeps299Characters)
{
  std::string text(400, 'x');
  loadtext(" 21 UW " + text + "\n 22 UW next\n");
  EXPECT_EQ(strlen(msgtext[21]), 299u - 7u);
  EXPECT_STREQ(msgtext[22], "next");
}

TEST_F(MsgFile, SwitchStatesSurviveTheLoadExceptOverflowAndIO)
{
  seterrstate(0, 0);
  seterrstate(0, 2); // +all
  seterrstate(5, 1); // 5
  EXPECT_EQ(seterrstate(1000, 1), 0);
  EXPECT_EQ(seterrstate(-1, 1), 0);
  loadtext("  5 UW five\n  6 OO six\n  8 ZE eight\n 10 UE ten\n");
  EXPECT_EQ(msgstate[5], 1);
  EXPECT_EQ(msgstate[6], 0);
  EXPECT_EQ(msgstate[8], 0);
  EXPECT_EQ(msgstate[10], 2);
  EXPECT_EQ(msgstate[999], 2);
  seterrstate(0, 0);
}

TEST_F(MsgFile, ConditionalItems)
{
  loadtext("101 PW a\n102 PW b\n"
           "I9001 *CRAY:101 +SUN:102\n"
           "I9002 * CRAY +SUN : 101 ; -SUN:102\n"
           "I9003 /CRAY -SUN:101 *VMS*DECNT:102 +SUN\n"
           "I8999 *CRAY:101\n"
           "I9005\n");
  const condent &a = condmsgs[1];
  ASSERT_EQ(a.count, 2);
  EXPECT_EQ(a.items[0].number, 101);
  EXPECT_EQ(a.items[0].dialects, 0x80u);
  EXPECT_EQ(a.items[0].targets, CONDALL);
  EXPECT_EQ(a.items[1].number, 102);
  EXPECT_EQ(a.items[1].dialects, CONDALL);
  EXPECT_EQ(a.items[1].targets, 0x8u);
  const condent &b = condmsgs[2];
  ASSERT_EQ(b.count, 1); // ';' ends the definition
  EXPECT_EQ(b.items[0].dialects, 0x80u);
  EXPECT_EQ(b.items[0].targets, CONDALL); // only the first word's mask is cleared
  const condent &c = condmsgs[3];
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.items[0].dialects, CONDALL & ~0x80u);
  EXPECT_EQ(c.items[0].targets, CONDALL & ~(0x8u | NOTARGET));
  EXPECT_EQ(c.items[1].dialects, 0x10u | 0x20000u); // the family bit is dropped
  EXPECT_EQ(condmsgs[4].count, CONDUNDEF);
  EXPECT_EQ(condmsgs[5].count, 0);
}

struct FaultCase {
  const char *name;
  const char *catalogue;
  const char *text;
};

static const FaultCase faults[] = {
  {"duplicate",          " 12 SE ab\n012 SE cd\n",      "error file message 12  duplicated"},
  {"short duplicate",    " 12 SE ab\n12\n",          "error file message 12  duplicated"},
  {"bad number",         "I9001 *CRAY:0\n",         "error file message I9001  has a bad message number"},
  {"number too big",     "I9001 *CRAY:1000\n",      "error file message I9001  has a bad message number"},
  {"too many items",     "I9002 :1:2:3:4:5:6:7:8:9:10:11\n", "error file message I9002  has too many items"},
  {"lower-case dialect", "I9003 *cray:5\n",         "error file message I9003  has a bad FORTRAN version name"},
  {"unknown dialect",    "I9003 *CRAYX:5\n",        "error file message I9003  has a bad FORTRAN version name"},
  {"bad operator",       "I9004 &CRAY:5\n",         "error file message I9004  is formatted incorrectly"},
};

TEST_F(MsgFile, FaultsAreFatal)
{
  for (const FaultCase &f : faults) {
    usecatalogue(f.catalogue);
    EXPECT_EXIT(loadmsgfile(), testing::ExitedWithCode(4), f.text) << f.name;
  }
}

TEST_F(MsgFile, TenItemsAreAccepted)
{
  loadtext("I9002 :1:2:3:4:5:6:7:8:9:10\n");
  EXPECT_EQ(condmsgs[2].count, 10);
}

TEST_F(MsgFile, MissingFileIsFatal)
{
  setenv("QUARNCFG", "/nonexistent-dir", 1);
  setenv("DAVAZARED", "/nonexistent-dir", 1);
  EXPECT_EXIT(loadmsgfile(), testing::ExitedWithCode(4), "can't open /nonexistent-dir/quarn.err as input");
}

TEST(Dialects, OptionNames)
{
  EXPECT_EQ(getdialect("ansi"), 1u);
  EXPECT_EQ(getdialect("ANSI"), 1u);
  EXPECT_EQ(getdialect("Cray"), 0x80u);
  EXPECT_EQ(getdialect("ovms"), 0x12u);
  EXPECT_EQ(getdialect("vms"), 0u); // the message-file word is not an option name
  EXPECT_EQ(getdialect("cra"), 0u);
  EXPECT_EQ(getdialect(""), 0u);
  EXPECT_EQ(dialects[NDIALECTS].mask, 0u);
}
