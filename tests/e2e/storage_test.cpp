// COMMON and EQUIVALENCE statements seen from the command line: block name parts, a member put in
// a second block, the separators, and the substring and constant checks of EQUIVALENCE objects, and two
// members of one block equivalenced at different positions.
#include "run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Storage, CommonAndEquivalenceStatements)
{
  runresult r = runquarn({"-u", fixture("storage/common.f")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  for (const char *expect : {"common.f:STORE line 5:", "#88- Variable is already in COMMON block A.",
                             "common.f:STORE line 6:", "#6- ',' or '/' expected.",
                             "common.f:STORE line 8:", "#123- Substring ends before it starts.",
                             "common.f:STORE line 10:", "#170- Constant expression expected.",
                             "common.f:STORE line 11:", "#171- EQUIVALENCE of U and V contradicts their COMMON positions."})
    EXPECT_NE(r.out.find(expect), std::string::npos) << expect << "\n" << r.out;
  // Blocks made by name parts with and without a comma are one block each: nothing else is reported.
  for (const char *absent : {"line 2:", "line 3:", "line 4:", "line 7:", "line 9:", "internal error"})
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
}

// DATA sets matched at the first executable statement, at the statements' lines.
TEST(Storage, DataSetsAgainstTheirObjects)
{
  runresult r = runquarn({"-u", "-w", fixture("storage/data.f")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  for (const char *expect : {"DATAS line 8:", "#260- Too few DATA values: 1 more needed from A on.",
                             "DATAS line 9:", "#259- Too many DATA values: 1 left over",
                             "DATAS line 10:", "#222- DATA value of type LOGICAL does not fit X",
                             "DATAS line 11:", "#261- DATA value of type COMPLEX is converted",
                             "DATAS line 12:", "#77-", "DATAS line 15:", "#827-",
                             "DATAS line 17:", "#260- Too few DATA values: 98 more needed from U002 on."})
    EXPECT_NE(r.out.find(expect), std::string::npos) << expect << "\n" << r.out;
  // The implied DO, a whole array of a named-constant bound, matching sets and the 100-object set
  // (never recorded) are silent.
  for (const char *absent : {"line 13:", "line 16:", "V002", "internal error"})
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
  EXPECT_EQ(countin(r.out, "#827-"), 1u) << r.out;
}

TEST(Storage, DataCharacterForIntegerUnderOs32)
{
  runresult plain = runquarn({"-u", fixture("storage/datachar.f")});
  EXPECT_NE(plain.out.find("#222- DATA value of type CHAR does not fit I"), std::string::npos) << plain.out;
  runresult os32 = runquarn({"-u", "-V", "os32", fixture("storage/datachar.f")});
  EXPECT_EQ(os32.out.find("#222"), std::string::npos) << os32.out;
}

// A value given twice: once per fault, in the collection pass as in the only pass; components of
// two variables of one type, and of variables of two units, are separate.
TEST(Storage, DataValuesGivenTwice)
{
  for (const char *g : {"-u", "-g"}) {
    runresult r = runquarn({"-u", "-w", g, fixture("storage/datatwice.f90")});
    EXPECT_EQ(countin(r.out, "#829-"), 1u) << g << "\n" << r.out;
    EXPECT_EQ(countin(r.out, "#827-"), 1u) << g << "\n" << r.out;
    EXPECT_NE(r.out.find("S1 line 9:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("S3 line 24:"), std::string::npos) << r.out;
  }
}

struct Expect { const char *line; const char *msg; };

// Each message right below the location line of its statement.
static void expectall(const runresult &r, const std::vector<Expect> &expected)
{
  for (const Expect &e : expected)
    EXPECT_NE(r.out.find(std::string(e.line) + "\n" + e.msg), std::string::npos) << e.line << " " << e.msg << "\n" << r.out;
}

TEST(Storage, SpecificationStatements)
{
  runresult r = runquarn({"-u", "-w", "-V", "sun", "-P", "ansi90", fixture("storage/specstmts.f")});
  expectall(r, {{"S1 line 5:", "Syntax ERROR #60-"}, {"S1 line 6:", "Syntax ERROR #632-"},
                {"S1 line 7:", "Syntax ERROR #632-"}, {"S1 line 9:", "Syntax WARNING #294-"},
                {"P2 line 14:", "Port   WARNING #958-"}, {"P2 line 15:", "Port   WARNING #957-"},
                {"P2 line 16:", "Syntax WARNING #245- Q is saved a second time."},
                {"P2 line 17:", "Syntax ERROR #621-"}});
  EXPECT_EQ(countin(r.out, "#245-"), 1u) << r.out;
  for (const char *absent : {"S1 line 3:", "P2 line 13:", "P2 line 18:", "internal error"})
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
  runresult f77 = runquarn({"-u", "-7", fixture("storage/param77.f")});
  expectall(f77, {{"P77 line 4:", "Syntax ERROR #180-"}, {"P77 line 6:", "Syntax ERROR #65-"}});
}

TEST(Storage, Enumerations)
{
  runresult r = runquarn({"-u", "-w", fixture("storage/enums.f90")});
  expectall(r, {{"E1 line 5:", "Syntax ERROR #890-"}, {"E1 line 6:", "Syntax ERROR #891-"},
                {"E1 line 8:", "Syntax ERROR #887-"}, {"E1 line 10:", "Syntax ERROR #889-"}});
  // 1 and 11 are different values; the ENUM left open in E1 does not count in E2.
  for (const char *absent : {"E1 line 7:", "#645-", "E2 line"})
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
}

// After an enumerator of the largest value the next implicit ones are unknown, not a value that
// wraps round; a value given twice is still reported.
TEST(Storage, EnumerationPastTheLargestValue)
{
  runresult r = runquarn({"-u", "-w", fixture("storage/enumbig.f90")});
  expectall(r, {{"EB line 7:", "Syntax ERROR #891-"}});
  EXPECT_EQ(countin(r.out, "#89"), 1u) << r.out;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

TEST(Storage, StructuresRecordsAndCrayPointers)
{
  runresult r = runquarn({"-u", "-w", "-V", "sun", "-P", "ansi90", fixture("storage/structure.f")});
  expectall(r, {{"ST line 4:", "Syntax ERROR #149-"}, {"ST line 6:", "Syntax ERROR #151-"},
                {"ST line 12:", "Syntax ERROR #539-"}, {"ST line 14:", "Syntax ERROR #150-"},
                {"ST line 15:", "Syntax ERROR #148-"}, {"ST line 17:", "Syntax ERROR #38-"},
                {"ST line 22:", "Syntax ERROR #236- A1 is already a Cray pointee of P."},
                {"ST line 23:", "Syntax WARNING #233- Cray pointer of type R*4 is taken as I*4."},
                {"ST line 25:", "Port   WARNING #959-"}, {"ST line 26:", "Syntax ERROR #730-"}});
  // The definitions balance: line 13 closes S; INTEGER*8 and INTEGER*4 pointers keep their types.
  EXPECT_EQ(countin(r.out, "#148-"), 1u) << r.out;
  EXPECT_EQ(countin(r.out, "#233-"), 1u) << r.out;
  EXPECT_EQ(r.out.find("#267-"), std::string::npos) << r.out;
}

// 101 nested STRUCTUREs: past the stack's bound they are only counted, and the END STRUCTUREs
// balance them; a RECORD of an undefined STRUCTURE in an interface body with IMPORT is passed over.
TEST(Storage, DeepStructuresAndImportBodies)
{
  std::string dir = tempdir(), text = "      PROGRAM DEEP\n";
  for (int i = 1; i <= 101; i++) text += "      STRUCTURE /S" + std::to_string(i) + "/" + (i > 1 ? " F" : "") + "\n";
  for (int i = 1; i <= 101; i++) text += "      END STRUCTURE\n";
  text += "      INTERFACE\n      SUBROUTINE IM(X)\n      IMPORT\n      RECORD /U/ X\n      END SUBROUTINE\n"
          "      END INTERFACE\n      END\n";
  writefile(dir + "/deep.f", text);
  runresult r = runquarn({"-u", dir + "/deep.f"});
  EXPECT_NE(r.out.find("INTERNAL OVERFLOW - exceeded TYPEDEF max of 100"), std::string::npos) << r.out;
  for (const char *absent : {"#148-", "#267-", "#38-", "#151-", "internal error"})
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
}
