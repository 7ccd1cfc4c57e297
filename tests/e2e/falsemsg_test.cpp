// Valid forms that long-compiled codes use and that were once reported as faults, each beside its
// invalid neighbour, which keeps its message: statement recognition (an arithmetic IF as a logical
// IF's action, an array named TYPE, names split over fixed-form lines), the expression analyser
// (function references before their definitions, zero-sized sections, zero divisors, complex
// constants of named parts, SEQUENCE types), the intrinsic table, kind selectors, DATA for
// pointers and the COMMON comparison.
#include "run.h"

#include <gtest/gtest.h>

struct FalseCase {
  const char *name;
  const char *files;  // under tests/fixtures/falsemsg/, separated by blanks
  const char *counts; // "N:k ..." message N raised k times (0: not at all)
  int status;
};

static const FalseCase falsecases[] = {
  {"arithmetic IF as the action of a logical IF", "arithif.f", "886:0 600:2", 2},
  {"logical IF as the action of a logical IF", "arithif_bad.f", "886:1", 3},
  {"array named TYPE set by element and substring", "typearr.f", "643:0 24:0 126:0 28:0", 2},
  {"TYPE(name) of a name that is no type", "typearr_bad.f90", "643:1", 3},
  {"names split over fixed-form continuation lines", "split.f", "15:0 19:0 124:0", 2},
  {"free-form name split without a continuation '&'", "split_bad.f90", "7:1", 3},
  {"complex constants of DOUBLE PRECISION named parts", "cplxk.f", "252:0 254:0", 2},
  {"complex constants of REAL and INTEGER named parts", "cplxk_bad.f", "252:2", 3},
  {"functions referenced before their definitions", "funcops.f90", "136:0 95:0", 2},
  {"untyped external functions as operands", "funcops_bad.f90", "136:2", 3},
  {"zero-sized sections", "zerosect.f90", "176:0 275:0", 2},
  {"sections outside the bounds", "zerosect_bad.f90", "176:3", 3},
  {"zero named-constant divisors in guarded code", "divzero.f90", "179:0", 2},
  {"literal zero divisors", "divzero_bad.f90", "179:5", 3},
  {"KIND of the array inquiries", "inquiry.f90", "718:0 198:0 825:0", 0},
  {"KIND of an intrinsic without one, and one argument too many", "inquiry_bad.f90", "718:1 198:1", 3},
  {"COMMON first declared in a later BLOCK DATA", "common/bd1.f common/bd2.f common/use.f", "185:1 122:1 121:0", 3},
  {"SEQUENCE types of one name and layout", "seqtype.f90", "538:0", 0},
  {"types of one name not both SEQUENCE or of other layouts", "seqtype_bad.f90", "538:2", 3},
  {"DATA NULL() for pointers", "datanull.f90", "734:0 69:0", 2},
  {"DATA constant for a pointer, NULL() for a variable", "datanull_bad.f90", "734:1 69:1", 3},
  {"DATA targets for pointers and pointer components", "datatarget.f90", "734:0 69:0 670:0 128:0", 0},
  {"DATA targets without TARGET, a constant for a pointer, a variable for a variable", "datatarget_bad.f90",
   "670:2 734:1 69:1", 3},
  {"COMMON of a module and the same block elsewhere", "modcommon.f90", "121:0 122:0", 0},
  {"COMMON of a module with other names or types elsewhere", "modcommon_bad.f90", "121:1 122:1", 3},
  {"kind selectors of named-constant parts and intrinsics", "kindsel.f90", "284:0 638:0", 2},
  {"kind selectors of a variable or a variable subscript", "kindsel_bad.f90", "284:2", 3},
  {"kinds, lengths and bounds from elements and components of named constants", "kindvals.f90", "736:0 276:0 176:0", 0},
  {"those kinds and bounds are the elements' own", "kindvals_bad.f90", "736:1 751:1 176:2", 3},
  {"intrinsic arguments the standard gives", "intrargs.f90", "198:0 718:0 292:0 293:0 893:0", 2},
  {"intrinsic arguments the standard does not give", "intrargs_bad.f90", "198:1 718:1 292:1 893:1", 3},
  {"bounds of an ALLOCATE after its block, after a call that may allocate anew", "allocshape.f90", "176:0", 2},
  {"subscripts outside the bounds an ALLOCATE just gave", "allocshape_bad.f90", "176:2", 3},
};

TEST(FalseMessages, Cases)
{
  for (const FalseCase &c : falsecases) {
    std::vector<std::string> args = {"-g", "-u", "-w", "-f"};
    for (const std::string &f : splitwords(c.files)) args.push_back(fixture("falsemsg/" + f));
    runresult r = runquarn(args);
    std::string all = r.out + r.err;
    EXPECT_EQ(all.find("internal error"), std::string::npos) << c.name << "\n" << all;
    expectcounts(r.out, c.counts, c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
  }
}

// The COMMON messages name the unit that recorded the block, a later BLOCK DATA as well as the
// first; a block whose only difference is a member's bounds gets its size message alone.
TEST(FalseMessages, CommonNamesTheRecordingUnit)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("falsemsg/common/bd1.f"), fixture("falsemsg/common/bd2.f"),
                          fixture("falsemsg/common/use.f")});
  expectparts(r, "/TWO/ has another size than in BDTWO.|/ONE/ is organized differently than in BDONE: member X1",
              "than in BDONE: member K2|/TWO/ has another size than in BDONE", "COMMON units", true);
}

// A labelled DO ending on an assignment: the message shows the ending statement's own line.
TEST(FalseMessages, DoEndShowsItsLine)
{
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("falsemsg/doend.f")});
  expectparts(r, ">   10 A(I) = 0.0\n>\n|doend.f:ZERO3 line 8:\nPort   WARNING #603-", "line 0:", "DO end");
}
