// I/O statements seen from the command line: the marks of I/O lists and control lists, the
// keyword table each dialect and language level chooses, faulty control lists, WAIT and FLUSH,
// FORMAT, and the customer mode's lines for list-directed READ statements.
#include "run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <regex>
#include <string>

// "line:number" of every diagnostic of the report, in order, separated by blanks.
static std::string msglines(const std::string &out)
{
  std::regex at(R"(line (\d+):\n[^\n]*#(\d+)-)");
  std::string s;
  for (std::sregex_iterator it(out.begin(), out.end(), at), end; it != end; ++it)
    s += (s.empty() ? "" : " ") + (*it)[1].str() + ":" + (*it)[2].str();
  return s;
}

TEST(IoStmts, ListsMarkWhatTheyReadAndWrite)
{
  runresult r = runquarn({"-u", "-w", "-f", fixture("iostmts/usage.f")});
  EXPECT_EQ(msglines(r.out), "14:126") << r.out;
  EXPECT_NE(r.out.find("The variable C is used but never set."), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 2) << r.err;
}

// Namelist groups mark their members, components mark their objects: the lines of message 126
// and the names it gives.
TEST(IoStmts, GroupsAndComponentsMarkWhatTheyName)
{
  struct Case { const char *fixture; const char *lines; const char *names; };
  static const Case cases[] = {
    {"iostmts/namelist.f",     "9:126 12:126", "A E"},
    {"iostmts/components.f90", "9:126",        "B"},
  };
  for (const Case &c : cases) {
    runresult r = runquarn({"-u", "-w", "-f", fixture(c.fixture)});
    EXPECT_EQ(msglines(r.out), c.lines) << c.fixture << "\n" << r.out;
    for (const std::string &name : splitwords(c.names))
      EXPECT_NE(r.out.find("The variable " + name + " is used but never set."), std::string::npos)
          << c.fixture << " " << name << "\n" << r.out;
  }
}

TEST(IoStmts, Fortran2003ControlListsAreQuiet)
{
  runresult r = runquarn({"-u", "-w", "-f", fixture("iostmts/f2003.f90")});
  EXPECT_EQ(msglines(r.out), "") << r.out;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(IoStmts, KeywordTableByDialect)
{
  // Lines 4 READONLY, 5 KEY=, 6 CARRIAGECONTROL=, 7 SHARED, 8 FILEOPT=, 9 and 10 Fortran 90
  // keywords, 11 NEWUNIT=, 12 STATUS= in INQUIRE (no dialect has it). An unknown keyword's value
  // is analysed as an expression, which KEY's field list is not (message 7).
  struct Case { const char *args; const char *lines; };
  static const Case cases[] = {
    {"-Vovms",       "8:232 12:232"},
    {"",             "5:232 5:7 8:232 12:232"},
    {"-Vsun",        "4:232 5:232 5:7 6:232 7:232 12:232"},
    {"-Vcray",       "4:232 5:232 5:7 6:232 7:232 8:232 12:232"},
    {"-Vncube",      "4:232 5:232 5:7 7:232 8:232 12:232"},
    {"-Vlahey",      "4:232 5:232 5:7 7:232 8:232 12:232"},
    {"-Vsgi",        "12:232"},
    {"-Vansi90",     "4:232 5:232 5:7 6:232 7:232 8:232 12:232"},
    {"-7",           "5:232 5:7 8:232 9:232 9:232 9:232 10:232 11:232 12:232"},
    {"-7 -Vansi77",  "4:232 5:232 5:7 6:232 7:232 8:232 9:232 9:232 9:232 10:232 11:232 12:232"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = splitwords(c.args);
    args.insert(args.end(), {"-w", fixture("iostmts/vendor.f")});
    runresult r = runquarn(args);
    EXPECT_EQ(msglines(r.out), c.lines) << c.args << "\n" << r.out;
  }
}

TEST(IoStmts, FaultyControlLists)
{
  runresult r = runquarn({"-w", "-Vovms", fixture("iostmts/errors.f")});
  EXPECT_EQ(msglines(r.out), "4:26 5:231 6:232 7:25 8:157 9:36 10:58 11:87 12:17 13:7 14:25") << r.out;
  EXPECT_NE(r.out.find("#231- Keyword IOSTAT needs a value"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#232- BOGUS is not a keyword"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 3) << r.err;
}

TEST(IoStmts, FaultyWaitAndFlush)
{
  runresult r = runquarn({"-u", "-w", fixture("iostmts/waitflush.f90")});
  EXPECT_EQ(msglines(r.out), "5:17 6:860 7:3 8:43 9:858 10:7 11:28 12:861") << r.out;
}

TEST(IoStmts, FormatStatements)
{
  runresult r = runquarn({"-u", "-w", "-f", fixture("iostmts/format.f")});
  // N is referenced in the first format, so the dummy is used; 200 lacks its '>'.
  EXPECT_EQ(msglines(r.out), "9:75") << r.out;
  runresult m = runquarn({fixture("iostmts/fmtmod.f90")});
  EXPECT_EQ(msglines(m.out), "3:699") << m.out;
}

TEST(IoStmts, ListDirectedReadLines)
{
  std::string tmp = tempdir();
  runresult r = runquarn({"-Z", "tez4170", fixture("iostmts/listdir.f")}, {"TMPDIR=" + tmp});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string zeb;
  if (DIR *d = opendir(tmp.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind("quarn", 0) == 0 && name.size() == 15 && name.substr(11) == ".zeb") zeb = tmp + "/" + name;
    }
    closedir(d);
  }
  ASSERT_FALSE(zeb.empty()) << "no data-export file left in " << tmp;
  std::string text = readfile(zeb);
  EXPECT_EQ(countin(text, "\nR "), 3u) << text;
  std::regex rline(R"(\nR \S*listdir\.f (\d+)\n)");
  std::string lines;
  for (std::sregex_iterator it(text.begin(), text.end(), rline), end; it != end; ++it) lines += (*it)[1].str() + " ";
  EXPECT_EQ(lines, "5 6 7 ") << text;
  EXPECT_NE(text.find("#END DATA"), std::string::npos) << text;
}
