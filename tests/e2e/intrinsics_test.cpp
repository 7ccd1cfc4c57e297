// Intrinsic references as the database describes them: the argument forms of Fortran 2008 give no
// message, and their wrong-typed or surplus neighbours keep theirs.
#include "run.h"

#include <gtest/gtest.h>

// Messages about intrinsic arguments, none of which a valid reference may get.
static const char *const ARGMESSAGES[] = {"#8-", "#154-", "#198-", "#292-", "#293-", "#646-", "#718-",
                                          "#737-", "#738-", "#866-"};

TEST(Intrinsics, StandardArgumentFormsPass)
{
  for (const char *args : {"-g -u -w -f", ""}) {
    std::vector<std::string> words = splitwords(args);
    words.push_back(fixture("intrinsics/std_args.f90"));
    runresult r = runquarn(words);
    std::string what = std::string("std_args.f90 ") + args;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << what << "\n" << r.out;
    for (const char *m : ARGMESSAGES) EXPECT_EQ(r.out.find(m), std::string::npos) << what << ": " << m << "\n" << r.out;
    EXPECT_LT(r.status, 3) << what;
  }
}

TEST(Intrinsics, WrongNeighboursStayErrors)
{
  runresult r = runquarn({"-g", fixture("intrinsics/bad_args.f90")});
  // 293: MASK=ia, the MASK after DIM, IALL's MASK=ia, a REAL and a LOGICAL KIND, FINDLOC's value
  expectcounts(r.out, "293:6 292:1 198:3 154:1 646:1 866:1 718:1", "bad_args.f90");
  EXPECT_EQ(r.status, 3);
}

// CMPLX with a KIND gives complex of that kind: only the two assignments that truly convert are
// told (lines 30 and 31), and the double complex actual argument agrees with its dummy.
TEST(Intrinsics, CmplxTakesItsKind)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("intrinsics/cmplxkind.f90")});
  expectcounts(r.out, "276:2", "cmplxkind.f90");
  expectparts(r, "CMPLXKIND line 30:|C*16 assigned to a variable of type C*8|CMPLXKIND line 31:", "ERROR", "cmplxkind.f90");
  EXPECT_LT(r.status, 3) << r.out;
}
