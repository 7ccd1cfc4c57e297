// Generic resolution on candidates built in the test: the score bits of an argument against a
// dummy, the candidates that drop out while the arguments are scored, the final choice among
// equal totals, ambiguity, and the intrinsic forms of a generic named like an intrinsic.
#include "expr/expr.h"
#include "global/global.h"
#include "msgtrace.h"
#include "unitdrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Generic : ::testing::Test {
  void SetUp() override
  {
    loadcatalogue();
    stmtdefaults();
    unitreset();
    reportpass = 1;
    globalchk = true;
    passno = 1;
    unitquiet = msgsuspend = false;
    cur_unit = opensubroutine();
    pool = qcreate(0, "actargs");
    gen = loc_lookup("G", 1, LK_INSERT | LK_NOLENCHK, 0);
    gen->sclass = SC_SUB;
    gen->attrs = SA_SCOPE1;
    clearmsgs();
  }
  void TearDown() override
  {
    qdelete(pool);
    cur_unit = nullptr;
    clearlevels();
    scopelevel = 0;
    globalchk = false;
  }

  struct dummy {
    const char *name;
    int code;
    int ndims;
    bool optional;
  };

  // A live candidate with these dummies, at the end of the list.
  gencand *cand(const char *name, std::vector<dummy> dummies)
  {
    gencand *c = (gencand *)qcalloc(pool, sizeof(gencand));
    c->alive = 1;
    c->ndummies = (int32_t)dummies.size();
    c->score = c->lastscore = 31;
    strncpy(c->name, name, MAXNAME);
    if (!dummies.empty()) {
      c->dummies = (gloarg *)qcalloc(pool, dummies.size() * sizeof(gloarg));
      c->flags = (uint8_t *)qcalloc(pool, dummies.size());
    }
    for (size_t i = 0; i < dummies.size(); i++) {
      gloarg &d = c->dummies[i];
      strncpy(d.name, dummies[i].name, sizeof d.name - 1);
      d.type.code = (int8_t)dummies[i].code;
      d.ndims = (uint8_t)dummies[i].ndims;
      d.argclass = dummies[i].ndims ? GA_ARRAY : GA_SCALAR;
      if (dummies[i].optional) d.attrs = SA_OPTIONAL;
    }
    gencand **tail = &list;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
    return c;
  }

  static actarg arg(int code, int rank = 0, uint8_t kind = AC_SCA)
  {
    actarg a{};
    a.op.type.code = (int8_t)code;
    a.op.rank = rank;
    a.kind = kind;
    return a;
  }

  qlist *pool = nullptr;
  locsym *gen = nullptr;
  gencand *list = nullptr;
};

TEST_F(Generic, ArgumentScoreBits)
{
  gencand *c = cand("S", {{"R", DT_R4, 0, false}, {"V", DT_I4, 1, false}, {"C", DT_CHAR, 0, false}});
  struct { const char *what; actarg a; int dummy; int score; } rows[] = {
    {"same type, rank and kind",  arg(DT_R4),                 0, 31},
    {"a generic code is its kind", arg(DT_REAL),              0, 31},
    {"other kind of REAL",        arg(DT_R8),                 0, 4 | 2 | 1},
    {"INTEGER for REAL",          arg(DT_I4),                 0, 2 | 1},
    {"one family, other size",    arg(DT_I2, 1, AC_ARR),      1, 8 | 4 | 2 | 1},
    {"array element for scalar",  arg(DT_R4, 0, AC_ARRMEM),   0, 31},
    {"scalar for an array",       arg(DT_I4),                 1, 28},
    {"CHARACTER for REAL",        arg(DT_CHAR),               0, 2 | 1},
    {"no type",                   arg(DT_UNK),                2, 0},
    {"code past the table",       arg(40),                    2, 0},
  };
  for (const auto &row : rows) EXPECT_EQ(argscore(&row.a, &c->dummies[row.dummy]), row.score) << row.what;
}

TEST_F(Generic, SameTypeAndMaskPutTheOthersOut)
{
  gencand *ci = cand("SI", {{"K", DT_INT, 0, false}});
  gencand *cr = cand("SR", {{"R", DT_REAL, 0, false}});
  actarg r = arg(DT_REAL);
  EXPECT_EQ(genscore(list, 0, nullptr, &r), cr);
  EXPECT_EQ(cr->score, 62u);
  EXPECT_EQ(ci->score, 34u);
  EXPECT_FALSE(ci->alive);
  EXPECT_TRUE(cr->alive);
  // A second argument no candidate has room for: every candidate dies and 834 follows.
  EXPECT_EQ(genscore(list, 1, nullptr, &r), nullptr);
  EXPECT_FALSE(cr->alive);
  EXPECT_EQ(gennomatch(list, gen, nullptr), -1);
  ASSERT_EQ(countmsg(834), 1);
  EXPECT_STREQ(findmsg(834)->text0, "G");
  // An elemental generic's own record silences the message.
  clearmsgs();
  glosym elemental{};
  elemental.attrs = SA_SCOPE1 | SA_ELEMENTAL;
  EXPECT_EQ(gennomatch(list, gen, (const unsigned char *)&elemental), -1);
  EXPECT_EQ(countmsg(834), 0);
}

TEST_F(Generic, KeywordsBindByName)
{
  gencand *a = cand("SA", {{"X", DT_REAL, 0, false}, {"Y", DT_REAL, 0, false}});
  gencand *b = cand("SB", {{"X", DT_REAL, 0, false}, {"Z", DT_REAL, 0, false}});
  actarg r = arg(DT_REAL);
  // Y= binds the second dummy of SA; SB has no Y and drops out.
  EXPECT_EQ(genscore(list, 0, "Y", &r), a);
  EXPECT_EQ(a->lastidx, 1u);
  EXPECT_FALSE(b->alive);
  // Y= again: a repeated keyword drops SA too; no candidate is left.
  EXPECT_EQ(genscore(list, 1, "Y", &r), nullptr);
  EXPECT_FALSE(a->alive);
  // No candidate has a keyword of that name.
  list = nullptr;
  cand("SC", {{"X", DT_REAL, 0, false}});
  EXPECT_EQ(genscore(list, 0, "Q", &r), nullptr);
}

TEST_F(Generic, EqualTotalsTakeTheNearerCountWithOptionalRest)
{
  gencand *two = cand("TWO", {{"A", DT_REAL, 0, false}, {"B", DT_REAL, 0, true}});
  gencand *one = cand("ONE", {{"A", DT_REAL, 0, false}});
  gencand *three = cand("THREE", {{"A", DT_REAL, 0, false}, {"B", DT_REAL, 0, false}, {"C", DT_REAL, 0, true}});
  actarg r = arg(DT_REAL);
  gencand *best = genscore(list, 0, nullptr, &r);
  ASSERT_EQ(best, two);
  EXPECT_EQ(genbest(list, best, 1), one);
  EXPECT_FALSE(three->alive); // B has no argument and is not optional
  genambig(list, one, gen);
  EXPECT_EQ(countmsg(696), 0);
  // With the second argument too, TWO takes both and ONE drops out.
  list = nullptr;
  two = cand("TWO", {{"A", DT_REAL, 0, false}, {"B", DT_REAL, 0, true}});
  one = cand("ONE", {{"A", DT_REAL, 0, false}});
  genscore(list, 0, nullptr, &r);
  best = genscore(list, 1, nullptr, &r);
  EXPECT_EQ(best, two);
  EXPECT_FALSE(one->alive);
  EXPECT_EQ(genbest(list, best, 2), two);
}

TEST_F(Generic, BestWithMissingDummiesIsKeptWhenNothingElseFits)
{
  gencand *only = cand("PAIR", {{"I", DT_INT, 0, false}, {"J", DT_INT, 0, false}});
  actarg k = arg(DT_INT);
  gencand *best = genscore(list, 0, nullptr, &k);
  EXPECT_EQ(genbest(list, best, 1), only);
  EXPECT_TRUE(only->alive);
}

TEST_F(Generic, IdenticalDummiesAreAmbiguous)
{
  cand("TWINA", {{"A", DT_REAL, 0, false}});
  cand("TWINB", {{"B", DT_REAL, 0, false}});
  actarg r = arg(DT_REAL);
  gencand *best = genscore(list, 0, nullptr, &r);
  gencand *choice = genbest(list, best, 1);
  genambig(list, choice, gen);
  ASSERT_EQ(countmsg(696), 1);
  const raisedmsg *m = findmsg(696);
  EXPECT_EQ(m->inserts, "sss");
  EXPECT_STREQ(m->text0, "G");
  // Nothing is reported outside the reporting pass.
  clearmsgs();
  reportpass = 0;
  genambig(list, choice, gen);
  EXPECT_EQ(countmsg(696), 0);
}

// An actual of a type no specific's dummy can take (CHARACTER for INTEGER and REAL) matches
// none: 834, where scoring by rank alone found two equal candidates and an ambiguity.
TEST_F(Generic, ATypeNoSpecificTakesMatchesNone)
{
  gencand *ci = cand("SI", {{"K", DT_INT, 0, false}});
  gencand *cr = cand("SR", {{"R", DT_REAL, 0, false}});
  actarg c = arg(DT_CHAR);
  EXPECT_EQ(genscore(list, 0, nullptr, &c), nullptr);
  EXPECT_TRUE(ci->alive && cr->alive);
  EXPECT_TRUE(genuntaken(list));
  EXPECT_FALSE(ci->alive || cr->alive);
  EXPECT_EQ(gennomatch(list, gen, nullptr), -1);
  EXPECT_EQ(countmsg(834), 1);
  // One candidate that takes it is the best, and those that cannot drop out.
  list = nullptr;
  gencand *cc = cand("SC", {{"S", DT_CHAR, 0, false}});
  gencand *cx = cand("SX", {{"X", DT_REAL, 0, false}});
  EXPECT_EQ(genscore(list, 0, nullptr, &c), cc);
  EXPECT_FALSE(cx->alive);
  EXPECT_FALSE(genuntaken(list));
}

TEST_F(Generic, IntrinsicFormsCompeteWithTheUserCandidates)
{
  const intrname *row = intrsearch("SIN");
  ASSERT_NE(row, nullptr);
  gencand *user = cand("SINT", {{"X", DT_REC90, 0, false}});
  actarg z = arg(DT_CPX);
  // The user candidate cannot take a COMPLEX: no best, but it stays for the intrinsic's turn.
  gencand *best = genscore(list, 0, nullptr, &z);
  ASSERT_EQ(best, nullptr);
  EXPECT_TRUE(user->alive);
  EXPECT_TRUE(user->untaken);
  uint32_t index = 99;
  const intrdesc *const *entry = genintrin(best, nullptr, &z, &z, 0, &row, &index);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(dfltcode((*entry)->argtype), dfltcode(DT_CPX));
  // A user candidate of the same type and rank wins at once.
  list = nullptr;
  gencand *real = cand("SINR", {{"X", DT_REAL, 0, false}});
  actarg r = arg(DT_REAL);
  best = genscore(list, 0, nullptr, &r);
  ASSERT_EQ(best, real);
  EXPECT_EQ(genintrin(best, nullptr, &r, &r, 0, &row, &index), nullptr);
  EXPECT_NE(row, nullptr);
}

TEST_F(Generic, IntrinsicFormComparedAtTheArgumentsOwnPosition)
{
  const intrname *row = intrsearch("MOD");
  ASSERT_NE(row, nullptr);
  actarg first = arg(DT_INT), second = arg(DT_INT);
  first.next = &second;
  second.index = 1;
  uint32_t index = 99;
  // The second positional argument is judged at index 1, and that index is handed back.
  ASSERT_NE(genintrin(nullptr, nullptr, &first, &second, 1, &row, &index), nullptr);
  EXPECT_EQ(index, 1u);
  // A keyword names its position in the form.
  index = 99;
  ASSERT_NE(genintrin(nullptr, "P", &first, &second, 0, &row, &index), nullptr);
  EXPECT_EQ(index, 1u);
}

TEST_F(Generic, IntrinsicDroppedWhenNoFormScoresEven)
{
  // The user's INTEGER*2 dummy has the argument's type (28, though not its rank); MOD's forms
  // reach INTEGER*2 only through the INTEGER family (12): the intrinsic is out for the reference.
  const intrname *row = intrsearch("MOD");
  gencand *user = cand("MODI2", {{"A", DT_I2, 0, false}});
  actarg a = arg(DT_I2, 1, AC_ARR);
  ASSERT_EQ(genscore(list, 0, nullptr, &a), user);
  ASSERT_EQ(user->lastscore, 28);
  uint32_t index = 99;
  EXPECT_EQ(genintrin(user, nullptr, &a, &a, 0, &row, &index), nullptr);
  EXPECT_EQ(row, nullptr);
}

} // namespace
