// Array shapes and sizes seen from the command line: arrays of no elements and strings of no
// characters, legal from Fortran 90 on and refused at the FORTRAN 77 level.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

// Declarations, an ALLOCATE and substrings of no elements or characters raise no error.
TEST(Shapes, ZeroSizedFromFortran90)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/zerosize.f90")});
  expectparts(r, "ZEROSIZE line 20:\nSyntax WARNING #822-", "ERROR|#178-|#169-|#283-|#12-", "zerosize.f90");
  EXPECT_EQ(countin(r.out, "#822-"), 3u) << r.out;
}

// A substring that holds characters beyond either end of the string is still out of range.
TEST(Shapes, SubstringOutsideTheString)
{
  runresult r = runquarn({"-u", fixture("shapes/substrrange.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectparts(r, "SUBSTRRANGE line 6:\nSyntax ERROR #169- Substring bound of C out of range.|"
                 "SUBSTRRANGE line 7:\nSyntax ERROR #169-", "", "substrrange.f90");
}

// At the FORTRAN 77 level the same forms are refused; from Fortran 90 on the elements of an
// array of no elements are out of its bounds.
TEST(Shapes, ZeroSizedAtFortran77)
{
  runresult f77 = runquarn({"-7", "-u", fixture("shapes/zerosize77.f")});
  expectparts(f77, "ZERO77 line 3:\nSyntax ERROR #178-|ZERO77 line 5:\nSyntax ERROR #283-|ZERO77 line 10:\nSyntax ERROR #169-",
              "#176-", "-7");
  EXPECT_EQ(countin(f77.out, "#178-"), 2u) << f77.out;
  runresult f90 = runquarn({"-u", fixture("shapes/zerosize77.f")});
  expectparts(f90, "ZERO77 line 8:\nSyntax ERROR #176-|ZERO77 line 9:\nSyntax ERROR #176-", "#178-|#169-|#283-", "-3");
}

// RESHAPE's rank follows the extent of its SHAPE argument in each form that gives it.
TEST(Shapes, ReshapeRankFromItsShape)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/reshape.f90")});
  expectparts(r, "", "ERROR|#451-|#752-", "reshape.f90");
}

// Operands and sides of differing ranks still do not conform, RESHAPE's result among them; one
// of a rank not known takes the other's.
TEST(Shapes, RanksThatDiffer)
{
  runresult r = runquarn({"-u", fixture("shapes/rankbad.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectparts(r,
              "RANKBAD line 9:\nSyntax ERROR #451- Array operands of ranks 2 and 1 do not conform.|"
              "RANKBAD line 11:\nSyntax ERROR #451- Array operands of ranks 2 and 1|"
              "RANKBAD line 12:\nSyntax ERROR #451- Array operands of ranks 2 and 1|"
              "RANKBAD line 13:\nSyntax ERROR #451- Array operands of ranks 1 and 2",
              "", "rankbad.f90");
  EXPECT_EQ(countin(r.out, "#451-"), 6u) << r.out;
}

// Sections with strides, vector subscripts and array expressions of named constants and of
// elemental references have the size of the dummy they are passed for.
TEST(Shapes, SizesOfArrayExpressions)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/sizes.f90")});
  expectparts(r, "", "ERROR|#287-|#279-", "sizes.f90");
}

TEST(Shapes, ArgumentsOfAnotherSize)
{
  runresult r = runquarn({"-g", "-w", fixture("shapes/sizebad.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectparts(r,
              "SIZEBAD line 6:\nInterface ERROR #287- Array (R*4) is smaller than the dummy argument (R*4) by 8 bytes.|"
              "SIZEBAD line 7:\nInterface ERROR #287- Array (R*4) is smaller than the dummy argument (R*4) by 4 bytes.|"
              "SIZEBAD line 8:\nInterface WARNING #279- Array (R*4) is larger than the dummy argument (R*4) by 4 bytes.",
              "line 9:", "sizebad.f90", true);
}

// An allocatable array a call may allocate anew loses the bounds of its ALLOCATE; an array of no
// elements that no call can change keeps them.
TEST(Shapes, ReallocatedThroughACall)
{
  runresult ok = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/regrown.f90")});
  expectparts(ok, "", "#176-|ERROR", "regrown.f90");
  runresult bad = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/regrown_bad.f90")});
  expectparts(bad, "BUILD line 13:\nSyntax ERROR #176-", "", "regrown_bad.f90");
  EXPECT_EQ(countin(bad.out, "#176-"), 1u) << bad.out;
}
