// Selection of intrinsic forms by the first argument's type, the types later arguments must have,
// and argument keywords, on the run's default settings.
#include "driver/driver.h"
#include "expr/expr.h"
#include "global/global.h"
#include "msgtrace.h"

#include <gtest/gtest.h>

namespace {

// Form selection works as a cursor: row, entry and form start at the first form of a name, and
// intrsel moves them through the pointers it is given. The call for argument 0 has to come first,
// since the later ones ask the form it settled on for the type they require. Selection only
// reports that type in req; intrargtype compares an argument with it and raises the messages. Both
// steps share globals such as selreported, which the defaults guard sets up for a test.
struct ref {
  const intrname *row;
  const intrdesc *const *entry;
  const intrdesc *form;
  // The members are initialized in declaration order, so row is ready when entry reads it. The
  // name must be in the table, because row is dereferenced without a check.
  explicit ref(const char *name) : row(intrsearch(name)), entry(row->forms), form(*entry) {}
  int select(int code, int *req, uint32_t index = 0, actarg *chain = nullptr)
  {
    typedesc t{};
    t.code = int8_t(code);
    return intrsel(1, index, chain, &t, &row, &entry, &form, req);
  }
};

// The member initializers save both settings before the constructor body overwrites them, and the
// destructor puts them back when the test ends. selreported and the message list are only cleared,
// not restored.
struct defaults {
  int lang = langlevel, dia = dialect;
  defaults() { langlevel = 2, dialect = 2, selreported = 0; clearmsgs(); }
  ~defaults() { langlevel = lang, dialect = dia; }
};

TEST(IntrSel, FirstArgumentSelectsTheForm)
{
  defaults d;
  int req = 0;
  ref sinref("SIN");
  EXPECT_EQ(sinref.select(DT_INT, &req), 0);
  EXPECT_EQ(countmsg(292), 1);
  EXPECT_EQ(selreported, 1);
  EXPECT_EQ(sinref.form, sinref.row->forms[0]) << "no fitting form: the very first";
  clearmsgs();
  ref sq("SQRT");
  EXPECT_EQ(sq.select(DT_DBLE, &req), 1);
  EXPECT_EQ(sq.form->argtype, DT_DBLE);
  EXPECT_EQ(req, dfltcode(DT_DBLE));
  ref absref("ABS");
  EXPECT_EQ(absref.select(DT_I8, &req), 1) << "INTEGER*8 takes the INTEGER form by family";
  EXPECT_EQ(absref.form->argtype, DT_INT);
  EXPECT_EQ(countmsg(292), 0);
  ref assoc("ASSOCIATED");
  EXPECT_EQ(assoc.select(DT_REAL, &req), 1);
  EXPECT_EQ(req, DT_REAL) << "any type: the argument's own";
}

TEST(IntrSel, LaterArgumentsRequiredTypes)
{
  defaults d;
  int req = 0;
  ref mod("MOD");
  // This call fixes the INTEGER form. The REAL argument after it still gets answer 1, so the
  // mismatch shows only in req.
  mod.select(DT_INT, &req);
  EXPECT_EQ(mod.select(DT_REAL, &req, 1), 1);
  EXPECT_EQ(req, dfltcode(DT_INT)) << "MOD(7, 2.0): the second argument must be INTEGER";
  ref sign("SIGN");
  sign.select(DT_REAL, &req);
  sign.select(DT_DBLE, &req, 1);
  EXPECT_EQ(req, dfltcode(DT_REAL));
  ref maxloc("MAXLOC");
  maxloc.select(DT_REAL, &req);
  // Each position has its own required type: index 1 is DIM and wants INTEGER, index 2 is MASK and
  // wants LOGICAL.
  maxloc.select(DT_INT, &req, 1);
  EXPECT_EQ(req, dfltcode(DT_INT));
  maxloc.select(DT_LOG, &req, 2);
  EXPECT_EQ(req, dfltcode(DT_LOG));
  ref index("INDEX");
  index.select(DT_CHAR, &req);
  index.select(DT_LOG, &req, 2);
  EXPECT_EQ(req, dfltcode(DT_LOG));
  EXPECT_EQ(countmsg(292), 0);
}

TEST(IntrKeyIdx, KeywordsOfTheForm)
{
  defaults d;
  uint8_t flags[INTRPOSMAX] = {};
  const intrdesc *mod = intrsearch("MOD")->forms[0];
  EXPECT_EQ(intrkeyidx("P", 5, flags, mod), 1);
  EXPECT_EQ(intrkeyidx("A", 5, flags, mod), 0);
  EXPECT_EQ(countmsg(718), 0);
  // An unknown keyword returns -2 and raises 718 with the keyword as its text.
  EXPECT_EQ(intrkeyidx("Q", 9, flags, mod), -2);
  ASSERT_EQ(countmsg(718), 1);
  EXPECT_STREQ(findmsg(718)->text0, "Q");
  // Without a flags array even A, which was found above, gives -2.
  EXPECT_EQ(intrkeyidx("A", 5, nullptr, mod), -2);
  const intrdesc *vendor = intrsearch("JIABS")->forms[0];
  EXPECT_EQ(intrkeyidx("A", 5, flags, vendor), -2) << "an empty list knows no keyword";
}

} // namespace

namespace {

// known and v matter only for checks on a constant's value; by default the argument has a type
// alone.
actarg argof(uint32_t index, int code, bool known = false, int64_t v = 0)
{
  actarg a{};
  a.index = index;
  a.op.type.code = int8_t(code);
  a.op.known = known;
  a.op.value.i = v;
  return a;
}

TEST(IntrArgType, LaterArgumentsAgainstTheirType)
{
  defaults d;
  const intrdesc *mod = intrsearch("MOD")->forms[0];
  actarg a = argof(1, DT_REAL);
  // The last argument is the required type that intrsel would have returned in req.
  intrargtype(mod, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(293), 1) << "MOD(7, 2.0)";
  const intrdesc *sign = intrsearch("SIGN")->forms[1];
  a = argof(1, DT_DBLE);
  intrargtype(sign, &a, dfltcode(DT_REAL));
  EXPECT_EQ(countmsg(737), 1) << "SIGN(1.0, 1.0D0)";
  a = argof(1, DT_I2);
  intrargtype(mod, &a, dfltcode(DT_INT));
  // The sum of 2 is one message from each call above, so the INTEGER*2 argument added none.
  EXPECT_EQ(countmsg(737) + countmsg(293), 2) << "integers of other sizes pass";
  clearmsgs();
  const intrdesc *bge = intrsearch("BGE")->forms[0];
  // No intrsel call comes before these checks, so the first argument's type is set by hand. BGE
  // compares the second argument with it: REAL is the wrong family and raises 293, while I4
  // against I2 differs only in size and raises 892.
  firstargtype = DT_I2;
  a = argof(1, DT_REAL);
  intrargtype(bge, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(293), 1) << "BGE(I2, REAL)";
  a = argof(1, DT_I4);
  intrargtype(bge, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(892), 1);
  selreported = 1;
  intrargtype(bge, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(892), 1) << "not after 292 on this reference";
  selreported = 0;
  const intrdesc *shiftl = intrsearch("SHIFTL")->forms[0];
  firstargtype = DT_I4;
  // The first argument has 4 bytes, so 32 bits. A constant shift of 40 exceeds that and raises 894
  // with both numbers; a shift of exactly 32 is accepted below and leaves the count at 1.
  a = argof(1, DT_INT, true, 40);
  intrargtype(shiftl, &a, dfltcode(DT_INT));
  ASSERT_EQ(countmsg(894), 1);
  EXPECT_EQ(findmsg(894)->arg0, 40);
  EXPECT_EQ(findmsg(894)->arg1, 32);
  a = argof(1, DT_INT, true, 32);
  intrargtype(shiftl, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(894), 1);
  const intrdesc *clock = intrsearch("SYSTEM_CLOCK")->forms[0];
  a = argof(1, DT_LOG);
  intrargtype(clock, &a, dfltcode(DT_INT));
  EXPECT_EQ(countmsg(292), 1);
}

TEST(IntrIsCon, ByClass)
{
  typedesc i{}, c{};
  i.code = DT_INT;
  c.code = DT_CHAR;
  // SIZE and KIND answer 1 even when the last argument is 0, SIN simply follows that argument, and
  // SHAPE with a CHARACTER type stays 0 although it is 1.
  EXPECT_EQ(intriscon(intrsearch("SIZE")->forms[0], &i, 0), 1);
  EXPECT_EQ(intriscon(intrsearch("KIND")->forms[0], &i, 0), 1);
  EXPECT_EQ(intriscon(intrsearch("SIN")->forms[0], &i, 0), 0);
  EXPECT_EQ(intriscon(intrsearch("SIN")->forms[0], &i, 1), 1);
  EXPECT_EQ(intriscon(intrsearch("SHAPE")->forms[0], &c, 1), 0);
}

} // namespace
