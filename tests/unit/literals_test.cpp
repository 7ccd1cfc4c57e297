// The literal scanner on statement text: every literal form with its category, type, length and
// value, the dialect rules of integer types, kind suffixes and prefixes, named constants, the
// conformance messages, and the scan put back when the text is no literal.
#include "driver/driver.h"
#include "expr/expr.h"
#include "msgtrace.h"
#include "statements/statements.h"
#include "stmtfill.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts short texts into the statement buffer, runs the literal scanner on them and compares the
// category, type, value and final scan position. Most tests go through scan, which starts with no
// token read, while two check that starting from a token already read, or from a symbol already
// looked up, gives the same answer. The dialect, vendorset and langlevel globals steer the results
// and are set just before the calls they affect. The fixture opens one scope level, because named
// constants and structure definitions must be in the symbol table before a text can refer to them.
constexpr uint32_t EXPRFLAGS = GM_REPORT | GM_VALUE | GM_KINDERR; // the analyser's, token not yet read

// Holds all results of one call so that two ways of scanning can be compared. The value means
// something only when known is 1.
struct scanned {
  int cat;
  typedesc type;
  cvalue value;
  uint32_t known;
  int end; // the scan position after the call
};

// Positions count from 1, so a text that is no literal leaves end at 1. Messages are not cleared
// here: a caller that counts them has to call clearmsgs first.
scanned scan(const char *text, uint32_t flags = EXPRFLAGS)
{
  fillstmt("", text);
  scanned s{};
  s.cat = getmeta(flags, &s.type, &s.value, &s.known);
  s.end = stmtpos;
  return s;
}

struct Literals : ::testing::Test {
  void SetUp() override
  {
    stmtdefaults();
    passno = 1; // substring ranges of named constants are analysed as expressions
    unitreset();
    // Levels left over from earlier work are dropped and the count set to 0 before a new level is
    // opened, so each test sees only its own symbols.
    clearlevels();
    scopelevel = 0;
    vendorset = 8;
    // This array is global and the Kinds fixture writes entries into it without restoring them,
    // which could change the types expected here.
    memset(default_types, 0, sizeof default_types);
    // The level has to exist before sym can enter MAIN in it.
    increase_scoping_level();
    setlevelunit(sym("MAIN", SC_PROG));
    clearmsgs();
  }
  void TearDown() override
  {
    clearlevels();
    scopelevel = 0;
  }
  // Enters a name in the symbol table, or finds it there, and overwrites its class in both cases.
  static locsym *sym(const char *name, int cls)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = (uint8_t)cls;
    return s;
  }
  // An INTEGER named constant with its value and kind family.
  static locsym *intconst(const char *name, int64_t v, int family = 0)
  {
    locsym *s = sym(name, SC_PAR);
    s->type.code = DT_INT;
    // The symbol keeps this pointer after the helper returns, so the value comes from localpool
    // and not from a local variable.
    cvalue *val = (cvalue *)qcalloc(localpool, sizeof(cvalue));
    val->i = v;
    s->members.value = val;
    // The scanner hands this family on through kindfamily when the constant is used, as the named
    // constant tests check.
    s->kindhint = (uint8_t)family;
    return s;
  }
};

} // namespace

TEST_F(Literals, FormsAndValues)
{
  struct Case {
    const char *text;
    int cat, code, len;
    int64_t i;      // integer value; INT64_MIN when no value is known
    double r, im;   // real value
    int end;        // scan position after the literal, 0: the whole text
    int cond;       // a conditional message raised, 0 none
  };
  constexpr int64_t NONE = INT64_MIN;
  // Some rows show where a text could be misread. In 16#1E the E is a digit, giving 30, while in
  // 1.EQ.2 the point belongs to the operator, so only the 1 is taken and the scan ends at 2. 777B
  // is octal, 7*64 + 7*8 + 7 = 511. A complex literal takes the wider type of its parts, so (1,
  // 2.5D0) is DT_C16. Extreme exponents give 0 or HUGE_VAL instead of failing.
  const Case cases[] = {
    {"16#FF",      LIT_INT,     DT_INT,  4, 255,  0, 0, 0, 9156},
    {"16#1E",      LIT_INT,     DT_INT,  4, 30,   0, 0, 0, 9156},
    {"2#101",      LIT_INT,     DT_INT,  4, 5,    0, 0, 0, 9156},
    {"#1F",        LIT_INT,     DT_INT,  4, 31,   0, 0, 0, 9156},
    {"-#FF",       LIT_INT,     DT_INT,  4, -255, 0, 0, 0, 9156},
    {"777B",       LIT_OCTB,    DT_BHOL, 8, 511,  0, 0, 0, 9088},
    {"X'1F'",      LIT_XQ,      DT_I2,   2, 31,   0, 0, 0, 9149},
    {"Y'7FFFFFFF'",LIT_YQ,      DT_I4,   4, 0x7FFFFFFF, 0, 0, 0, 9059},
    {"Z'1F'",      LIT_ZQ,      DT_BHOL, 4, NONE, 0, 0, 0, 0},
    {"B'101'",     LIT_BQ,      DT_BHOL, 4, NONE, 0, 0, 0, 0},
    {"(1, 2.5D0)", LIT_COMPLEX, DT_C16, 16, NONE, 1.0, 2.5, 0, 9069},
    {"(1.5,-2)",   LIT_COMPLEX, DT_CPX,  8, NONE, 1.5, -2.0, 0, 0},
    {"(1.0Q0,2)",  LIT_COMPLEX, DT_C32, 32, NONE, 1.0, 2.0, 0, 9125},
    {"1.EQ.2",     LIT_INT,     DT_INT,  4, 1,    0, 0, 2, 0},
    {"1.E2",       LIT_REAL,    DT_REAL, 4, NONE, 100.0, 0, 0, 0},
    {"1.",         LIT_REAL,    DT_REAL, 4, NONE, 1.0, 0, 0, 0},
    {".5",         LIT_REAL,    DT_REAL, 4, NONE, 0.5, 0, 0, 0},
    {"-.5",        LIT_REAL,    DT_REAL, 4, NONE, -0.5, 0, 0, 0},
    {"0.1",        LIT_REAL,    DT_REAL, 4, NONE, 0.1, 0, 0, 0},
    {"1.5Q0",      LIT_REAL,    DT_R16, 16, NONE, 1.5, 0, 0, 9018},
    {"1.0D200",    LIT_REAL,    DT_DBLE, 8, NONE, 1e200, 0, 0, 0},
    {"1.0E-999999999999999999", LIT_REAL, DT_REAL, 4, NONE, 0.0, 0, 0, 0},
    {"1.0E999999", LIT_REAL,    DT_REAL, 4, NONE, HUGE_VAL, 0, 0, 0},
    {"40000",      LIT_INT,     DT_I4,   4, 40000, 0, 0, 0, 0},
    {"-32768",     LIT_INT,     DT_INT,  4, -32768, 0, 0, 0, 0},
    {"5I",         LIT_INT,     DT_I2,   2, 5,    0, 0, 0, 0},
    {".TRUE.",     LIT_LOGICAL, DT_LOG,  4, -1,   0, 0, 0, 0},
    {".F.",        LIT_LOGICAL, DT_LOG,  4, 0,    0, 0, 0, 9093},
    {"'AB'",       LIT_CHAR,    DT_CHAR, 2, NONE, 0, 0, 0, 0},
    {"'AB'C",      LIT_CHAR,    DT_CHAR, 2, NONE, 0, 0, 0, 9157},
    {"'101'B",     LIT_QB,      DT_BHOL, 4, NONE, 0, 0, 0, 9150},
    {"'17'O",      LIT_QO,      DT_BHOL, 4, 15,   0, 0, 0, 9016},
    {"'1F'X",      LIT_QX,      DT_BHOL, 4, 31,   0, 0, 0, 9017},
    {"'1F'Z",      LIT_QZ,      DT_BHOL, 4, 31,   0, 0, 0, 9127},
    {"'AB'H",      LIT_HOLL,    DT_UNK,  0, NONE, 0, 0, 0, 9105},
    {"{3:ABC}",    LIT_HOLL,    DT_THOL, 3, NONE, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    clearmsgs();
    scanned s = scan(c.text);
    // Fatal, because the type and value mean little once the category is wrong. It ends the whole
    // test, so later rows are not tried.
    ASSERT_EQ(s.cat, c.cat);
    EXPECT_EQ(s.type.code, c.code);
    EXPECT_EQ(PGetQCharsize(&s.type), c.len);
    EXPECT_EQ(s.end, c.end ? c.end : stmtlen);
    // A zero only skips this check: it does not claim that the text raises no message.
    if (c.cond) {
      EXPECT_EQ(countmsg(c.cond), 1);
    }
    // Picks the member of the value to read: class 1 is an integer, 2 a real and 3 a complex with
    // its second part in r[1]. Values of other classes are not compared here.
    int cls = valclass(c.code);
    if (cls == 1) {
      EXPECT_EQ(s.known, c.i != NONE ? 1u : 0u);
      // An unknown value is replaced by NONE, so whatever is left in value.i is not compared.
      EXPECT_EQ(s.known ? s.value.i : NONE, c.i);
    } else if (cls == 2 || cls == 3) {
      ASSERT_EQ(s.known, 1u);
      // Reals are compared in double precision even for DT_REAL: 0.1 rounded to a float would
      // fail.
      EXPECT_DOUBLE_EQ(s.value.r[0], c.r);
      EXPECT_DOUBLE_EQ(cls == 3 ? s.value.r[1] : 0.0, c.im);
    }
  }
}

TEST_F(Literals, TextsAndOctalAfterAQuote)
{
  scanned s = scan("'AB'");
  ASSERT_EQ(s.known, 1u);
  EXPECT_EQ(std::string(s.value.text), "AB");
  // GM_VALUE is missing, so the text is not handed back, while the integer below is known even
  // with no flags at all.
  s = scan("'AB'", GM_REPORT | GM_KINDERR); // values only when asked, integers excepted
  EXPECT_EQ(s.known, 0u);
  EXPECT_EQ(scan("12", 0).known, 1u);

  fillstmt("", "X777"); // a double quote that opens no constant, as in FORTRAN 77
  // The X only holds the place: the quote is written over it after the buffer is filled. Octal 777
  // is 511 and fits DT_I2, whereas 77777777 is 16777215 and needs DT_I4.
  stmtbuf[1] = '"';
  clearmsgs();
  typedesc t;
  cvalue v;
  uint32_t known;
  EXPECT_EQ(getmeta(EXPRFLAGS, &t, &v, &known), LIT_OCTAL);
  EXPECT_EQ(t.code, DT_I2);
  EXPECT_EQ(v.i, 511);
  EXPECT_EQ(countmsg(9015), 1);
  fillstmt("", "X77777777");
  stmtbuf[1] = '"';
  EXPECT_EQ(getmeta(EXPRFLAGS, &t, &v, &known), LIT_OCTAL);
  EXPECT_EQ(t.code, DT_I4);
  // 9 is no octal digit: the category stands, but there is no value and message 69 is raised.
  fillstmt("", "X79");
  stmtbuf[1] = '"';
  clearmsgs();
  EXPECT_EQ(getmeta(EXPRFLAGS, &t, &v, &known), LIT_OCTAL);
  EXPECT_EQ(known, 0u);
  EXPECT_EQ(countmsg(69), 1);
}

TEST_F(Literals, IntegerTypesByDialect)
{
  // The cases sit on the limits of a 2-byte integer. Dialect 0x2 keeps 32767 as DT_INT and moves
  // to DT_I4 at 32768, while 0x10000 already moves at -32768. In 0x4 the leading zero of 012345 is
  // enough for DT_I4, though 12345 would fit, and 0x80 keeps 40000 as DT_INT.
  struct Case {
    int dialect;
    const char *text;
    int code;
  } cases[] = {
    {0x4,     "32767",  DT_INT}, {0x4, "012345", DT_I4}, {0x4, "40000", DT_I4},
    {0x80,    "40000",  DT_INT}, {0x40, "1",     DT_I4},
    {0x2,     "32767",  DT_INT}, {0x2, "32768",  DT_I4},
    {0x10000, "-32768", DT_I4},  {0x10000, "-32767", DT_INT},
    {0x0,     "7",      DT_I2},  {0x0, "-32769", DT_I4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    dialect = c.dialect;
    EXPECT_EQ(scan(c.text).type.code, c.code);
  }
}

TEST_F(Literals, PrefixedHexadecimalByDialect)
{
  dialect = 0x80; // Cray: X'...' is TYPELESS of 8 bytes with its value
  scanned s = scan("X'1F'");
  EXPECT_EQ(s.type.code, DT_BHOL);
  EXPECT_EQ(PGetQCharsize(&s.type), 8);
  EXPECT_EQ(s.value.i, 31);
  dialect = 0x8; // Sun: TYPELESS of 4 bytes, no value
  s = scan("X'1F'");
  EXPECT_EQ(PGetQCharsize(&s.type), 4);
  EXPECT_EQ(s.known, 0u);
  dialect = 2;
  clearmsgs();
  // A blank between the digits, a sign and a letter beyond F each have their own message: 419,
  // 9089 and 69.
  s = scan("Y'1 F'");
  EXPECT_EQ(s.known, 0u);
  EXPECT_EQ(countmsg(419), 1);
  clearmsgs();
  s = scan("X'-1'");
  EXPECT_EQ(countmsg(9089), 1);
  clearmsgs();
  s = scan("X'1G'");
  EXPECT_EQ(s.known, 0u);
  EXPECT_EQ(countmsg(69), 1);
  // Without quotes this is spelled like a name, and the extra flag asks for the hexadecimal
  // reading. Two digits fill one byte, hence the length of 1.
  s = scan("ZFF", EXPRFLAGS | GM_ZHEX);
  EXPECT_EQ(s.cat, LIT_ZHEX);
  EXPECT_EQ(s.value.i, 255);
  EXPECT_EQ(PGetQCharsize(&s.type), 1);
  dialect = 0x100; // SGI: '$' begins no name
  s = scan("$1F");
  EXPECT_EQ(s.cat, LIT_DOLLAR);
  EXPECT_EQ(s.type.code, DT_I4);
  EXPECT_EQ(s.value.i, 31);
  langlevel = 1;
  clearmsgs();
  scan("B'101'");
  EXPECT_EQ(countmsg(9056), 1);
}

TEST_F(Literals, KindSuffixes)
{
  clearmsgs();
  scanned s = scan("1_8");
  EXPECT_EQ(s.type.code, DT_I8);
  EXPECT_EQ(s.type.kind, 8);
  EXPECT_EQ(s.value.i, 1);
  EXPECT_EQ(countmsg(732), 0);

  // A refused kind costs the literal only its kind: the category and the default type remain, and
  // the scan is not put back.
  s = scan("1_6");
  EXPECT_EQ(s.cat, LIT_INT);
  EXPECT_EQ(s.type.code, DT_INT);
  EXPECT_EQ(countmsg(732), 1);
  // The two are set together: dialect steers the scanner and vendorset selects the kind table.
  // Line pairs like this one are undone below.
  dialect = 0x80, vendorset = 4; // -V cray has an INTEGER kind 6
  clearmsgs();
  s = scan("1_6");
  EXPECT_EQ(countmsg(732), 0);
  EXPECT_EQ(s.type.kind, 6);
  EXPECT_EQ(s.type.code, DT_I8);
  // No target has a REAL kind 2, so unlike INTEGER kind 6 it must be refused on both.
  for (int cray = 0; cray < 2; cray++) {
    dialect = cray ? 0x80 : 2, vendorset = cray ? 4 : 8;
    clearmsgs();
    s = scan("1.0_2");
    EXPECT_EQ(s.cat, LIT_REAL);
    EXPECT_EQ(countmsg(732), 1) << cray;
  }
  dialect = 2, vendorset = 8;

  clearmsgs();
  s = scan("1_K"); // K names no constant
  EXPECT_EQ(s.cat, LIT_INT);
  EXPECT_EQ(countmsg(69), 1);

  // The family of a constant does not limit where it may be used: only its value counts, so IK
  // gives a REAL of kind 4 and RK an INTEGER of kind 8.
  intconst("IK", 4, TK_INTEGER); // from SELECTED_INT_KIND
  intconst("RK", 8, TK_REAL);    // from SELECTED_REAL_KIND
  s = scan("1.0_IK");
  EXPECT_EQ(s.cat, LIT_REAL);
  EXPECT_EQ(s.type.code, DT_R4);
  EXPECT_EQ(s.type.kind, 4);
  s = scan("1_RK");
  EXPECT_EQ(s.cat, LIT_INT);
  EXPECT_EQ(s.type.code, DT_I8);
  s = scan(".FALSE._RK");
  EXPECT_EQ(s.cat, LIT_LOGICAL);
  EXPECT_EQ(s.type.code, DT_L8);
  EXPECT_EQ(s.value.i, 0);
  s = scan("1_1_1_1_1_1_1_1_1_1_1_1"); // kinds of kinds: bounded, no runaway recursion
  EXPECT_EQ(s.cat, LIT_INT);
}

TEST_F(Literals, KindPrefixedCharacters)
{
  locsym *k = intconst("KC", 1);
  // GM_KINDCHAR is passed where the prefix is a name. The numeric prefix in 2_'xy' is accepted
  // without it.
  scanned s = scan("KC_'abc'", EXPRFLAGS | GM_KINDCHAR);
  EXPECT_EQ(s.cat, LIT_CHAR);
  EXPECT_EQ(s.type.code, DT_CHAR);
  EXPECT_EQ(s.type.kind, 1);
  EXPECT_EQ(PGetQCharsize(&s.type), 3);
  EXPECT_EQ(std::string(s.value.text), "abc");
  // Serving as a kind prefix counts as a reference to the constant.
  EXPECT_TRUE(k->usage & QB_REF);
  s = scan("2_'xy'");
  EXPECT_EQ(s.cat, LIT_CHAR);
  EXPECT_EQ(s.type.kind, 2);
  clearmsgs();
  // An unknown prefix still yields the character literal, with message 732, whereas an unknown
  // suffix as in 1_K gives 69.
  s = scan("NOPE_'xy'", EXPRFLAGS | GM_KINDCHAR);
  EXPECT_EQ(s.cat, LIT_CHAR);
  EXPECT_EQ(countmsg(732), 1);
}

// A literal whose first token is read already answers as the scan that reads it: short integers
// taken in place, and those followed by what makes them another literal or too long to read so.
TEST_F(Literals, TokenReadAnswersAsTheScan)
{
  // Includes 9 and 10 digit integers and one too large for 64 bits, along with digits that turn
  // out to begin a real, a based number or a character literal.
  const char *texts[] = {"7",  "32767", "32768", "123456789", "1234567890", "99999999999999999999",
                         "012345", "1.5", "1.EQ.2", "3B", "1E2", "1D0", "1Q0", "2_4", "5I", "5J",
                         "7+1", "7)", "16#1F", "7_'AB'"};
  for (int d : {0x0, 0x2, 0x4, 0x40, 0x80, 0x10000, DIA_DEC}) {
    dialect = d;
    for (const char *text : texts) {
      SCOPED_TRACE(std::string(text) + " in dialect " + std::to_string(d));
      scanned whole = scan(text);
      // A copy, since the next line empties the list before the second run.
      std::vector<raisedmsg> wholemsgs = raisedmsgs();
      clearmsgs();
      fillstmt("", text);
      // Reads the first token as a caller would, so getmeta must be told with GM_TOKREAD not to
      // read it again.
      gettok();
      scanned read{};
      read.cat = getmeta(EXPRFLAGS | GM_TOKREAD, &read.type, &read.value, &read.known);
      read.end = stmtpos;
      EXPECT_EQ(read.cat, whole.cat);
      EXPECT_EQ(read.type.code, whole.type.code);
      EXPECT_EQ(read.type.kind, whole.type.kind);
      EXPECT_EQ(PGetQCharsize(&read.type), PGetQCharsize(&whole.type));
      EXPECT_EQ(read.known, whole.known);
      if (whole.known && whole.cat == LIT_INT) {
        EXPECT_EQ(read.value.i, whole.value.i);
      }
      EXPECT_EQ(read.end, whole.end);
      // Only the number of messages is compared, not which ones they are.
      EXPECT_EQ(raisedmsgs().size(), wholemsgs.size());
      clearmsgs();
    }
  }
}

// A named constant looked up already reads as the scan that looks its name up.
TEST_F(Literals, NamedConstantLookedUpAnswersAsTheScan)
{
  locsym *n = intconst("N", 5, TK_INTEGER);
  scanned whole = scan("N");
  // The first scan has already marked N as referenced and set kindfamily. Without these resets the
  // last two checks would pass even if getnamedconst did neither.
  n->usage = 0;
  kindfamily = 0;
  fillstmt("", "N");
  scanned named{};
  // Takes the symbol instead of looking up the name, yet must move the scan past the name just as
  // the full scan does.
  named.cat = getnamedconst(n, EXPRFLAGS, &named.type, &named.value, &named.known);
  named.end = stmtpos;
  EXPECT_EQ(named.cat, LIT_PARAM);
  EXPECT_EQ(named.cat, whole.cat);
  EXPECT_EQ(named.type.code, whole.type.code);
  EXPECT_EQ(named.value.i, 5);
  EXPECT_EQ(named.known, whole.known);
  EXPECT_EQ(named.end, whole.end);
  EXPECT_EQ(kindfamily, TK_INTEGER);
  EXPECT_TRUE(n->usage & QB_REF);
}

TEST_F(Literals, NamedConstantsAndConstructors)
{
  locsym *n = intconst("N", 5, TK_INTEGER);
  kindfamily = 0;
  scanned s = scan("N");
  EXPECT_EQ(s.cat, LIT_PARAM);
  EXPECT_EQ(s.value.i, 5);
  EXPECT_EQ(kindfamily, TK_INTEGER);
  EXPECT_TRUE(n->usage & QB_REF);
  // Without GM_VALUE a named constant has no known value, even an integer one, unlike a plain
  // integer literal.
  EXPECT_EQ(scan("N", GM_REPORT).known, 0u);

  locsym *c = sym("C", SC_PAR);
  c->type.code = DT_CHAR;
  PSetQCharsize(&c->type, 5);
  cvalue *cv = (cvalue *)qcalloc(localpool, sizeof(cvalue));
  cv->text = "HELLO";
  c->members.value = cv;
  // The substring range belongs to the constant, so the scan must go past the closing parenthesis
  // and not stop after C.
  s = scan("C(2:3)");
  EXPECT_EQ(s.cat, LIT_PARAM);
  EXPECT_EQ(s.end, stmtlen);

  // A definition of two INTEGER components.
  locsym *t = sym("T", SC_STRUCT90);
  // Points at the link to fill next, so TA comes before TB. Nothing sets the link of the last
  // node, so the end of the list relies on qcalloc returning zeroed memory.
  symnode **tail = &t->members.list;
  for (const char *name : {"TA", "TB"}) {
    symnode *node = (symnode *)qcalloc(localpool, sizeof(symnode));
    node->sym = sym(name, SC_VAR);
    node->sym->type.code = DT_INT;
    *tail = node;
    tail = &node->next;
  }
  s = scan("T(1,2)");
  EXPECT_EQ(s.cat, LIT_STRUCT);
  EXPECT_EQ(s.type.code, DT_REC90);
  // The type of the constructor leads back to the symbol of its definition.
  EXPECT_EQ(PGetQStructsym(&s.type), t);
  EXPECT_EQ(s.end, stmtlen);
  EXPECT_TRUE(t->usage & QB_REF);
}

TEST_F(Literals, NoLiteralPutsTheScanBack)
{
  // Several of these begin like a literal and fail late, such as the unclosed (1, 2 and 1.0E with
  // no exponent digits, so the scan has to go back over more than one token.
  const char *texts[] = {"X", "40#1", "(1, 2", "(A, B)", "1.0E", "+X", ".NOT.A", "*", "$"};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    clearmsgs();
    scanned s = scan(text);
    EXPECT_EQ(s.cat, LIT_NONE);
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(s.type.code, DT_UNK);
    EXPECT_EQ(s.known, 0u);
  }
  // Scanned again because the loop clears the messages at each text. The base 40 is what draws
  // message 773.
  scan("40#1");
  EXPECT_EQ(countmsg(773), 1);
  fillstmt("", "A+1"); // a token already read: the scan stays after it
  gettok();
  typedesc t;
  cvalue v;
  uint32_t known;
  EXPECT_EQ(getmeta(EXPRFLAGS | GM_TOKREAD, &t, &v, &known), LIT_NONE);
  // Here the caller owns the token, so the scan stays at 2, just after the A, and tokpos still
  // marks its start.
  EXPECT_EQ(stmtpos, 2);
  EXPECT_EQ(tokpos, 1);
}
