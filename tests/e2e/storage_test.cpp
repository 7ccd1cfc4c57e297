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
