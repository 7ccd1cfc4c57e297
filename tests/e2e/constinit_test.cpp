// Named constants in initialisation expressions seen from the command line: whole array
// constants, sections and array expressions of them as initial values and constructor items, and
// parts of named constants as DATA values and repeat counts, beside the forms still refused.
#include "run.h"

#include <gtest/gtest.h>

#include <string>

// Arrays, derived-type arrays and array components of named constants initialise arrays; the
// helper source of the IEEE modules, which builds one constant of others, is clean as well.
TEST(ConstInit, ArrayConstantsInInitialValues)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/initarrays.f90")});
  expectparts(r, "", "ERROR|#167-|#449-|#452-", "initarrays.f90");
}

// A scalar is still refused an array, whole, sectioned or computed, a constructor among them.
TEST(ConstInit, ArrayValueForAScalar)
{
  runresult r = runquarn({"-u", fixture("shapes/initscalar.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectparts(r, "INITSCALAR line 5:\nSyntax ERROR #167-|INITSCALAR line 6:\nSyntax ERROR #449-|"
                 "INITSCALAR line 7:\nSyntax ERROR #167-|INITSCALAR line 8:\nSyntax ERROR #449-", "",
              "initscalar.f90");
}

TEST(ConstInit, PartsOfNamedConstantsInData)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/datasubobj.f90")});
  expectparts(r, "", "ERROR|WARNING|#5-|#77-|#259-|#260-", "datasubobj.f90");
}

// A variable is no DATA value, a section no scalar, a subscript stays in bounds, a count must be
// an integer, and the counts of a set with parts of constants are still matched.
TEST(ConstInit, DataValuesStillRefused)
{
  runresult r = runquarn({"-u", fixture("shapes/databad.f90")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  expectparts(r,
              "DATABAD line 12:\nSyntax ERROR #69-|DATABAD line 13:\nSyntax ERROR #449-|"
              "DATABAD line 14:\nSyntax ERROR #176- Subscript out of the declared bounds: MYINT, dimension 1.|"
              "DATABAD line 15:\nSyntax ERROR #77-|DATABAD line 16:\nSyntax ERROR #260-|"
              "DATABAD line 17:\nSyntax ERROR #259-",
              "", "databad.f90");
}

// Sections as DATA objects take as many values as they select; inside an implied DO they are
// still refused.
TEST(ConstInit, DataSections)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("shapes/datasection.f90")});
  expectparts(r, "", "ERROR|#177-|#259-|#260-", "datasection.f90");
  runresult bad = runquarn({"-u", fixture("shapes/datasectbad.f90")});
  EXPECT_EQ(bad.status, 3) << bad.out << bad.err;
  expectparts(bad,
              "DATASECTBAD line 6:\nSyntax ERROR #259- Too many DATA values: 1 left over|"
              "DATASECTBAD line 7:\nSyntax ERROR #260- Too few DATA values: 1 more needed from B on.|"
              "DATASECTBAD line 8:\nSyntax ERROR #176- Subscript out of the declared bounds: A, dimension 1.|"
              "DATASECTBAD line 9:\nSyntax ERROR #7-",
              "", "datasectbad.f90");
}
