// The intrinsic table's standard rows against the Fortran 2008 argument lists, name by name: every
// form of a standard name that every dialect has names the standard's arguments in their order,
// the optional ones optional, a second name of an argument (ALLOCATED's SCALAR) beside it. A
// name's earlier standard forms (CHAR without KIND) are among its lists.
#include "expr/expr.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// Name, then its argument lists ('|' between the forms a name has); "?" marks an optional
// argument, "/" a second keyword of the same argument. A reduction's DIM is optional in one list.
const char *const STANDARD[] = {
  "ABS A", "ACHAR I KIND?|I", "ACOS X", "ACOSH X", "ADJUSTL STRING", "ADJUSTR STRING", "AIMAG Z",
  "AINT A KIND?", "ALL MASK DIM?", "ALLOCATED ARRAY/SCALAR", "ANINT A KIND?", "ANY MASK DIM?",
  "ASIN X", "ASINH X", "ASSOCIATED POINTER TARGET?", "ATAN X|Y X", "ATAN2 Y X", "ATANH X",
  "BESSEL_J0 X", "BESSEL_J1 X", "BESSEL_JN N1 N2 X", "BESSEL_Y0 X", "BESSEL_Y1 X",
  "BESSEL_YN N1 N2 X", "BGE I J", "BGT I J", "BIT_SIZE I", "BLE I J", "BLT I J", "BTEST I POS",
  "CEILING A KIND?", "CHAR I KIND?|I", "CMPLX X Y? KIND?|X Y?|X KIND?", "CONJG Z", "COS X",
  "COSH X", "COUNT MASK DIM? KIND?", "CPU_TIME TIME", "CSHIFT ARRAY SHIFT DIM?",
  "DATE_AND_TIME DATE? TIME? ZONE? VALUES?", "DBLE A", "DIGITS X", "DIM X Y",
  "DOT_PRODUCT VECTOR_A VECTOR_B", "DPROD X Y", "DSHIFTL I J SHIFT", "DSHIFTR I J SHIFT",
  "EOSHIFT ARRAY SHIFT BOUNDARY? DIM?", "EPSILON X", "ERF X", "ERFC X", "ERFC_SCALED X",
  "EXECUTE_COMMAND_LINE COMMAND WAIT? EXITSTAT? CMDSTAT? CMDMSG?", "EXP X", "EXPONENT X",
  "FINDLOC ARRAY VALUE DIM? MASK? KIND? BACK?", "FLOOR A KIND?",
  "FRACTION X", "GAMMA X", "GET_COMMAND COMMAND? LENGTH? STATUS?",
  "GET_COMMAND_ARGUMENT NUMBER VALUE? LENGTH? STATUS?",
  "GET_ENVIRONMENT_VARIABLE NAME VALUE? LENGTH? STATUS? TRIM_NAME?", "HUGE X", "HYPOT X Y",
  "IACHAR C KIND?|C", "IALL ARRAY DIM? MASK?", "IAND I J", "IANY ARRAY DIM? MASK?", "IBCLR I POS",
  "IBITS I POS LEN", "IBSET I POS", "ICHAR C KIND?|C", "IEOR I J",
  "INDEX STRING SUBSTRING BACK? KIND?", "INT A KIND?", "IOR I J", "IPARITY ARRAY DIM? MASK?",
  "ISHFT I SHIFT", "ISHFTC I SHIFT SIZE?", "IS_IOSTAT_END I", "IS_IOSTAT_EOR I", "KIND X",
  "LBOUND ARRAY DIM? KIND?", "LEADZ I", "LEN STRING KIND?|STRING", "LEN_TRIM STRING KIND?",
  "LGE STRING_A STRING_B", "LGT STRING_A STRING_B", "LLE STRING_A STRING_B",
  "LLT STRING_A STRING_B", "LOG X", "LOG10 X", "LOG_GAMMA X", "LOGICAL L KIND?", "MASKL I KIND?",
  "MASKR I KIND?", "MATMUL MATRIX_A MATRIX_B", "MAXEXPONENT X", "MAXLOC ARRAY DIM? MASK? KIND? BACK?",
  "MAXVAL ARRAY DIM? MASK?", "MERGE TSOURCE FSOURCE MASK", "MERGE_BITS I J MASK",
  "MINEXPONENT X", "MINLOC ARRAY DIM? MASK? KIND? BACK?", "MINVAL ARRAY DIM? MASK?", "MOD A P",
  "MODULO A P", "MOVE_ALLOC FROM TO", "MVBITS FROM FROMPOS LEN TO TOPOS", "NEAREST X S",
  "NEW_LINE A", "NINT A KIND?", "NORM2 X DIM?", "NOT I", "NULL MOLD?", "PACK ARRAY MASK VECTOR?",
  "PARITY MASK DIM?", "POPCNT I", "POPPAR I", "PRECISION X", "PRESENT A",
  "PRODUCT ARRAY DIM? MASK?", "RADIX X", "RANDOM_NUMBER HARVEST", "RANDOM_SEED SIZE? PUT? GET?",
  "RANGE X", "REAL A KIND?", "REPEAT STRING NCOPIES", "RESHAPE SOURCE SHAPE PAD? ORDER?",
  "RRSPACING X", "SCALE X I", "SCAN STRING SET BACK? KIND?",
  "SELECTED_CHAR_KIND NAME", "SELECTED_INT_KIND R", "SELECTED_REAL_KIND P? R? RADIX?",
  "SET_EXPONENT X I", "SHAPE SOURCE KIND?", "SHIFTA I SHIFT", "SHIFTL I SHIFT", "SHIFTR I SHIFT",
  "SIGN A B", "SIN X", "SINH X", "SIZE ARRAY DIM? KIND?", "SPACING X", "SPREAD SOURCE DIM NCOPIES",
  "SQRT X", "STORAGE_SIZE A KIND?", "SUM ARRAY DIM? MASK?",
  "SYSTEM_CLOCK COUNT? COUNT_RATE? COUNT_MAX?", "TAN X", "TANH X", "TINY X", "TRAILZ I",
  "TRANSFER SOURCE MOLD SIZE?", "TRANSPOSE MATRIX", "TRIM STRING", "UBOUND ARRAY DIM? KIND?",
  "UNPACK VECTOR MASK FIELD", "VERIFY STRING SET BACK? KIND?",
};

// A form's keywords written as the lists above write them.
std::string keywords(const intrdesc *d)
{
  std::string s;
  for (const intrkw *k = d->keywords; k->keyword; k++) {
    if (k->flags & KW_ALIAS) {
      s += '/';
    } else if (!s.empty()) {
      s += ' ';
    }
    s += k->keyword;
    if (k->flags & KW_OPTIONAL) s += '?';
  }
  return s;
}

// The forms every dialect has: the standard's, not a vendor's.
bool standardform(const intrdesc *d) { return (d->dialects & 0x577ce) == 0x577ce; }

TEST(IntrStandard, EveryStandardFormNamesTheStandardArguments)
{
  for (const char *entry : STANDARD) {
    std::string text(entry);
    std::string name = text.substr(0, text.find(' '));
    std::set<std::string> lists;
    std::istringstream in(text.substr(name.size() + 1));
    for (std::string one; std::getline(in, one, '|');) lists.insert(one);
    const intrname *r = intrsearch(name.c_str());
    EXPECT_NE(r, nullptr) << name;
    if (!r) continue;
    int checked = 0;
    for (const intrdesc *const *e = r->forms; *e; e++) {
      if (!(*e)->keywords->keyword) continue; // a vendor's sized specific, by position only
      checked++;
      if (!standardform(*e)) continue; // a vendor's own form of the name
      EXPECT_TRUE(lists.count(keywords(*e))) << name << ": " << keywords(*e);
    }
    EXPECT_GT(checked, 0) << name << " has no form with keywords";
  }
}

} // namespace
