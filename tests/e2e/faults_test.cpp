// Faults of the catalogue's kinds through the real program: each marked line of a fixture gets its
// message on that line, and the valid neighbours of the same forms get none of those messages.
#include "run.h"

#include <gtest/gtest.h>

#include <sstream>

struct FaultCase {
  const char *fixture; // under tests/fixtures/faults/
  int line;            // the line of the faulty statement
  int message;
};

struct CleanCase {
  const char *fixture;
  const char *absent; // "N:0 ..." messages that must not be raised
};

// The numbers of the messages the report places on a line of the fixture: a message follows its
// "FILE:UNIT line N:" header on the next line.
static std::vector<int> messagesat(const std::string &out, int line)
{
  std::vector<int> found;
  std::string mark = " line " + std::to_string(line) + ":\n";
  for (size_t p = out.find(mark); p != std::string::npos; p = out.find(mark, p + 1)) {
    size_t eol = out.find('\n', p + mark.size());
    std::string text = out.substr(p + mark.size(), eol == std::string::npos ? std::string::npos : eol - p - mark.size());
    size_t hash = text.find('#');
    if (hash != std::string::npos) found.push_back(std::atoi(text.c_str() + hash + 1));
  }
  return found;
}

static void expectfaults(const FaultCase *cases, size_t n)
{
  std::string last;
  runresult r;
  for (size_t i = 0; i < n; i++) {
    const FaultCase &c = cases[i];
    if (last != c.fixture) {
      r = runquarn({"-g", "-u", "-w", "-f", fixture(std::string("faults/") + c.fixture)});
      last = c.fixture;
      EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << c.fixture << "\n" << r.out;
    }
    std::vector<int> at = messagesat(r.out, c.line);
    bool hit = false;
    for (int m : at) hit = hit || m == c.message;
    EXPECT_TRUE(hit) << c.fixture << " line " << c.line << ": no #" << c.message << "\n" << r.out;
  }
}

static void expectclean(const CleanCase *cases, size_t n)
{
  for (size_t i = 0; i < n; i++) {
    const CleanCase &c = cases[i];
    runresult r = runquarn({"-g", "-u", "-w", "-f", fixture(std::string("faults/") + c.fixture)});
    EXPECT_EQ((r.out + r.err).find("internal error"), std::string::npos) << c.fixture << "\n" << r.out;
    expectcounts(r.out, c.absent, c.fixture);
  }
}

// ---- conflicting attributes, whichever statement gives the second one

static const FaultCase attrfaults[] = {
  {"x01_pointer_target.f90", 4, 626},
  {"x02_external_intrinsic.f90", 4, 629},
  {"x03_pointer_allocatable.f90", 4, 627},
  {"x04_parameter_volatile.f90", 3, 782},
  {"x05_public_private.f90", 5, 631},
  {"attrs_bad.f90", 6, 626},
  {"attrs_bad.f90", 8, 626},
  {"attrs_bad.f90", 10, 627},
  {"attrs_bad.f90", 12, 782},
  {"attrs_bad.f90", 14, 782},
  {"attrs_bad.f90", 15, 782},
  {"attrs_bad.f90", 17, 631},
  {"attrs_bad.f90", 20, 631},
  {"attrs_bad.f90", 22, 629},
  {"attrs_bad.f90", 24, 629},
  {"attrs_bad.f90", 26, 625},
};

static const CleanCase attrclean[] = {
  {"attrs_ok.f90", "625:0 626:0 627:0 629:0 631:0 782:0 22:0"},
};

TEST(Faults, ConflictingAttributes)
{
  expectfaults(attrfaults, std::size(attrfaults));
  expectclean(attrclean, std::size(attrclean));
}

// ---- repeated declarations and specifiers

static const FaultCase repeatfaults[] = {
  {"x06_dup_component.f90", 4, 14},
  {"x07_dup_unit.f90", 3, 860},
  {"repeats_bad.f90", 8, 14},
  {"repeats_bad.f90", 11, 14},
  {"repeats_bad.f90", 22, 860},
  {"repeats_bad.f90", 23, 860},
  {"repeats_bad.f90", 24, 860},
  {"repeats_bad.f90", 25, 860},
  {"repeats_bad.f90", 26, 860},
};

static const CleanCase repeatclean[] = {
  {"repeats_ok.f90", "14:0 860:0 147:0"},
};

TEST(Faults, RepeatedDeclarationsAndSpecifiers)
{
  expectfaults(repeatfaults, std::size(repeatfaults));
  expectclean(repeatclean, std::size(repeatclean));
}

// ---- actual arguments against their dummies: whole arrays, elements, sections, constants and
// expressions, through a subroutine, an ENTRY, a function and an interface body

static const FaultCase argfaults[] = {
  {"x10_rank2_one_subscript.f90", 5, 175},
  {"x15_element_for_assumed_shape.f90", 14, 253},
  {"x16_character_to_integer.f", 18, 55},
  {"x16_character_to_integer.f", 19, 55},
  {"x16_character_to_integer.f", 20, 55},
  {"x17_character_to_entry.f", 12, 55},
  {"x17_character_to_entry.f", 18, 55},
  {"args_bad.f90", 31, 253},
  {"args_bad.f90", 32, 253},
  {"args_bad.f90", 33, 257},
  {"args_bad.f90", 34, 257},
  {"args_bad.f90", 35, 55},
  {"args_bad.f90", 36, 59},
  {"args_bad.f90", 37, 59},
  {"args_bad.f90", 38, 63},
  {"args_bad.f90", 39, 55},
  {"args_bad.f90", 40, 254},
  {"entry_bad.f", 22, 55},
  {"entry_bad.f", 23, 55},
  {"entry_bad.f", 24, 55},
  {"intf_bad.f90", 16, 55},
  {"intf_bad.f90", 17, 253},
};

static const CleanCase argclean[] = {
  {"args_ok.f90", "253:0 257:0 55:0 59:0 63:0 254:0 175:0 902:0"},
};

TEST(Faults, ArgumentsAgainstDummies)
{
  expectfaults(argfaults, std::size(argfaults));
  expectclean(argclean, std::size(argclean));
}

// ---- named constants passed for dummies that the procedure sets

static const FaultCase constfaults[] = {
  {"x12_constant_to_inout.f90", 16, 59},
  {"const_bad.f90", 24, 59},
  {"const_bad.f90", 25, 59},
  {"const_bad.f90", 26, 59},
};

TEST(Faults, NamedConstantsForSetDummies)
{
  expectfaults(constfaults, std::size(constfaults));
  // The calls that pass a variable's component and a variable stay silent.
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("faults/const_bad.f90")});
  expectcounts(r.out, "59:3 63:0", "const_bad.f90");
}

// ---- conditions, loop variables and statement ends

static const FaultCase controlfaults[] = {
  {"x08_if_array_condition.f90", 5, 167},
  {"x09_character_do_var.f90", 4, 82},
  {"x13_extra_paren.f90", 7, 20},
  {"control_bad.f90", 15, 167},
  {"control_bad.f90", 18, 449},
  {"control_bad.f90", 19, 449},
  {"control_bad.f90", 20, 167},
  {"control_bad.f90", 23, 82},
  {"control_bad.f90", 26, 82},
  {"control_bad.f90", 29, 20},
  {"control_bad.f90", 31, 20},
  {"control_bad.f90", 32, 20},
};

static const CleanCase controlclean[] = {
  {"control_ok.f90", "167:0 449:0 82:0 20:0"},
};

TEST(Faults, ConditionsLoopVariablesAndStatementEnds)
{
  expectfaults(controlfaults, std::size(controlfaults));
  expectclean(controlclean, std::size(controlclean));
}

// ---- functions and subroutines in one generic

static const FaultCase genericfaults[] = {
  {"x14_generic_func_and_sub.f90", 4, 691},
  {"generic_bad.f90", 6, 691},
  {"generic_bad.f90", 10, 691},
};

static const CleanCase genericclean[] = {
  {"generic_ok.f90", "691:0"},
};

TEST(Faults, FunctionsAndSubroutinesInOneGeneric)
{
  expectfaults(genericfaults, std::size(genericfaults));
  expectclean(genericclean, std::size(genericclean));
}

// ---- PURE and ELEMENTAL dummies: at the dummy's declaration, not under the unit's heading

static const FaultCase purefaults[] = {
  {"pure_bad.f90", 7, 805},
  {"pure_bad.f90", 12, 805},
  {"pure_bad.f90", 16, 806},
  {"pure_bad.f90", 20, 794},
};

static const CleanCase pureclean[] = {
  {"pure_ok.f90", "805:0 806:0 794:0"},
};

TEST(Faults, PureAndElementalDummies)
{
  expectfaults(purefaults, std::size(purefaults));
  expectclean(pureclean, std::size(pureclean));
}

// ---- substring positions in DATA

static const FaultCase datafaults[] = {
  {"data_bad.f90", 5, 169},
  {"data_bad.f90", 6, 169},
};

// ---- DATA objects inside implied DOs, at the ends of their loops, and constant subscripts

static const FaultCase dataloopfaults[] = {
  {"x11_data_substring_bounds.f90", 5, 169},
  {"dataloop_bad.f90", 8, 169},  {"dataloop_bad.f90", 9, 169},  {"dataloop_bad.f90", 10, 176},
  {"dataloop_bad.f90", 11, 176}, {"dataloop_bad.f90", 12, 176}, {"dataloop_bad.f90", 13, 176},
};

static const CleanCase dataloopclean[] = {
  {"dataloop_ok.f90", "169:0 176:0"},
};

TEST(Faults, DataImpliedDoObjects)
{
  expectfaults(dataloopfaults, std::size(dataloopfaults));
  expectclean(dataloopclean, std::size(dataloopclean));
  // One message an object, however many of its passes fall outside.
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("faults/dataloop_bad.f90")});
  expectcounts(r.out, "169:2 176:4", "dataloop_bad.f90");
}

TEST(Faults, DataSubstrings)
{
  expectfaults(datafaults, std::size(datafaults));
  // The object of line 7 is inside its length.
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("faults/data_bad.f90")});
  expectcounts(r.out, "169:2", "data_bad.f90");
}

// ---- named constants: values that are not constant expressions, and a second definition

static const FaultCase constexprfaults[] = {
  {"consts_bad.f90", 8, 180},
  {"consts_bad.f90", 9, 180},
  {"consts_bad.f90", 10, 180},
  {"consts_bad.f90", 11, 180},
  {"consts_bad.f90", 13, 180},
  {"consts_bad.f90", 15, 65},
};

static const CleanCase constexprclean[] = {
  {"consts_ok.f90", "180:0 65:0"},
};

TEST(Faults, NamedConstantValues)
{
  expectfaults(constexprfaults, std::size(constexprfaults));
  expectclean(constexprclean, std::size(constexprclean));
  // The second definition is the only fault of its name.
  runresult r = runquarn({"-g", "-u", "-w", "-f", fixture("faults/consts_bad.f90")});
  expectcounts(r.out, "180:5 65:1", "consts_bad.f90");
}

// ---- names without a type under IMPLICIT NONE, wherever they first appear

static const FaultCase undeclfaults[] = {
  {"undecl_bad.f90", 5, 136},  {"undecl_bad.f90", 6, 136},  {"undecl_bad.f90", 11, 136},
  {"undecl_bad.f90", 12, 136}, {"undecl_bad.f90", 14, 136}, {"undecl_bad.f90", 15, 136},
  {"undecl_bad.f90", 16, 136}, {"undecl_bad.f90", 19, 136}, {"undecl_bad.f90", 20, 136},
  {"undecl_bad.f90", 21, 136}, {"undecl_bad.f90", 23, 136}, {"undecl_bad.f90", 24, 136},
  {"undecl_bad.f90", 28, 136},
};

static const CleanCase undeclclean[] = {
  {"undecl_ok.f90", "136:0 9:0"},
};

TEST(Faults, UndeclaredNames)
{
  expectfaults(undeclfaults, std::size(undeclfaults));
  expectclean(undeclclean, std::size(undeclclean));
}

// ---- functions called as subroutines and subroutines referenced as functions

static const FaultCase procfaults[] = {
  {"procs_bad.f90", 28, 140}, {"procs_bad.f90", 29, 95}, {"procs_bad.f90", 30, 140},
  {"procs_bad.f90", 31, 95},  {"procs_bad.f90", 32, 95}, {"procs_bad.f90", 33, 140},
  {"procs_bad.f90", 34, 95},
};

static const CleanCase procclean[] = {
  {"procs_ok.f90", "95:0 140:0"},
};

TEST(Faults, FunctionsAndSubroutinesMisused)
{
  expectfaults(procfaults, std::size(procfaults));
  expectclean(procclean, std::size(procclean));
}

// ---- an attribute given twice, by a declaration and an attribute statement in either order, and
// a statement function defined twice

static const FaultCase againfaults[] = {
  {"attragain_bad.f90", 7, 608},  {"attragain_bad.f90", 9, 608},  {"attragain_bad.f90", 11, 608},
  {"attragain_bad.f90", 13, 608}, {"attragain_bad.f90", 15, 608}, {"attragain_bad.f90", 17, 608},
  {"attragain_bad.f90", 19, 608}, {"attragain_bad.f90", 21, 608}, {"attragain_bad.f90", 23, 608},
  {"attragain_bad.f90", 25, 608}, {"attragain_bad.f90", 33, 22},
};

static const CleanCase againclean[] = {
  {"attragain_ok.f90", "608:0 626:0 627:0 632:0 22:0"},
};

TEST(Faults, AttributesGivenTwice)
{
  expectfaults(againfaults, std::size(againfaults));
  expectclean(againclean, std::size(againclean));
}

// ---- argument lists against the dummies in number and keywords

static const FaultCase countfaults[] = {
  {"argcount_bad.f90", 37, 56},  {"argcount_bad.f90", 38, 57},  {"argcount_bad.f90", 39, 56},
  {"argcount_bad.f90", 40, 57},  {"argcount_bad.f90", 41, 56},  {"argcount_bad.f90", 42, 57},
  {"argcount_bad.f90", 43, 682}, {"argcount_bad.f90", 44, 716}, {"argcount_bad.f90", 45, 716},
  {"argcount_bad.f90", 46, 705}, {"argcount_bad.f90", 47, 681}, {"argcount_bad.f90", 48, 681},
};

static const CleanCase countclean[] = {
  {"argcount_ok.f90", "56:0 57:0 681:0 682:0 705:0 716:0"},
};

TEST(Faults, ArgumentCountsAndKeywords)
{
  expectfaults(countfaults, std::size(countfaults));
  expectclean(countclean, std::size(countclean));
}

// ---- what COMMON, EQUIVALENCE and DATA cannot hold

static const FaultCase storagefaults[] = {
  {"storage_bad.f90", 12, 50},  {"storage_bad.f90", 13, 240}, {"storage_bad.f90", 14, 197},
  {"storage_bad.f90", 23, 722}, {"storage_bad.f90", 24, 724}, {"storage_bad.f90", 25, 725},
  {"storage_bad.f90", 26, 229}, {"storage_bad.f90", 28, 88},  {"storage_bad.f90", 29, 735},
  {"storage_bad.f90", 34, 51},
};

static const CleanCase storageclean[] = {
  {"storage_ok.f90", "50:0 51:0 88:0 197:0 229:0 240:0 722:0 724:0 725:0 735:0"},
};

TEST(Faults, CommonEquivalenceAndData)
{
  expectfaults(storagefaults, std::size(storagefaults));
  expectclean(storageclean, std::size(storageclean));
}

// ---- subscripts and substrings against constant bounds and lengths, and subscript counts

static const FaultCase boundfaults[] = {
  {"bounds_bad.f90", 12, 176}, {"bounds_bad.f90", 13, 176}, {"bounds_bad.f90", 14, 176},
  {"bounds_bad.f90", 15, 176}, {"bounds_bad.f90", 16, 175}, {"bounds_bad.f90", 17, 445},
  {"bounds_bad.f90", 18, 169}, {"bounds_bad.f90", 19, 169}, {"bounds_bad.f90", 20, 176},
  {"bounds_bad.f90", 21, 169}, {"bounds_bad.f90", 22, 747},
};

static const CleanCase boundclean[] = {
  {"bounds_ok.f90", "169:0 175:0 176:0 445:0 747:0"},
};

TEST(Faults, SubscriptsAndSubstrings)
{
  expectfaults(boundfaults, std::size(boundfaults));
  expectclean(boundclean, std::size(boundclean));
}
