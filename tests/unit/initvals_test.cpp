// Array constructors on statement text: the constant flag through nested constructors and
// implied DOs, the item count, the implied-DO test, typed and empty constructors, and the open
// count after a constructor that failed.
#include "declfix.h"
#include "expr/expr.h"

#include <cstring>
#include <vector>

namespace {

// The tests put statement text into the shared buffer with fillstmt and clrstmt, then let expr or
// arraycons parse it from there. The answer comes back partly in the return value and partly in
// globals: expres holds the constant flag, acdepth the open constructors, stmtpos the parse
// position, and raised messages collect in a list. Since these outlive a parse, SetUp resets the
// parser state for each test and each case clears the messages before it parses.
struct InitVals : SpecPart {
  void SetUp() override
  {
    SpecPart::SetUp();
    loadcatalogue();
    reportpass = 1;
    unitquiet = msgsuspend = false;
    opensubroutine();
    expsp = 0;
    acdepth = 0;
  }

  static locsym *var(const char *name, int code)
  {
    locsym *s = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    s->sclass = SC_VAR;
    // Clearing the whole descriptor first means nothing but the type code is set, so a length or
    // other attribute from an earlier declaration cannot leak in.
    s->type = typedesc{};
    s->type.code = (int8_t)code;
    return s;
  }

  // The numbered messages raised, the conditional ones left out.
  static std::vector<int> numbers()
  {
    std::vector<int> v;
    for (const raisedmsg &m : raisedmsgs())
      if (m.number < 9000) v.push_back(m.number);
    return v;
  }

  // The constructor that is the whole statement: arraycons's answer, type and count.
  struct cons {
    int answer;
    typedesc type;
    int64_t count;
  };
  static cons construct(const char *text)
  {
    fillstmt("", text);
    clrstmt();
    clearmsgs();
    cons c{};
    initlist *list;
    // The answer is 0 on success and -2 after an error. The list pointer is only an output that no
    // test reads.
    c.answer = arraycons(nullptr, 0, &list, &c.type, &c.count);
    return c;
  }
};

TEST_F(InitVals, ConstantFlagThroughNestedConstructors)
{
  var("V", DT_INT);
  var("I", DT_INT);
  // Order matters here: in "[V, [1, 2]]" the constant inner constructor must not turn the flag
  // back to 1 after V cleared it, and "[[1, 2], V]" checks the opposite order.
  struct { const char *text; uint32_t isconst; } cases[] = {
    {"[1, 2]", 1},           {"[1, V]", 0},          {"[V, [1, 2]]", 0}, {"[[1, 2], V]", 0},
    {"[[1, 2], [3, 4]]", 1}, {"(/ V, (/ 1 /) /)", 0}, {"[(V, I = 1, 2), 3]", 0},
    {"[(1, I = 1, 2)]", 1},
  };
  for (const auto &c : cases) {
    fillstmt("", c.text);
    clrstmt();
    clearmsgs();
    EXPECT_EQ(expr(EX_VALUE | EX_ARRAYEXPR | EXO_CONSTVAL), EX_ARRAYEXPR) << c.text;
    EXPECT_EQ(expres.isconst, c.isconst) << c.text;
    EXPECT_EQ(acdepth, 0) << c.text;
  }
}

TEST_F(InitVals, ItemsAndImpliedDos)
{
  locsym *i = var("I", DT_INT);
  var("J", DT_INT);
  var("L", DT_LOG);
  // Counts multiply through nested loops, 2 * 3 = 6, and add across items: 10, 7, 4, 1 gives 4,
  // plus 2 is 6. A count of -1 means unknown, and one unknown item makes the whole count unknown.
  // The last case would have 2^64 - 1 items, which int64_t cannot hold, so it is unknown too.
  struct { const char *text; int64_t count; int code; } cases[] = {
    {"(/ (I, I = 1, 10) /)", 10, DT_INT},     {"(/ (I == J), .TRUE. /)", 2, DT_LOG},
    {"[ 1, (I, I = 1, 3), 2 ]", 5, DT_INT},   {"[ ((I, I = 1, 2), J = 1, 3) ]", 6, DT_INT},
    {"[ (L, I = 1, 2, 1) ]", 2, DT_LOG},      {"[ INTEGER :: 1, 2.0 ]", 2, DT_INT},
    {"[ INTEGER :: ]", 0, DT_INT},            {"[ (I, I = 1, J), 1 ]", -1, DT_INT},
    {"[ (I, I = 10, 1, -3), [ 1, 2 ] ]", 6, DT_INT}, {"[ (I, I = 2, 1) ]", 0, DT_INT},
    {"[ (I, I = -9223372036854775807, 9223372036854775807) ]", -1, DT_INT},
  };
  for (const auto &c : cases) {
    cons r = construct(c.text);
    EXPECT_EQ(r.answer, 0) << c.text;
    EXPECT_EQ(r.count, c.count) << c.text;
    EXPECT_EQ(typgeneric(r.type.code), c.code) << c.text;
    EXPECT_EQ(numbers(), std::vector<int>{}) << c.text;
    // Equality shows that the closing bracket was consumed and no text is left over.
    EXPECT_EQ(stmtpos, stmtlen) << c.text;
  }
  EXPECT_TRUE(i->usage & QB_SET);
  EXPECT_TRUE(i->usage & QB_REF);
}

TEST_F(InitVals, FailuresLeaveNothingOpen)
{
  var("I", DT_INT);
  var("X", DT_REAL);
  struct { const char *text; int message; } cases[] = {
    {"(/ 1, 2.0 /)", 538}, {"[ 1, 2 /)", 540},        {"(/ 1, 2 ]", 5},
    {"(/ 1, 2 /", 70},      {"[ (I, I = 1, 3, 0) ]", 747}, {"[ (I, X = 1, 2) ]", 646},
    {"[ (I, I 1, 2) ]", 7}, {"[ 1 X ]", 6},
  };
  for (const auto &c : cases) {
    cons r = construct(c.text);
    EXPECT_EQ(r.answer, -2) << c.text;
    // This must be an ASSERT, because the next line indexes the vector and would read past an
    // empty one.
    ASSERT_FALSE(numbers().empty()) << c.text;
    EXPECT_EQ(numbers()[0], c.message) << c.text;
    EXPECT_EQ(acdepth, 0) << c.text;
  }
}

} // namespace
