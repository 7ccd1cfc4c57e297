// The DATA component list: paths with "%" are kept once, a path inside a longer one is told apart
// from a listed one, and the list is emptied per unit.
#include "../../src/statements/statements.h"

#include <gtest/gtest.h>

TEST(Complist, AddsPathsOnceAndFindsParts)
{
  datareset();
  EXPECT_EQ(complistadd("X", 3), nullptr);
  EXPECT_NE(complistadd("X%A%B", 4), nullptr);
  EXPECT_EQ(complistadd("X%A%B", 5), nullptr);
  EXPECT_NE(complistadd("Y%C", 6), nullptr);
  struct { const char *path; int has; } cases[] = {
    {"X%A%B", 1}, {"Y%C", 1}, {"X%A", 2}, {"A%B", 2}, {"Z%A", 0}, {"X", 2},
  };
  for (const auto &c : cases) EXPECT_EQ(complisthas(c.path), c.has) << c.path;
  datareset();
  EXPECT_EQ(complisthas("X%A%B"), 0);
}
