// The kind of a FUNCTION heading named before any unit is open: kept from the heading and settled
// once the name is known as an integer constant, for "(NAME)" and "(KIND=NAME)", and a CHARACTER
// heading's length and kind; other selectors and names that are no constants leave the default type.
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct PrefixKind : ::testing::Test {
  locsym *fn = nullptr;
  void SetUp() override
  {
    stmtdefaults();
    unitreset();
    passno = 1;
    clearlevels();
    scopelevel = 0;
    increase_scoping_level();
    prefixreset();
    clearmsgs();
    fn = loc_lookup("F", 1, LK_INSERT, 0);
    fn->sclass = SC_FUNC;
    settypekw(&fn->type, TK_REAL, SIZE_DEFAULT, -1);
    cur_unit = fn;
  }
  void TearDown() override
  {
    cur_unit = nullptr;
    clearlevels();
    scopelevel = 0;
  }

  static void constant(const char *name, int64_t value)
  {
    locsym *k = loc_lookup(name, (int)strlen(name), LK_INSERT | LK_NOLENCHK, 0);
    k->sclass = SC_PAR;
    settypekw(&k->type, TK_INTEGER, SIZE_DEFAULT, -1);
    cvalue *v = (cvalue *)qcalloc(localpool, sizeof(cvalue));
    v->i = value;
    k->members.value = v;
  }

  // The heading's selector as the type statement keeps it, then the settling after a USE.
  void heading(const char *selector, int code = TK_REAL)
  {
    fillstmt("", selector);
    prefixkindsave(code, stmtbody, stmtlen);
    prefixkindbind(fn);
  }
};

} // namespace

TEST_F(PrefixKind, SettledOnceTheNameIsAConstant)
{
  typedesc dflt = fn->type;
  heading("(DP)");
  prefixkindsettle(); // DP not known yet: the default type stays
  EXPECT_EQ(fn->type.code, dflt.code);
  constant("DP", 8);
  prefixkindsettle();
  typedesc want;
  ASSERT_TRUE(settypekw(&want, TK_REAL, SIZE_DEFAULT, 8));
  EXPECT_EQ(fn->type.code, want.code);
  EXPECT_EQ(fn->type.kind, 8);
}

TEST_F(PrefixKind, KindKeywordAndOtherSelectors)
{
  constant("WP", 8);
  typedesc dflt = fn->type;
  heading("(KIND=WP)");
  prefixkindsettle();
  EXPECT_EQ(fn->type.kind, 8);

  fn->type = dflt;
  heading("(WP+0)"); // an expression is not settled here
  prefixkindsettle();
  EXPECT_EQ(fn->type.code, dflt.code);
  EXPECT_EQ(fn->type.kind, dflt.kind);

  locsym *v = loc_lookup("V", 1, LK_INSERT, 0);
  v->sclass = SC_VAR;
  heading("(V)"); // a variable is no kind
  prefixkindsettle();
  EXPECT_EQ(fn->type.kind, dflt.kind);
}

TEST_F(PrefixKind, CharacterLengthAndKind)
{
  constant("NL", 5);
  constant("CK", 1);
  locsym *v = loc_lookup("V", 1, LK_INSERT, 0);
  v->sclass = SC_VAR;
  struct Row {
    const char *selector;
    int len; // -1: not settled, the default CHARACTER*1 stays
    int kind;
  };
  static const Row rows[] = {
      {"(NL)", 5, 0},           {"(LEN=NL)", 5, 0},          {"(NL,KIND=CK)", 5, 1},
      {"(KIND=CK,LEN=NL)", 5, 1}, {"(NL,CK)", 5, 1},           {"(KIND=CK)", 1, 1},
      {"(LEN=*,KIND=CK)", 0, 1}, {"(7,KIND=CK)", 7, 1},        {"(NL+1)", -1, 0},
      {"(LEN=V)", -1, 0},       {"(NL,KIND=V)", -1, 0},
  };
  for (const Row &r : rows) {
    settypekw(&fn->type, TK_CHARACTER, SIZE_DEFAULT, -1);
    heading(r.selector, TK_CHARACTER);
    prefixkindsettle();
    EXPECT_EQ(fn->type.code, DT_CHAR) << r.selector;
    EXPECT_EQ(PGetQCharsize(&fn->type), r.len < 0 ? 1 : r.len) << r.selector;
    EXPECT_EQ(fn->type.kind, r.kind) << r.selector;
  }
}

TEST_F(PrefixKind, LengthKeywordIsNoKind)
{
  constant("DP", 8);
  typedesc dflt = fn->type;
  heading("(LEN=DP)");
  prefixkindsettle();
  EXPECT_EQ(fn->type.code, dflt.code);
  EXPECT_EQ(fn->type.kind, dflt.kind);
}
