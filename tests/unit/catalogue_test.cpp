// The shipped message file against the code: it loads, it is sorted, and every message number
// raised with a literal number under src/ is defined with as many inserts as its callers pass.
#include "base/base.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

struct raised {
  std::string types; // insert letters without a leading '!'
  std::string where;
};

// Every errmsg(N, "...") and condmsg(N, "...") with a literal number in the sources.
static std::multimap<int, raised> scansources()
{
  std::multimap<int, raised> calls;
  std::regex call(R"(\b(errmsg|condmsg)\s*\(\s*(\d+)\s*,\s*"([^"]*)\")");
  for (const auto &e : fs::recursive_directory_iterator(std::string(QUARN_SOURCE_DIR) + "/src")) {
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      std::string types = (*it)[3];
      if (!types.empty() && types[0] == '!') types.erase(0, 1);
      calls.insert({std::stoi((*it)[2]), {types, e.path().filename().string()}});
    }
  }
  return calls;
}

// The insert digits a text uses (comments in braces skipped), as one past the highest.
static int insertsused(const char *text)
{
  int n = 0;
  for (const char *p = text; *p; p++) {
    if (*p == '{') {
      while (p[1] && p[1] != '}') p++;
    } else if (p[0] == '%' && p[1]) {
      if (p[1] >= '0' && p[1] <= '9' && p[1] - '0' + 1 > n) n = p[1] - '0' + 1;
      p++;
    }
  }
  return n;
}

class Catalogue : public testing::Test {
protected:
  void SetUp() override
  {
    setenv("QUARNCFG", (std::string(QUARN_SOURCE_DIR) + "/data").c_str(), 1);
    loadmsgfile();
  }
};

TEST_F(Catalogue, IsSortedByNumber)
{
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/data/quarn.err");
  std::string line;
  int last = 0, lastcond = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == 'I') {
      int n = atoi(line.c_str() + 1);
      EXPECT_GT(n, lastcond) << line;
      lastcond = n;
      continue;
    }
    int n = 0;
    for (int i = 0; i < 3 && i < (int)line.size(); i++)
      if (isdigit((unsigned char)line[i])) n = n * 10 + (line[i] - '0');
    if (n == 0) continue;
    EXPECT_GT(n, last) << line;
    EXPECT_TRUE(isdigit((unsigned char)line[2]) && line[3] == ' ' && line[6] == ' ') << "columns: " << line;
    EXPECT_NE(std::string("UISPOZ").find(line[4]), std::string::npos) << line;
    EXPECT_NE(std::string("EWFMO").find(line[5]), std::string::npos) << line;
    last = n;
  }
}

TEST_F(Catalogue, EveryRaisedMessageIsDefined)
{
  std::multimap<int, raised> calls = scansources();
  ASSERT_FALSE(calls.empty());
  for (const auto &[n, r] : calls) {
    if (n >= CONDBASE && n < CONDBASE + NCONDMSG) {
      const condent &c = condmsgs[n - CONDBASE];
      ASSERT_NE(c.count, CONDUNDEF) << "conditional message " << n << " (" << r.where << ") is not defined";
      for (int i = 0; i < c.count; i++) {
        int m = c.items[i].number;
        ASSERT_NE(msgtext[m], nullptr) << "message " << m << " of " << n << " is not defined";
        EXPECT_LE(insertsused(msgtext[m]), (int)r.types.size()) << "message " << m << " of " << n;
      }
      continue;
    }
    ASSERT_TRUE(n >= 1 && n <= MAXMSG) << n << " in " << r.where;
    ASSERT_NE(msgtext[n], nullptr) << "message " << n << " (" << r.where << ") is not in quarn.err";
    EXPECT_EQ(insertsused(msgtext[n]), (int)r.types.size())
        << "message " << n << " (" << r.where << ") is raised with \"" << r.types << "\": " << msgtext[n];
  }
}

// The insert letter comes from the caller: "%0d" shows the insert and then a letter d.
TEST_F(Catalogue, NoLetterAfterAnInsertDigitEchoesItsType)
{
  std::multimap<int, raised> calls = scansources();
  for (const auto &[n, r] : calls) {
    if (n < 1 || n > MAXMSG || !msgtext[n]) continue;
    for (const char *p = msgtext[n]; *p; p++) {
      if (p[0] != '%' || !p[1]) continue;
      if (p[1] >= '0' && p[1] <= '9' && p[1] - '0' < (int)r.types.size()) {
        char letter = (char)tolower((unsigned char)r.types[p[1] - '0']);
        EXPECT_NE(p[2], letter) << "message " << n << ": write %" << p[1] << ", not %" << p[1] << letter;
      }
      p++;
    }
  }
}
