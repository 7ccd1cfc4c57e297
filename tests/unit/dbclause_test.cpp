// The database clause table: its shape and letters, and the clause lookup by statement.
#include "../../src/statements/statements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(DbClause, RowsHoldOneKnownLetterPerStatement)
{
  std::set<std::string> names;
  for (const dbclauserow &row : dbclause) {
    ASSERT_EQ(strlen(row.letters), (size_t)NDBLETTERS) << row.keyword;
    for (int i = 0; i < NDBLETTERS; i++) EXPECT_NE(strchr(" ?deirs", row.letters[i]), nullptr) << row.keyword;
    EXPECT_TRUE(names.insert(row.keyword).second) << row.keyword;
  }
  EXPECT_EQ(names.size(), (size_t)37);
}

TEST(DbClause, LetterByStatement)
{
  struct Case { int dbno; const char *name; char letter; };
  static const Case cases[] = {
    {12, "ERR",       's'}, // FIND
    {1,  "ERR",       ' '}, // INVOKE takes no ERR
    {1,  "SUBSCHEMA", '?'},
    {3,  "PROCEDURE", 'r'}, // USE
    {11, "USING",     'd'}, // FETCH
    {12, "WHERE",     'e'},
    {17, "OFFSET",    'i'}, // KEEP
    {19, "NEAR",      '?'}, // STORE
    {12, "ER",        ' '}, // a keyword matches exactly
    {12, "UNIT",      ' '},
    {0,  "ERR",       ' '},
    {20, "ERR",       ' '},
  };
  for (const Case &c : cases)
    EXPECT_EQ(dbletter(c.dbno, c.name, (int)strlen(c.name)), c.letter) << c.dbno << " " << c.name;
}
