// Text and number helpers: bounded copies and appends, token and padded comparisons, the pattern
// match, the name hash, the number conversions with their three different result conventions,
// letter codes and the banner unscrambler.
#include "base/base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks the text and number helpers at their edges: full buffers, zero sizes, high bytes, the
// ends of the 64-bit range and empty input. Each test works on its own local buffers or on
// literals, so the tests are independent of each other and of any order. Where a helper returns a
// status, the expected code is checked first and the stored value only when that code promises
// one.
TEST(Strings, BoundedCopies)
{
  char b[8];
  // The filler shows how far a copy writes: size 5 gives four characters and a NUL in b[0] to
  // b[4], so b[5] keeps its 'x'.
  memset(b, 'x', sizeof b);
  EXPECT_STREQ(strcpyn(b, "abcdefghij", 5), "abcd");
  EXPECT_EQ(b[5], 'x'); // nothing beyond the size
  memset(b, 'x', sizeof b);
  // With size 0 not even the NUL may be written.
  strcpyn(b, "abc", 0);
  EXPECT_EQ(b[0], 'x');
  // Takes a character count and a buffer size, and the tighter one wins: 3 characters fit in 8,
  // but 6 into size 4 leaves three and the NUL.
  EXPECT_STREQ(strcpymn(b, "abcdef", 3, 8), "abc");
  EXPECT_STREQ(strcpymn(b, "abcdef", 6, 4), "abc");
  // Here 2 counts characters, with the NUL coming on top.
  EXPECT_STREQ(strncpyz(b, "abcdef", 2), "ab");
}

TEST(Strings, BoundedAppends)
{
  char b[10] = "123456789"; // 9 characters in a buffer of 10: full
  b[9] = 0;
  strcatn(b, "X", 10);
  EXPECT_STREQ(b, "123456789");
  char c[10] = "abc";
  // Size 10 leaves room for six more characters after "abc", plus the NUL.
  EXPECT_STREQ(strcatn(c, "defghijkl", 10), "abcdefghi");
  char d[10] = "abc";
  EXPECT_STREQ(strcatmn(d, "defghijkl", 2, 10), "abcde");
  char e[16] = "ab";
  EXPECT_STREQ(strncatz(e, "cdef", 3), "abcde");
  char f[16] = "ab";
  // The number is the exact width appended: "xyz" is padded to 5, and "longer" is cut to 3.
  EXPECT_STREQ(strcatpad(f, "xyz", 5), "abxyz  ");
  EXPECT_STREQ(strcatpad(f, "longer", 3), "abxyz  lon");
  char g[32] = "n=";
  EXPECT_STREQ(catutoa(g, 1234, 32), "n=1234");
  // Six characters are already there and size 8 allows seven, so just the first digit of 99 fits.
  EXPECT_STREQ(catutoa(g, 99, 8), "n=12349");
}

TEST(Strings, Comparisons)
{
  EXPECT_NE(tokcmp("END", "ENDDO", 3), 0);
  // The second text must end at len. Its next character 'D' is compared with an implied NUL,
  // giving 0 - 'D'.
  EXPECT_EQ(tokcmp("END", "ENDDO", 3), -'D');
  // The first text may go on after len; the check is one-sided.
  EXPECT_EQ(tokcmp("ENDX", "END", 3), 0);
  EXPECT_EQ(tokcmp("EX", "END", 2), 'X' - 'N');
  EXPECT_EQ(tokcmp("AB", "AB", 5), 0); // both end together before len
  EXPECT_EQ(tokcasecmp("end", "END", 3), 0);
  EXPECT_NE(tokcasecmp("end", "ENDIF", 3), 0);
  EXPECT_EQ(startswith("program", "prog"), 1);
  EXPECT_EQ(startswith("pro", "prog"), 0);
  EXPECT_EQ(nocasecmp("VMSLIB.lbt", "vmslib.LBT"), 0);
  EXPECT_LT(nocasecmp("abc", "ABD"), 0);
  EXPECT_EQ(blankcmp("AB  ", "AB", 4, 2), 0);
  // The shorter text counts as padded with blanks, so the third comparison is blank against 'C'.
  EXPECT_EQ(blankcmp("AB", "ABC", 2, 3), ' ' - 'C');
  EXPECT_GT(blankcmp("\xe9", "A", 1, 1), 0); // high bytes compare unsigned
}

TEST(Strings, CaseFolding)
{
  // Bytes above 127 must come through case folding unchanged in both directions.
  char s[] = "Abc\xe9z_9";
  ucase(s);
  EXPECT_STREQ(s, "ABC\xe9Z_9");
  char d[16];
  EXPECT_STREQ(lcopy(d, "MiXeD\xc9"), "mixed\xc9");
}

TEST(Strings, WildMatch)
{
  // wildmatch returns 0 for a match, so the loop turns its result into a bool before comparing it
  // with match.
  struct Case { const char *pat, *s; bool match; };
  static const Case cases[] = {
    { "A*",      "A",        true  },
    { "A*",      "ABC",      true  },
    { "A?C",     "ABC",      true  },
    { "A?C",     "AC",       false },
    { "*.F",     "X.F",      true  },
    { "*.F",     "X.FF",     true  },  // the '.' takes the first F
    { "*.F",     "X.G",      false },
    { "*.F",     "F",        false },
    { "A.C",     "AXC",      true  },  // '.' matches any one character
    { "A+C",     "AXYZC",    true  },
    { "*",       "",         true  },
    { "A",       "AB",       false },
    { "AB",      "A",        false },
    { "a*",      "ABC",      false },  // case counts
    { "*X*Y*Z",  "aXbYcZ",   true  },
    { "*X*Y*Z",  "aXbYcZd",  false },
  };
  for (const Case &c : cases)
    EXPECT_EQ(wildmatch(c.pat, c.s) == 0, c.match) << c.pat << " vs " << c.s;
  // Many stars against a long non-matching string must not take exponential time.
  std::string longs(100000, 'a');
  EXPECT_NE(wildmatch("*a*a*a*a*a*a*a*a*b", longs.c_str()), 0);
}

TEST(Strings, HashName)
{
  EXPECT_EQ(hashname("", 0), 0);
  EXPECT_EQ(hashname("A", 1), 'A');
  // Each step shifts by 3 and XORs the next character: 65 * 8 = 520, and 520 ^ 66 = 586.
  EXPECT_EQ(hashname("AB", 2), ('A' << 3) ^ 'B');
  EXPECT_EQ(hashname("ABCDEFGHXY", 10), hashname("ABCDEFGHZZ", 10)); // eight characters count
  EXPECT_EQ(hashname("ABC\0XYZ", 7), hashname("ABC", 3));          // a NUL ends the name
  // Bytes with the top bit set must not turn the hash negative; results stay within 0 to 1023.
  const char high[] = "\xff\xfe\x80\x90\xa0\xb0\xc0\xd0";
  for (int n = 1; n <= 8; n++) {
    int h = hashname(high, n);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 1024);
  }
  EXPECT_EQ(hashname("\xff", 1), 255);
}

TEST(NumText, UtoawAndFriends)
{
  char b[32];
  // Six digits do not fit a field of 5, so the field is filled with asterisks instead of being
  // cut.
  EXPECT_STREQ(utoaw(123456, 5, b), "*****");
  EXPECT_STREQ(utoaw(42, 5, b), "   42");
  EXPECT_STREQ(utoaw(12345, 5, b), "12345");
  EXPECT_STREQ(utoaw(0, 1, b), "0");
  EXPECT_STREQ(utoaw(UINT64_MAX, 20, b), "18446744073709551615");
  EXPECT_STREQ(utoa(b, 0), "0");
  EXPECT_STREQ(utoas(907), "907");
  EXPECT_STREQ(itoas(-15), "-15");
  // INT64_MIN has no positive counterpart in 64 bits, so a plain negation would overflow.
  EXPECT_STREQ(itoas(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(ndigits(0), 1);
  // A negative number gives 1, whatever its length.
  EXPECT_EQ(ndigits(-500), 1);
  EXPECT_EQ(ndigits(9), 1);
  EXPECT_EQ(ndigits(10), 2);
  EXPECT_EQ(ndigits(INT64_MAX), 19);
  EXPECT_EQ(leaddigits("123ab4"), 3);
  EXPECT_EQ(leaddigits("x1"), 0);
}

TEST(NumText, AlphaCode)
{
  // Base 26 with A as zero and no leading A: 26 is 1 * 26 + 0, so "BA", and 676 is 26 * 26, so
  // "BAA".
  struct Case { int v; const char *code; };
  static const Case cases[] = {
    { 0, "A" }, { 25, "Z" }, { 26, "BA" }, { 27, "BB" }, { 675, "ZZ" }, { 676, "BAA" }, { 17575, "ZZZ" },
  };
  for (const Case &c : cases) {
    char b[8];
    memset(b, '#', sizeof b);
    int n = alphacode(c.v, b);
    EXPECT_EQ(std::string(b, (size_t)n), c.code) << c.v;
    EXPECT_EQ(b[n], '#') << "no NUL is written";
  }
}

TEST(NumText, DecToInt)
{
  struct Case { const char *text; int ok; int64_t value; };
  static const Case cases[] = {
    { "12x",                   0, 0 },
    { "-7",                    1, -7 },
    { "  +42",                 1, 42 },
    { "123456789012345678901", 0, 0 },   // 21 characters
    { "-9223372036854775808",  1, INT64_MIN },
    { "9223372036854775808",   0, 0 },   // out of range
    { "",                      0, 0 },
    { "-",                     0, 0 },
    { "7 ",                    0, 0 },   // trailing blank not used
  };
  for (const Case &c : cases) {
    // The value is compared only after success; a refused text makes no promise about v.
    int64_t v = 99;
    EXPECT_EQ(dectoint(c.text, (int)strlen(c.text), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int64_t v = 0;
  EXPECT_EQ(dectoint("123", 2, &v), 1); // the length bounds the text
  EXPECT_EQ(v, 12);
}

TEST(NumText, OctToInt)
{
  int64_t v = 0;
  EXPECT_EQ(octtoint("777", 3, &v), 1);
  EXPECT_EQ(v, 511);
  EXPECT_EQ(octtoint("78", 2, &v), 0);
  EXPECT_EQ(octtoint(" 7", 2, &v), 0);  // no blanks
  EXPECT_EQ(octtoint("-7", 2, &v), 0);  // no sign
  // Empty text is accepted as 0, whereas dectoint refuses it.
  EXPECT_EQ(octtoint("", 0, &v), 1);
  EXPECT_EQ(v, 0);
}

TEST(NumText, HexToInt)
{
  // Return 0 means plain digits, 4 means a sign or blank was met but the value is good, and 1
  // means a bad character. Sixteen F digits fill the 64 bits and read as -1, which is not an
  // error.
  struct Case { const char *text; int ret; int64_t value; };
  static const Case cases[] = {
    { "- 1F",  4, -31 },
    { "1F",    0, 31 },
    { "ff",    0, 255 },
    { "+-10",  4, -16 },  // the last sign wins
    { "-+10",  4, 16 },
    { "1 0",   4, 16 },   // blanks skipped
    { "1G",    1, 0 },
    { "FFFFFFFFFFFFFFFF", 0, -1 },
  };
  for (const Case &c : cases) {
    int64_t v = 0;
    EXPECT_EQ(hextoint(c.text, (int)strlen(c.text), &v), c.ret) << c.text;
    if (c.ret != 1) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Strings, Unscramble)
{
  EXPECT_STREQ(unscramble(titlebanner),
               "Quarn-vetter: static analysis for Fortran programs\n"
               "Written for the users of large, old codes\n");
  EXPECT_STREQ(unscramble("\t\n"), "\t\n"); // other characters pass unchanged
}
