// Self-check of the intrinsic name table: the names and their byte order, the search, each name's
// classes, the folds the callbacks serve, the forms the analysis relies on, unique keywords, and
// which names exist at each language level, in each dialect and in HPF mode.
#include "driver/driver.h"
#include "expr/expr.h"
#include "global/global.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every intrinsic name, in byte order.
const char *const ALLNAMES =
  "ABS ACHAR ACOS ACOSD ACOSH ADJUSTL ADJUSTR AIMAG AIMAX0 AIMIN0 AINT AJMAX0 AJMIN0 AKMAX0 AKMIN0 "
  "ALGAMA ALL ALLOCATED ALL_PREFIX ALL_SCATTER ALL_SUFFIX ALOG ALOG10 AMAX0 AMAX1 AMIN0 AMIN1 AMOD AND "
  "ANINT ANY ANY_PREFIX ANY_SCATTER ANY_SUFFIX ASIN ASIND ASINH ASSOCIATED ATAN ATAN2 ATAN2D ATAND "
  "ATANH BABS BADDRESS BBCLR BBITS BBSET BBTEST BDIM BESSEL_J0 BESSEL_J1 BESSEL_JN BESSEL_Y0 BESSEL_Y1 "
  "BESSEL_YN BGE BGT BIAND BIOR BITEST BIT_SIZE BIXOR BJTEST BKTEST BLE BLT BMOD BNOT BREAK BSHFT "
  "BSHFTC BSIGN BTEST CABS CARG CCOS CDABS CDCOS CDEXP CDLOG CDSIN CDSQRT CEILING CEXP CHAR CLOC CLOCK "
  "CLOG CMPLX COMMAND_ARGUMENT_COUNT CONJG COPY_PREFIX COPY_SCATTER COPY_SUFFIX COS COSD COSH COT "
  "COTAN COUNT COUNT_PREFIX COUNT_SCATTER COUNT_SUFFIX CPU_TIME CSHIFT CSIN CSMG CSQRT CTOI CVMG CVMGM "
  "CVMGN CVMGP CVMGT CVMGZ D DABS DACOS DACOSD DACOSH DASIN DASIND DASINH DATAN DATAN2 DATAN2D DATAND "
  "DATANH DATE DATE_AND_TIME DBLE DBLEQ DCMPLX DCONJG DCOS DCOSD DCOSH DCOT DCOTAN DDIM DDINT DERF "
  "DERFC DEXP DFLOAT DFLOTI DFLOTJ DFLOTK DGAMMA DIGITS DIM DIMAG DINT DLGAMA DLOG DLOG10 DMAX1 DMIN1 "
  "DMOD DNINT DNUM DOT DOT_PRODUCT DPROD DREAL DSHIFTL DSHIFTR DSIGN DSIN DSIND DSINH DSQRT DTAN DTAND "
  "DTANH DVCHK EOF EOSHIFT EPBASE EPEMAX EPEMIN EPEREC EPHUGE EPMRSP EPPREC EPSILON EPTINY EQV ERF "
  "ERFC ERFC_SCALED ERROR ERRSNS EXECUTE_COMMAND_LINE EXIT EXP EXPONENT EXTENDS_TYPE_OF FCD FINDLOC FLOAT FLOATI "
  "FLOATJ FLOATK FLOOR FNUM FP_CLASS FRACTION FREE FSTREAM GAMMA GETCL GETPOS GET_COMMAND "
  "GET_COMMAND_ARGUMENT GET_ENVIRONMENT_VARIABLE GRADE_DOWN GRADE_UP GRAN HABS HBCLR HBITS HBSET HDIM "
  "HFIX HIAND HIEOR HIOR HIXOR HMOD HNOT HPF_ALIGNMENT HPF_DISTRIBUTION HPF_TEMPLATE HSHFT HSHFTC "
  "HSIGN HTEST HUGE HYPOT I24MULT I2ABS I2DIM I2MAX0 I2MIN0 I2MOD I2NINT I2SIGN IABS IACHAR IALL "
  "IALL_PREFIX IALL_SCATTER IALL_SUFFIX IAND IANY IANY_PREFIX IANY_SCATTER IANY_SUFFIX IARGC IARGCOUNT "
  "IARGPTR IBCHNG IBCLR IBITS IBSET ICHAR IDATE IDIM IDINT IDNINT IEOR IFIX IIABS IIAND IIBCLR IIBITS "
  "IIBSET IIDIM IIDINT IIDNNT IIEOR IIFIX IIIOR IINOT IINT IIOR IIQINT IIQNNT IISHFT IISHFTC IISIGN "
  "IIXOR ILEN IMAG IMAX0 IMAX1 IMIN0 IMIN1 IMOD IMVBITS INDEX ININT INOT INT INT2 INT24 INT4 INTRUP "
  "INUM INVALOP IOR IOSTAT_MSG IPARITY IPARITY_PREFIX IPARITY_SCATTER IPARITY_SUFFIX IQINT IQNINT "
  "IRAND IRANP IRTC IRTCNT ISHA ISHC ISHFT ISHFTC ISHL ISIGN ISNAN IS_IOSTAT_END IS_IOSTAT_EOR ITOC "
  "IXOR IZEXT IZEXT2 JDATE JIABS JIAND JIBCLR JIBITS JIBSET JIDIM JIDINT JIDNNT JIEOR JIFIX JIIOR "
  "JINOT JINT JIOR JIQINT JIQNNT JISHFT JISHFTC JISIGN JIXOR JMAX0 JMAX1 JMIN0 JMIN1 JMOD JMVBITS "
  "JNINT JNOT JNUM JZEXT JZEXT2 JZEXT4 KIABS KIAND KIBCLR KIBITS KIBSET KIDIM KIDINT KIDNNT KIEOR "
  "KIFIX KIND KINT KIOR KIQINT KIQNNT KISHFT KISHFTC KISIGN KMAX0 KMAX1 KMIN0 KMIN1 KMOD KMVBITS KNINT "
  "KNOT KZEXT LBOUND LEADZ LEN LENGTH LEN_TRIM LGE LGT LIAND LIBCLR LIBITS LIBSET LIEOR LIIOR LINOT "
  "LINT LISHFT LISHFTC LLE LLT LOC LOG LOG10 LOGICAL LOG_GAMMA LOKON LRSHFT LSHIFT MALLOC MASK MASKL "
  "MASKR MATMUL MAX MAX0 MAX1 MAXEXPONENT MAXLOC MAXVAL MAXVAL_PREFIX MAXVAL_SCATTER MAXVAL_SUFFIX "
  "MERGE MERGE_BITS MIN MIN0 MIN1 MINEXPONENT MINLOC MINVAL MINVAL_PREFIX MINVAL_SCATTER MINVAL_SUFFIX "
  "MOD MODULO MOVE_ALLOC MVBITS NARGS NBREAK NDPERR NDPEXC NEAREST NEQV NEW_LINE NINT NORM2 NOT NULL "
  "NUMARG NUMBER_OF_PROCESSORS NWORKERS OFFSET OR OVEFL PACK PARITY PARITY_PREFIX PARITY_SCATTER "
  "PARITY_SUFFIX POINTER POPCNT POPPAR PRECFILL PRECISION PRESENT PROCESSORS_SHAPE PRODUCT "
  "PRODUCT_PREFIX PRODUCT_SCATTER PRODUCT_SUFFIX PROMPT QABS QACOS QACOSD QACOSH QASIN QASIND QASINH "
  "QATAN QATAN2 QATAN2D QATAND QATANH QCOS QCOSD QCOSH QDIM QEXP QEXT QEXTD QFLOAT QFLOTI QFLOTJ QINT "
  "QLOG QLOG10 QMAX1 QMIN1 QMOD QNINT QNUM QPROD QSIGN QSIN QSIND QSINH QSQRT QTAN QTAND QTANH R RADIX "
  "RAN RAND RANDOM_NUMBER RANDOM_SEED RANDS RANDU RANF RANGE RANGET RANSET REAL REPEAT RESHAPE RND "
  "RNUM RRAND RRSPACING RSHIFT RTC SAME_TYPE_AS SCALE SCAN SECNDS SEGMENT SELECTED_CHAR_KIND SELECTED_INT_KIND "
  "SELECTED_REAL_KIND SET_EXPONENT SHAPE SHIFT SHIFTA SHIFTL SHIFTR SIGN SIN SIND SINH SIZE SIZEOF "
  "SNGL SNGLQ SPACING SPREAD SQRT STORAGE_SIZE SUM SUM_PREFIX SUM_SCATTER SUM_SUFFIX SYSTEM "
  "SYSTEM_CLOCK TAN TAND TANH TESET TIME TIMEF TIMER TINY TRAILZ TRANSFER TRANSPOSE TRIM UBOUND UNDFL "
  "UNIT UNPACK VAL VERIFY XOR ZABS ZCOS ZEXP ZEXT ZLOG ZSIN ZSQRT ZTAN";

// The classes other than 0, with the names that have forms of them.
const char *const CLASSNAMES[][2] = {
  {"1", "AIMAX0 AIMIN0 AJMAX0 AJMIN0 AKMAX0 AKMIN0 AMAX0 AMAX1 AMIN0 AMIN1 DMAX1 DMIN1 I2MAX0 I2MIN0 "
        "IMAX0 IMAX1 IMIN0 IMIN1 JMAX0 JMAX1 JMIN0 JMIN1 KMAX0 KMAX1 KMIN0 KMIN1 MAX MAX0 MAX1 MIN MIN0 "
        "MIN1 QMAX1 QMIN1"},
  {"2", "CMPLX DCMPLX IISHFTC IRTCNT ISHFTC JISHFTC KISHFTC NUMBER_OF_PROCESSORS"},
  {"4", "SIZEOF"}, {"5", "LOC"}, {"6", "ITOC"}, {"7", "CTOI"}, {"8", "LOKON TESET"}, {"9", "RANGET"},
  {"10", "SHIFT"}, {"11", "CVMG CVMGM CVMGN CVMGP CVMGZ"}, {"12", "CVMGT"},
  {"13", "ACHAR AINT ANINT CEILING CHAR CMPLX DINT DNINT DREAL FLOAT FLOATI FLOATJ FLOATK FLOOR HFIX "
         "I2NINT IACHAR ICHAR IDINT IDNINT IFIX IIDINT IIDNNT IIFIX IINT IIQINT IIQNNT ININT INT INT2 INT4 "
         "IQINT IQNINT JIDINT JIDNNT JIFIX JINT JIQINT JIQNNT JNINT KIDINT KIDNNT KIFIX KINT KIQINT KIQNNT "
         "KNINT LEN LEN_TRIM LOGICAL MASKL MASKR NINT QINT QNINT REAL SNGL SNGLQ"},
  {"14", "SCALE SET_EXPONENT"}, {"16", "ALLOCATED EXTENDS_TYPE_OF SAME_TYPE_AS"}, {"17", "ASSOCIATED"}, {"18", "CMPLX"},
  {"19", "DATE_AND_TIME"}, {"20", "EOSHIFT"}, {"21", "INDEX VERIFY"}, {"22", "LBOUND UBOUND"},
  {"23", "MATMUL"}, {"24", "FINDLOC MAXLOC MINLOC"}, {"26", "MAXVAL MINVAL PRODUCT SUM"}, {"27", "MERGE"},
  {"28", "IMVBITS JMVBITS KMVBITS MVBITS"}, {"29", "PACK"}, {"30", "PRESENT"}, {"31", "RANDOM_SEED"},
  {"32", "REPEAT"}, {"33", "RESHAPE"}, {"34", "SCAN"}, {"35", "SELECTED_REAL_KIND"}, {"36", "SHAPE"},
  {"37", "SIZE"}, {"38", "SPREAD"}, {"39", "SYSTEM_CLOCK"}, {"40", "TRANSFER"}, {"41", "TRANSPOSE"},
  {"42", "UNPACK"}, {"43", "CSHIFT"}, {"44", "ALL ANY COUNT PARITY"}, {"45", "RANDOM_NUMBER"},
  {"46", "DOT DOT_PRODUCT"}, {"47", "ERRSNS"}, {"48", "EXIT"}, {"49", "DATE"}, {"50", "TIME"},
  {"51", "RANDU"}, {"52", "IDATE"},
  {"53", "ALL_PREFIX ALL_SUFFIX ANY_PREFIX ANY_SUFFIX COUNT_PREFIX COUNT_SUFFIX PARITY_PREFIX "
         "PARITY_SUFFIX"},
  {"54", "ALL_SCATTER ANY_SCATTER PARITY_SCATTER"}, {"55", "COPY_PREFIX COPY_SUFFIX"},
  {"56", "COPY_SCATTER"}, {"57", "GRADE_DOWN GRADE_UP"}, {"58", "HPF_ALIGNMENT"},
  {"59", "HPF_DISTRIBUTION"}, {"60", "HPF_TEMPLATE"}, {"61", "IALL IANY IPARITY"},
  {"62", "IALL_PREFIX IALL_SUFFIX IANY_PREFIX IANY_SUFFIX IPARITY_PREFIX IPARITY_SUFFIX MAXVAL_PREFIX "
         "MAXVAL_SUFFIX MINVAL_PREFIX MINVAL_SUFFIX PRODUCT_PREFIX PRODUCT_SUFFIX SUM_PREFIX SUM_SUFFIX"},
  {"63", "IALL_SCATTER IANY_SCATTER IPARITY_SCATTER MAXVAL_SCATTER MINVAL_SCATTER PRODUCT_SCATTER "
         "SUM_SCATTER"},
  {"64", "PROCESSORS_SHAPE"}, {"65", "BREAK"}, {"67", "ERROR NBREAK NDPEXC PRECFILL PROMPT"},
  {"68", "DVCHK GETCL INVALOP OVEFL TIMER UNDFL"}, {"69", "INTRUP"}, {"70", "IOSTAT_MSG"},
  {"71", "OFFSET"}, {"72", "POINTER"}, {"73", "SEGMENT"}, {"74", "SYSTEM"}, {"75", "VAL"}, {"76", "CARG"},
  {"77", "CPU_TIME"}, {"78", "FREE"}, {"79", "NULL"}, {"80", "COUNT_SCATTER"}, {"81", "GET_COMMAND"},
  {"82", "GET_COMMAND_ARGUMENT"}, {"83", "GET_ENVIRONMENT_VARIABLE"}, {"84", "KIND"},
  {"85", "EXECUTE_COMMAND_LINE"}, {"86", "ABS"},
  {"87", "BIT_SIZE DIGITS EPSILON HUGE MAXEXPONENT MINEXPONENT PRECISION RADIX RANGE TINY"},
  {"88", "MOVE_ALLOC"}, {"89", "BGE BGT BLE BLT"}, {"90", "DSHIFTL DSHIFTR"}, {"91", "SHIFTA SHIFTL SHIFTR"},
  {"92", "MERGE_BITS"}, {"93", "STORAGE_SIZE"}, {"94", "BESSEL_JN BESSEL_YN"}, {"95", "HYPOT"},
  {"96", "NORM2"},
};

// Listed names that also have forms of class 0.
const char *const ALSOCLASS0 = "ABS ACHAR CHAR CMPLX CVMGT DATE DCMPLX DREAL IACHAR ICHAR INT LEN";

// The generic and specific names of the FORTRAN 77 intrinsic-function table.
const char *const F77NAMES =
  "ABS ACOS AIMAG AINT ALOG ALOG10 AMAX0 AMAX1 AMIN0 AMIN1 AMOD ANINT ASIN ATAN ATAN2 CABS CCOS CEXP "
  "CHAR CLOG CMPLX CONJG COS COSH CSIN CSQRT DABS DACOS DASIN DATAN DATAN2 DBLE DCOS DCOSH DDIM DEXP "
  "DIM DINT DLOG DLOG10 DMAX1 DMIN1 DMOD DNINT DPROD DSIGN DSIN DSINH DSQRT DTAN DTANH EXP FLOAT IABS "
  "ICHAR IDIM IDINT IDNINT IFIX INDEX INT ISIGN LEN LGE LGT LLE LLT LOG LOG10 MAX MAX0 MAX1 MIN MIN0 "
  "MIN1 MOD NINT REAL SIGN SIN SINH SNGL SQRT TAN TANH";

// The MIL-STD-1753 bit routines, which the vendors' FORTRAN 77 manuals list.
const char *const MILNAMES = "BTEST IAND IBCLR IBITS IBSET IEOR IOR ISHFT ISHFTC MVBITS NOT";

// The intrinsic procedures Fortran 90 to 2008 added.
const char *const F90NAMES =
  "ACHAR ACOSH ADJUSTL ADJUSTR ALL ALLOCATED ANY ASINH ASSOCIATED ATANH BESSEL_J0 BESSEL_J1 BESSEL_JN "
  "BESSEL_Y0 BESSEL_Y1 BESSEL_YN BGE BGT BIT_SIZE BLE BLT CEILING COMMAND_ARGUMENT_COUNT COUNT CPU_TIME "
  "CSHIFT DATE_AND_TIME DIGITS DOT_PRODUCT DSHIFTL DSHIFTR EOSHIFT EPSILON ERF ERFC ERFC_SCALED "
  "EXECUTE_COMMAND_LINE EXPONENT EXTENDS_TYPE_OF FINDLOC FLOOR FRACTION GAMMA GET_COMMAND GET_COMMAND_ARGUMENT "
  "GET_ENVIRONMENT_VARIABLE HUGE HYPOT IACHAR IALL IANY IPARITY IS_IOSTAT_END IS_IOSTAT_EOR KIND LBOUND "
  "LEADZ LEN_TRIM LOGICAL LOG_GAMMA MASKL MASKR MATMUL MAXEXPONENT MAXLOC MAXVAL MERGE MERGE_BITS "
  "MINEXPONENT MINLOC MINVAL MODULO MOVE_ALLOC NEAREST NEW_LINE NORM2 NULL PACK PARITY POPCNT POPPAR "
  "PRECISION PRESENT PRODUCT RADIX RANDOM_NUMBER RANDOM_SEED RANGE REPEAT RESHAPE RRSPACING SAME_TYPE_AS SCALE SCAN "
  "SELECTED_CHAR_KIND SELECTED_INT_KIND SELECTED_REAL_KIND SET_EXPONENT SHAPE SHIFTA SHIFTL SHIFTR "
  "SIZE SPACING SPREAD STORAGE_SIZE SUM SYSTEM_CLOCK TINY TRAILZ TRANSFER TRANSPOSE TRIM UBOUND UNPACK "
  "VERIFY";

// Splits on any run of white space, so the adjacent string literals above need just one blank
// where two pieces meet. Order and duplicates are kept, which lets a caller compare the vector
// with the table entry by entry.
std::vector<std::string> words(const char *text)
{
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A miss is recorded as a non-fatal failure and null is returned, so a loop over many names goes
// on to the next one. Callers have to cope with the null: formsof tests for it, and the
// availability tests hand it to intrfirst, which answers null in turn.
const intrname *row(const char *name)
{
  const intrname *r = intrsearch(name);
  if (!r) ADD_FAILURE() << name << " not found";
  return r;
}

// Walks a null-ended list and keeps the pointers in table order. They point at the table's own
// descriptors, not at copies. A name that is not found gives an empty vector, on top of the
// failure row has already recorded.
std::vector<const intrdesc *> formsof(const char *name)
{
  std::vector<const intrdesc *> v;
  if (const intrname *r = row(name))
    for (const intrdesc *const *e = r->forms; *e; e++) v.push_back(*e);
  return v;
}

// The run settings intravail reads, restored after each test.
struct settings {
  // The member initializers read the globals at the moment the object is made, so it has to be
  // declared before the first setrun of a test.
  int lang = langlevel, dia = dialect, hpf = hpflevel;
  bool maxloc = ansimaxloc;
  // Runs at scope exit, also when a failed ASSERT returns from the test early, so a changed level
  // or dialect does not leak into the tests that follow.
  ~settings() { langlevel = lang, dialect = dia, hpflevel = hpf, ansimaxloc = maxloc; }
};

// Assigns all four globals together, so nothing carries over from the previous call. Because
// ansimaxloc goes back to true each time, a test that wants it false must assign it after this
// call, as AvailabilityCases does.
void setrun(int lang, int dia, int hpf = 0)
{
  langlevel = lang, dialect = dia, hpflevel = hpf, ansimaxloc = true;
  // HPF mode is recorded in two places: setrun(2, 2, 1) leaves hpflevel at 1 and dialect at
  // 0x8002, which includes the bit that HPF-only forms carry in their own mask.
  if (hpf) dialect |= 0x8000;
}

// The source-dialect settings of -V (the dialect table without its family and HPF rows).
std::vector<int> alldialects()
{
  std::vector<int> v;
  // A zero mask ends the table, and a null optname marks a row to leave out, so the availability
  // test runs once for each dialect that can be selected.
  for (const dialectrow *d = dialects; d->mask; d++)
    if (d->optname) v.push_back(int(d->mask));
  return v;
}

TEST(IntrTable, NamesInByteOrderAndFoundBySearch)
{
  std::vector<std::string> expect = words(ALLNAMES);
  // Fatal, because a name lost from or added to the list above would make the comparisons below
  // misleading. The count is of distinct names; the second CMPLX row of the table is not in it.
  ASSERT_EQ(expect.size(), 606u);
  ASSERT_EQ(intrtable_end - intrtable, NINTRNAMES);
  std::vector<std::string> got;
  for (const intrname *r = intrtable; r < intrtable_end; r++) {
    if (r > intrtable) {
      // Neighbours have to rise strictly, which also rules out duplicates; CMPLX alone may stand
      // in two adjacent rows. Checking pairs is enough, since strcmp order carries over from pair
      // to pair.
      int c = strcmp(r[-1].name, r->name);
      EXPECT_TRUE(c < 0 || (c == 0 && !strcmp(r->name, "CMPLX"))) << r->name;
      if (c == 0) {
        EXPECT_EQ(r[-1].forms, r->forms) << "the two CMPLX rows share one list";
        // Skips the push_back, so CMPLX enters got once, just as it stands once in ALLNAMES.
        // Otherwise the two vectors would differ in length.
        continue;
      }
    }
    got.push_back(r->name);
  }
  EXPECT_EQ(got, expect);
  for (const std::string &n : expect) {
    const intrname *r = intrsearch(n.c_str());
    ASSERT_NE(r, nullptr) << n;
    EXPECT_STREQ(r->name, n.c_str());
    // Landing on the first row matters for a name with two: a search that returned the second
    // CMPLX row would hide the first from a caller that goes on from there.
    EXPECT_TRUE(r == intrtable || strcmp(r[-1].name, n.c_str()) < 0) << n << " found at its first row";
    // A row passed as the second argument makes the search continue behind it. From the first
    // CMPLX row that gives r + 1, the second one; for the other names it gives null.
    const intrname *again = intrsearch(n.c_str(), r);
    EXPECT_EQ(again, n == "CMPLX" ? r + 1 : nullptr) << n;
  }
  // Near misses of several kinds: A and AAA sort before the first row, ABSX falls between ABS and
  // ACHAR, ZZZZ sorts after ZTAN, abs has the wrong case, and CMPLX_ and "SIN " are one character
  // too long.
  for (const char *n : {"", "A", "ABSX", "AAA", "GETARG", "ZZZZ", "abs", "CMPLX_", "SIN "})
    EXPECT_EQ(intrsearch(n), nullptr) << n;
  // ZTAN stands in the last row, so continuing from it has to stop at intrtable_end instead of
  // reading a row beyond.
  EXPECT_EQ(intrsearch("ZTAN", intrsearch("ZTAN")), nullptr);
}

// Builds the expected set of classes for each name from the lists above, then collects the classes
// its forms really have. The sets are compared whole, so a missing class fails just as an extra
// one does.
TEST(IntrTable, FormsOnlyOfTheNamesClasses)
{
  std::map<std::string, std::set<uint32_t>> expect;
  // Naming the key is enough to create an empty set. With an entry for each known name in place,
  // the next loop can spot unknown names and the one after it can spot names without a class.
  for (const std::string &n : words(ALLNAMES)) expect[n];
  for (const auto &c : CLASSNAMES)
    for (const std::string &n : words(c[1])) {
      // Without this check a misspelt name in CLASSNAMES would quietly become a new key through
      // operator[].
      ASSERT_TRUE(expect.count(n)) << n;
      // A name may stand in several rows and gathers a class from each. CMPLX is listed under 2,
      // 13 and 18, and ALSOCLASS0 adds 0, so its forms must show exactly 0, 2, 13 and 18.
      expect[n].insert(uint32_t(atoi(c[0])));
    }
  // Has to follow the loop over CLASSNAMES, because only then does an empty set mean that no row
  // claimed the name. SIN is such a name: its forms must all be of class 0.
  for (auto &[n, s] : expect)
    if (s.empty()) s.insert(0);
  // These names already have a class from CLASSNAMES, so the step above passed them by. ABS, for
  // example, goes from 86 alone to 0 and 86.
  for (const std::string &n : words(ALSOCLASS0)) expect[n].insert(0);
  for (const auto &[n, s] : expect) {
    std::set<uint32_t> got;
    for (const intrdesc *d : formsof(n.c_str())) got.insert(d->cls);
    EXPECT_EQ(got, s) << n;
  }
}

// Works from the form to the name: a form whose class intrissub accepts must belong to a name in
// subs. Such a name may have other forms as well, as DATE does with class 0, and those are not
// held to the subroutine rule unless intrissub accepts their class too.
TEST(IntrTable, SubroutineClassesOnlyOnSubroutines)
{
  std::set<std::string> subs = {"DATE_AND_TIME", "IMVBITS", "JMVBITS", "KMVBITS", "MVBITS", "RANDOM_SEED",
    "SYSTEM_CLOCK", "RANDOM_NUMBER", "ERRSNS", "EXIT", "DATE", "TIME", "RANDU", "IDATE", "HPF_ALIGNMENT",
    "HPF_DISTRIBUTION", "HPF_TEMPLATE", "BREAK", "ERROR", "NBREAK", "NDPEXC", "PRECFILL", "PROMPT",
    "DVCHK", "GETCL", "INVALOP", "OVEFL", "TIMER", "UNDFL", "INTRUP", "IOSTAT_MSG", "SYSTEM", "CPU_TIME",
    "FREE", "GET_COMMAND", "GET_COMMAND_ARGUMENT", "GET_ENVIRONMENT_VARIABLE", "EXECUTE_COMMAND_LINE",
    "MOVE_ALLOC"};
  for (const intrname *r = intrtable; r < intrtable_end; r++)
    for (const intrdesc *const *e = r->forms; *e; e++)
      if (intrissub((*e)->cls)) {
        EXPECT_TRUE(subs.count(r->name)) << r->name << " class " << (*e)->cls;
        EXPECT_EQ((*e)->restype, DT_UNK) << r->name << ": a subroutine has no result";
      }
  // Samples of both answers, not the full set. By the lists above, 16 covers ALLOCATED, 22 covers
  // LBOUND and UBOUND, and 84 is KIND; on the other side 1 covers MAX and MIN, 24 MAXLOC and 86
  // ABS.
  for (uint32_t c : {16u, 17u, 22u, 33u, 36u, 37u, 84u, 87u}) EXPECT_TRUE(intrnoref(c));
  for (uint32_t c : {0u, 1u, 13u, 24u, 86u, 88u}) EXPECT_FALSE(intrnoref(c));
}

// Checks two tables against each other in both directions: a form's fold must be the function that
// foldnames gives for its name, and a name in foldnames must have at least one form that folds.
TEST(IntrTable, FoldsAsTheCallbacksServe)
{
  std::map<std::string, foldfn> fold;
  for (const foldname &f : foldnames) fold[f.name] = f.fold;
  std::set<std::string> folding;
  for (const intrname *r = intrtable; r < intrtable_end; r++)
    for (const intrdesc *const *e = r->forms; *e; e++) {
      auto it = fold.find(r->name);
      if (!(*e)->fold) {
        // The DT_L1 form of ABS is the one form that may lack a fold although its name has one.
        // The ABS rows in TellingRows expect the same, so the two tests must change together.
        bool exempt = !strcmp(r->name, "ABS") && (*e)->argtype == DT_L1;
        EXPECT_TRUE(it == fold.end() || exempt) << r->name << " form without its fold";
        continue;
      }
      // Fatal, because the next line reads it->second, which does not exist when the lookup
      // failed.
      ASSERT_NE(it, fold.end()) << r->name << " folds though no callback serves it";
      EXPECT_EQ((*e)->fold, it->second) << r->name;
      folding.insert(r->name);
    }
  // The reverse direction: a name that foldnames serves but whose forms all have a null fold never
  // entered folding and is reported here.
  for (const auto &[n, f] : fold) EXPECT_TRUE(folding.count(n)) << n << " has no folding form";
}

TEST(IntrTable, KeywordsUniquePerList)
{
  for (const intrname *r = intrtable; r < intrtable_end; r++)
    for (const intrdesc *const *e = r->forms; *e; e++) {
      std::set<std::string> seen;
      int n = 0;
      // The second member of insert's result tells whether the keyword was new, so a repeated one
      // fails at its second appearance. The loop counts the list in n as it goes.
      for (const intrkw *k = (*e)->keywords; k->keyword; k++, n++)
        EXPECT_TRUE(seen.insert(k->keyword).second) << r->name << " " << k->keyword;
      // An empty list is allowed and leaves nargs unchecked. Where there are keywords, there may
      // be more of them than nargs: MAX has nargs 2 and nine keywords, seven of them optional.
      if (n) {
        EXPECT_LE((*e)->nargs, n) << r->name << ": every argument has a keyword";
      }
    }
}

// One expected form. In expectforms the columns are set against nargs, cls, argtype, restype,
// dialects, levels and the presence of a fold, in that order. A null keywords pointer means that
// the keyword list is not compared.
struct formrow {
  int n;
  uint32_t cls;
  int at, rt;
  uint32_t dia, lev;
  bool folds;
  const char *keywords; // optional ones with "?"
};

// Turns a keyword list into one line that can be compared and read in a failure message: the two
// keywords of INT come out as "A KIND?".
std::string kwtext(const intrdesc *d)
{
  std::string s;
  for (const intrkw *k = d->keywords; k->keyword; k++) {
    if (!s.empty()) s += ' ';
    s += k->keyword;
    if (k->flags & KW_OPTIONAL) s += '?';
  }
  return s;
}

// Compares by position, so the order of a name's forms and their number are part of what is
// checked. Inserting a form in the table means inserting its row at the same place in the test.
void expectforms(const char *name, const std::vector<formrow> &rows)
{
  std::vector<const intrdesc *> got = formsof(name);
  // A fatal failure leaves this function but not the test that called it, so the forms of other
  // names are still compared. It also keeps the index below within both vectors.
  ASSERT_EQ(got.size(), rows.size()) << name;
  for (size_t i = 0; i < rows.size(); i++) {
    const intrdesc *d = got[i];
    const formrow &w = rows[i];
    // Puts the name and form number into the failures of this pass, since the EXPECT lines
    // themselves do not say which row they belong to.
    SCOPED_TRACE(std::string(name) + " form " + std::to_string(i));
    EXPECT_EQ(d->nargs, w.n);
    EXPECT_EQ(d->cls, w.cls);
    EXPECT_EQ(d->argtype, w.at);
    EXPECT_EQ(d->restype, w.rt);
    EXPECT_EQ(d->dialects, w.dia);
    EXPECT_EQ(d->levels, w.lev);
    // Just the presence of a fold is compared here; that it is the right function is the business
    // of FoldsAsTheCallbacksServe.
    EXPECT_EQ(d->fold != nullptr, w.folds);
    if (w.keywords) {
      EXPECT_EQ(kwtext(d), w.keywords);
    }
  }
}

// Two required keywords, matching the nargs of 2 in the rows that use this list, and seven
// optional ones.
const char *const MINMAXKW = "A1 A2 A3? A4? A5? A6? A7? A8? A9?";

// The columns hold bit masks. 0x577cf is 0x577ce with bit 1 added, the bit of plain FORTRAN 77,
// and 0x30a joins 0x200, 0x100, 8 and 2. A levels value of 3 joins bits 1 and 2, for language
// levels 1 and 2.
TEST(IntrTable, TellingRows)
{
  // The DT_CPX and DT_C16 forms name a result type different from their argument type, DT_REAL and
  // DT_DBLE, while the other class 86 forms leave theirs at DT_UNK.
  expectforms("ABS", {
    {1, 86, DT_CPX, DT_REAL, 0x577cf, 3, true, "A"}, {1, 86, DT_DBLE, DT_UNK, 0x577cf, 3, true, "A"},
    {1, 86, DT_INT, DT_UNK, 0x577cf, 3, true, "A"}, {1, 86, DT_REAL, DT_UNK, 0x577cf, 3, true, "A"},
    {1, 0, DT_C16, DT_DBLE, 0x74a, 3, true, nullptr}, {1, 0, DT_L1, DT_L1, 0x200, 3, false, nullptr},
    {1, 0, DT_I4, DT_I4, 0x30a, 3, true, nullptr}, {1, 0, DT_I2, DT_I2, 0x30a, 3, true, nullptr},
    {1, 0, DT_R16, DT_R16, 0x20a, 3, true, nullptr}, {1, 0, DT_I2, DT_INT, 0x40, 3, true, nullptr}});
  // One list serves both names, so MAX and MIN must have identical forms. The DT_CHAR form stands
  // apart: its mask lacks bit 1 and its level is 2, so it does not exist at -7 as the numeric ones
  // do.
  for (const char *mm : {"MAX", "MIN"})
    expectforms(mm, {
      {2, 1, DT_DBLE, DT_UNK, 0x577cf, 3, true, MINMAXKW}, {2, 1, DT_INT, DT_UNK, 0x577cf, 3, true, MINMAXKW},
      {2, 1, DT_REAL, DT_UNK, 0x577cf, 3, true, MINMAXKW}, {2, 1, DT_I4, DT_I4, 0x30a, 3, true, MINMAXKW},
      {2, 1, DT_I2, DT_I2, 0x30a, 3, true, MINMAXKW}, {2, 1, DT_R16, DT_R16, 0x20a, 3, true, MINMAXKW},
      {2, 1, DT_I2, DT_INT, 0x40, 3, true, MINMAXKW}, {2, 1, DT_CHAR, DT_UNK, 0x577ce, 2, true, MINMAXKW}});
  // The class 13 forms count KIND in their nargs of 2 although it is optional. The class 0 forms
  // take one argument and have their keyword lists left uncompared.
  expectforms("INT", {
    {2, 13, DT_CPX, DT_INT, 0x577cf, 3, true, "A KIND?"}, {2, 13, DT_DBLE, DT_INT, 0x577cf, 3, true, "A KIND?"},
    {2, 13, DT_INT, DT_INT, 0x577cf, 3, true, "A KIND?"}, {2, 13, DT_REAL, DT_INT, 0x577cf, 3, true, "A KIND?"},
    {1, 0, DT_C16, DT_INT, 0x74a, 3, true, nullptr}, {1, 0, DT_I4, DT_INT, 0x34a, 3, true, nullptr},
    {1, 0, DT_I2, DT_INT, 0x34a, 3, true, nullptr}, {1, 0, DT_R16, DT_INT, 0x20a, 3, true, nullptr}});
  std::vector<const intrdesc *> f = formsof("SIZEOF");
  ASSERT_EQ(f.size(), 15u);
  // Fifteen forms with fifteen different argument types mean one SIZEOF form per type, so counting
  // the set replaces a written list of types.
  std::set<int> types;
  for (const intrdesc *d : f) {
    types.insert(d->argtype);
    EXPECT_EQ(d->cls, 4u);
    EXPECT_EQ(d->restype, DT_I4);
    // 0x202 is 0x200 and 2 together; the DT_R16 form lacks bit 2.
    EXPECT_EQ(d->dialects, d->argtype == DT_R16 ? 0x200u : 0x202u);
    EXPECT_EQ(d->fold, foldsizeof);
  }
  EXPECT_EQ(types.size(), 15u);
  f = formsof("LOC");
  ASSERT_EQ(f.size(), 20u);
  for (const intrdesc *d : f) {
    EXPECT_EQ(d->cls, 5u);
    // Either result type will do; which argument types go with which of the two is not pinned
    // down.
    EXPECT_TRUE(d->restype == DT_I4 || d->restype == DT_INT);
    EXPECT_EQ(d->dialects, 0x577ceu);
    EXPECT_EQ(d->fold, nullptr);
    EXPECT_EQ(kwtext(d), "I");
  }
  f = formsof("KIND");
  ASSERT_EQ(f.size(), 6u);
  for (const intrdesc *d : f) {
    EXPECT_EQ(d->cls, 84u);
    EXPECT_EQ(d->restype, DT_INT);
    EXPECT_EQ(d->dialects, 0x577ceu);
    // Level 2 alone agrees with the place of KIND in F90NAMES, whose names must be absent at -7.
    EXPECT_EQ(d->levels, 2u);
    EXPECT_EQ(d->fold, foldkind);
    EXPECT_EQ(kwtext(d), "X");
  }
  expectforms("MOVE_ALLOC", {{2, 88, DT_UNK, DT_UNK, 0x577ce, 2, false, "FROM TO"}});
  // The mask 0x8002 joins the HPF bit with dialect bit 2, so this name is not one of the HPF-only
  // ones that AvailableByLevelDialectAndHpf picks out.
  expectforms("NUMBER_OF_PROCESSORS", {{1, 2, DT_INT, DT_INT, 0x8002, 2, true, "DIM?"}});
  for (const char *b : {"BESSEL_JN", "BESSEL_YN"})
    expectforms(b, {{3, 94, DT_REAL, DT_UNK, 0x577ce, 2, false, "N1 N2 X"},
                    {3, 94, DT_DBLE, DT_UNK, 0x577ce, 2, false, "N1 N2 X"},
                    {3, 94, DT_R16, DT_UNK, 0x577ce, 2, false, "N1 N2 X"}});
}

// Each selectable dialect is tried at level 1, which the messages call -7, and at level 2. A name
// counts as available when intrfirst finds a form of it that the current settings allow.
TEST(IntrTable, AvailableByLevelDialectAndHpf)
{
  settings keep;
  std::set<std::string> f77, mil, later;
  for (const std::string &n : words(F77NAMES)) f77.insert(n);
  for (const std::string &n : words(MILNAMES)) mil.insert(n);
  for (const std::string &n : words(F90NAMES)) later.insert(n);
  for (int dia : alldialects()) {
    for (const std::string &n : f77) {
      setrun(1, dia);
      EXPECT_NE(intrfirst(row(n.c_str())), nullptr) << n << " at -7 in dialect " << dia;
      setrun(2, dia);
      EXPECT_NE(intrfirst(row(n.c_str())), nullptr) << n << " at level 2 in dialect " << dia;
    }
    for (const std::string &n : later) {
      setrun(1, dia);
      if (!mil.count(n)) {
        EXPECT_EQ(intrfirst(row(n.c_str())), nullptr) << n << " at -7 in dialect " << dia;
      }
      setrun(2, dia);
      // Dialect 1 is left out at level 2: nothing is claimed there about the later names, neither
      // that they exist nor that they are missing.
      if (dia != 1) {
        EXPECT_NE(intrfirst(row(n.c_str())), nullptr) << n << " at level 2 in dialect " << dia;
      }
    }
    for (const std::string &n : mil) {
      setrun(1, dia);
      // Comparing two truth values covers both directions: dialect 1 must lack the bit routines at
      // -7, and the other dialects must have them.
      EXPECT_EQ(intrfirst(row(n.c_str())) != nullptr, dia != 1) << n << " at -7 in dialect " << dia;
    }
  }
  for (const intrname *r = intrtable; r < intrtable_end; r++) {
    bool hpfonly = true;
    // Compares the whole mask and not just the HPF bit, so one form open to some other dialect is
    // enough to drop the name from this check.
    for (const intrdesc *const *e = r->forms; *e; e++) hpfonly = hpfonly && (*e)->dialects == 0x8000;
    if (!hpfonly) continue;
    // The two runs differ in HPF mode alone, dialect 2 against 0x8002, so a change in the answer
    // can have no other cause.
    setrun(2, 2);
    EXPECT_EQ(intrfirst(r), nullptr) << r->name << " outside HPF mode";
    setrun(2, 2, 1);
    EXPECT_NE(intrfirst(r), nullptr) << r->name << " in HPF mode";
  }
}

TEST(IntrTable, AvailabilityCases)
{
  settings keep;
  setrun(1, 2);
  EXPECT_EQ(intrfirst(row("SIZE")), nullptr);
  EXPECT_NE(intrfirst(row("SIN")), nullptr);
  setrun(2, 2);
  EXPECT_NE(intrfirst(row("SIZE")), nullptr);
  setrun(2, 0x80, 1);
  // Assigned after setrun, which would put it back to true. The same name is then looked up with
  // the switch off and on, all else unchanged.
  ansimaxloc = false;
  EXPECT_EQ(intrfirst(row("MAXLOC")), nullptr);
  ansimaxloc = true;
  EXPECT_NE(intrfirst(row("MAXLOC")), nullptr);
  // 0x12 is 0x10 and 2 together. With the switch off as before, the dialect alone now makes MAXLOC
  // available.
  setrun(2, 0x12, 1);
  ansimaxloc = false;
  EXPECT_NE(intrfirst(row("MAXLOC")), nullptr) << "the DEC family keeps MAXLOC";
  setrun(2, 0x100);
  EXPECT_EQ(intrfirst(row("ACOSD")), nullptr) << "SGI at level 2: only forms ANSI90 has";
  EXPECT_NE(intrfirst(row("SIN")), nullptr);
  // The same dialect one level lower: ACOSD is there at level 1 though absent at level 2, so a
  // higher level does not always offer more names.
  setrun(1, 0x100);
  EXPECT_NE(intrfirst(row("ACOSD")), nullptr);
  // The availability tests pass the result of row straight on, so a missing name must give null
  // here and not a crash.
  EXPECT_EQ(intrfirst(nullptr), nullptr);
}

// The sizes of the table beside the reference figures that src/expr/intrforms.md explains.
TEST(IntrTable, Counts)
{
  // Holds addresses, so a descriptor that several lists share is counted once.
  std::set<const intrdesc *> descs;
  int entries = 0, lev[4] = {}, folding = 0, nokw = 0;
  for (const intrname *r = intrtable; r < intrtable_end; r++) {
    // Adjacent rows that share one list, as the two CMPLX rows do, contribute their entries once.
    if (r > intrtable && r[-1].forms == r->forms) continue;
    // The entry count sits in the loop header, so it also rises for a descriptor seen before,
    // where the continue skips the other counts.
    for (const intrdesc *const *e = r->forms; *e; e++, entries++) {
      if (!descs.insert(*e).second) continue;
      lev[(*e)->levels & 3]++;
      folding += (*e)->fold != nullptr;
      nokw += !(*e)->keywords->keyword;
    }
  }
  // The figures in parentheses are fixed text to read beside the computed ones. A difference shows
  // in the output but does not fail the test.
  printf("intrinsic table: %d entries (1227), %zu descriptors (1217), levels 3/2/1 %d-%d-%d (834-383-10), "
         "%d folding (368), %d without keywords (151)\n", entries, descs.size(), lev[3], lev[2], lev[1],
         folding, nokw);
  EXPECT_GT(entries, 604);
}

} // namespace
