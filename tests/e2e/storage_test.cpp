// COMMON and EQUIVALENCE statements seen from the command line: block name parts, a member put in
// a second block, the separators, and the substring and constant checks of EQUIVALENCE objects, and two
// members of one block equivalenced at different positions.
#include "run.h"

#include <gtest/gtest.h>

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
