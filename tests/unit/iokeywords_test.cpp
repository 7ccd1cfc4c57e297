// The I/O keyword tables: the rows each dialect's difference list leaves, their letters, the
// table a dialect chooses, and the lookup by statement and language level.
#include "../../src/driver/driver.h"
#include "../../src/statements/statements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Returns the first row whose keyword matches in full and whose mask shares a bit with the one
// asked for. A mask of 3 accepts a row of either level; 1 or 2 tells apart two rows of one
// keyword, such as FILE in IOT_VMS.
static const iokw *findin(int table, const char *keyword, int mask)
{
  const iokw *rows;
  int n = iotablerows(table, &rows);
  for (int i = 0; i < n; i++)
    if (strcmp(rows[i].keyword, keyword) == 0 && (rows[i].mask & mask)) return &rows[i];
  return nullptr;
}

TEST(IoKeywords, DerivedRowCounts)
{
  // Indexed by table number. Should NIOTABLES grow without a new figure here, the missing one is
  // zero and the test fails for that table.
  static const int counts[NIOTABLES] = {75, 70, 65, 49, 58, 58, 46, 65, 74, 47, 49, 49, 45, 22};
  for (int t = 0; t < NIOTABLES; t++) {
    const iokw *rows;
    EXPECT_EQ(iotablerows(t, &rows), counts[t]) << "table " << t;
  }
}

TEST(IoKeywords, RowsHoldOneKnownLetterPerStatement)
{
  for (int t = 0; t < NIOTABLES; t++) {
    const iokw *rows;
    int n = iotablerows(t, &rows);
    for (int i = 0; i < n; i++) {
      // One letter per statement, so the length must be exact: the letter of statement n is at
      // index n - 1. Fatal, as the letters mean nothing when shifted.
      ASSERT_EQ(strlen(rows[i].code), (size_t)NIOSTMTS) << t << " " << rows[i].keyword;
      // A row of blanks would apply to no statement at all.
      EXPECT_NE(std::string(rows[i].code).find_first_not_of(' '), std::string::npos) << rows[i].keyword;
      for (const char *c = rows[i].code; *c; c++)
        EXPECT_NE(strchr(" CEILRYZcilv?WFfNnSJUOuoPKX", *c), nullptr) << t << " " << rows[i].keyword;
      EXPECT_TRUE(rows[i].mask >= 1 && rows[i].mask <= 3) << rows[i].keyword;
    }
  }
}

TEST(IoKeywords, MembershipByDialect)
{
  struct Case { int table; const char *keyword; bool present; };
  static const Case cases[] = {
    {IOT_VMS,   "KEYNXTNE",        true},  {IOT_CVF,   "KEYNXTNE",        false},
    {IOT_CVF,   "IOFOCUS",         true},  {IOT_DEC,   "KEY",             false},
    {IOT_SUN,   "FILEOPT",         true},  {IOT_SUN,   "READONLY",        false},
    {IOT_CRAY,  "CARRIAGECONTROL", false}, {IOT_NCUBE, "CARRIAGECONTROL", true},
    {IOT_EPC,   "RECORDSIZE",      true},  {IOT_EPC,   "BLOCKSIZE",       false},
    {IOT_LAHEY, "BLOCKSIZE",       true},  {IOT_LAHEY, "FLEN",            true},
    {IOT_AOS,   "EXCLUSIVE",       true},  {IOT_OS32,  "CARRIAGECONTROL", false},
    {IOT_SGI,   "KEYGT",           true},  {IOT_SGI,   "KEYLT",           false},
    {IOT_HPUX,  "CONVERT",         false}, {IOT_F90,   "NEWUNIT",         true},
    {IOT_F90,   "READONLY",        false}, {IOT_F77,   "ACTION",          false},
  };
  // The mask of 3 looks at both levels, so false means that the dialect lacks the keyword
  // altogether.
  for (const Case &c : cases)
    EXPECT_EQ(findin(c.table, c.keyword, 3) != nullptr, c.present) << c.table << " " << c.keyword;
}

TEST(IoKeywords, LettersOfTelltaleRows)
{
  EXPECT_STREQ(findin(IOT_VMS, "UNIT", 3)->code, " EE E EEEE uEE EU ");
  // The two FILE rows differ at index 8, statement 9: W under mask 1 and C under mask 2. Statement
  // 10 has W in both.
  EXPECT_STREQ(findin(IOT_VMS, "FILE", 1)->code, "        WW        ");
  EXPECT_STREQ(findin(IOT_VMS, "FILE", 2)->code, "        CW        ");
  EXPECT_STREQ(findin(IOT_VMS, "NEWUNIT", 3)->code, "         i        ");
  EXPECT_STREQ(findin(IOT_CVF, "MODE", 3)->code, "        c?        ");
  EXPECT_STREQ(findin(IOT_AOS, "MODE", 3)->code, "         ?        ");
  EXPECT_STREQ(findin(IOT_EPC, "KEEP", 3)->code, "  X               ");
  // Fortran 90: one FILE row, every row at mask 2, the statements outside the language blanked.
  const iokw *unit = findin(IOT_F90, "UNIT", 3);
  // Against the IOT_VMS row for UNIT, the letters of statements 5, 8, 14 and 16 are gone.
  EXPECT_STREQ(unit->code, " EE   E EE uE   U ");
  EXPECT_EQ(unit->mask, 2);
  EXPECT_EQ(findin(IOT_F90, "FILE", 1), nullptr);
  EXPECT_STREQ(findin(IOT_F77, "ERR", 1)->code, " SS   S SS SS   S ");
}

// Several masks contain bit 2, so the order of the tests in iotablefor matters: 0x20002 must reach
// IOT_CVF and 0x12 IOT_VMS before bit 2 alone leads to IOT_DEC.
TEST(IoKeywords, TableByDialectBits)
{
  EXPECT_EQ(iotablefor(0x12, 2), IOT_VMS);    // OpenVMS
  EXPECT_EQ(iotablefor(0x20002, 2), IOT_CVF); // Compaq VF before the DEC family
  EXPECT_EQ(iotablefor(0x2, 1), IOT_DEC);
  EXPECT_EQ(iotablefor(0x4002, 2), IOT_DEC);  // Tru64
  EXPECT_EQ(iotablefor(0x10000, 2), IOT_LAHEY);
  EXPECT_EQ(iotablefor(0x40000, 2), IOT_F90); // Intel has no table of its own
  EXPECT_EQ(iotablefor(0x1, 1), IOT_F77);
}

TEST(IoKeywords, LookupByStatementAndLevel)
{
  // Saved by hand and put back at the end. The checks between are EXPECTs, which do not return
  // early, so a failure still reaches the restoring lines.
  int savedialect = dialect, savelevel = langlevel;
  dialect = 0x12;
  langlevel = 2;
  auto find = [](int io, const char *k) { return iokwfind(io, (const uint8_t *)k, (int)strlen(k)); };
  EXPECT_NE(find(10, "READONLY"), nullptr);
  EXPECT_EQ(find(12, "READONLY"), nullptr);  // OPEN only
  EXPECT_EQ(find(10, "READONL"), nullptr);   // whole keywords only
  EXPECT_STREQ(find(9, "FILE")->code, "        CW        ");
  EXPECT_NE(find(10, "ACTION"), nullptr);
  langlevel = 1;
  // Same statement and keyword as above; the level alone switches from the mask 2 row to the mask
  // 1 row.
  EXPECT_STREQ(find(9, "FILE")->code, "        WW        ");
  EXPECT_EQ(find(10, "ACTION"), nullptr);    // a Fortran 90 keyword
  // Statement numbers start at 1, so 0 and 19 lie outside the range on either side and must give
  // null rather than index past the letters.
  EXPECT_EQ(find(0, "UNIT"), nullptr);
  EXPECT_EQ(find(19, "UNIT"), nullptr);
  dialect = savedialect;
  langlevel = savelevel;
}
