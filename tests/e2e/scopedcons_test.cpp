// BLOCK, ASSOCIATE, CRITICAL and SELECT TYPE through the built program: each valid form gets no
// message of its own and costs the program around it none, and each invalid neighbour keeps the
// message a Fortran 95 construct gets for the same fault (undeclared names after the scope ends,
// construct names, nesting, statements out of place).
#include "run.h"

#include <gtest/gtest.h>

// Fixtures under tests/fixtures/scopedcons/.
static const fixturecase conscases[] = {
  {"BLOCK scopes with shadowing locals, nested, left by a named EXIT", "block_ok.f90",
   "136:0 74:0 28:0 711:0 712:0 713:0 870:0 11:0 14:0 127:0 126:0", 0},
  {"a BLOCK's local after END BLOCK, an EXIT naming a closed construct", "block_bad.f90", "136:1 712:1 870:0", 3},
  {"ASSOCIATE names of variables and expressions", "associate_ok.f90",
   "136:0 28:0 126:0 127:0 128:0 707:0 708:0 711:0 713:0", 0},
  {"an associate name after END ASSOCIATE, wrong and missing names", "associate_bad.f90", "136:1 707:1 708:1 28:0",
   3},
  {"CRITICAL constructs and ERROR STOP", "critical_ok.f90", "28:0 707:0 565:0 180:0", 0},
  {"a CRITICAL closed under another name, STOP codes of other types", "critical_bad.f90", "707:1 565:2 28:0", 3},
  {"STOP codes that are expressions", "stopcode_ok.f90", "565:0 180:0", 0},
  {"SELECT TYPE guards, names and nesting", "selecttype_ok.f90", "653:0 654:0 707:0 708:0 715:0 655:0", -1},
  {"type guard outside SELECT TYPE, wrong names, one left open", "selecttype_bad.f90",
   "653:1 707:2 715:1", 3},
  {"branches inside BLOCK, ASSOCIATE and CRITICAL and out of them, an allocation in a BLOCK",
   "branches_ok.f90", "53:0 46:0 48:0 561:0 870:0", 0},
  {"branches into them from outside, ASSOCIATE and CRITICAL left open at END", "branches_bad.f90",
   "53:3 46:1 48:2 870:0 136:1", 3},
};

TEST(ScopedConstructs, Cases) { expectfixturecases("scopedcons", conscases, std::size(conscases)); }
