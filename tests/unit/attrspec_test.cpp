// Attribute lists of type declarations: repeated, unknown and conflicting attributes, the list's
// end, BIND's one-entity rule, the DIMENSION specification, and the unit and entity checks.
#include "declfix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test hands a list to pn90ctof through parse and then looks at the list, mask and
// specification it filled in. These are members that parse does not clear, so a per-row count such
// as 0 for FOO right after a row with 1 holds only if pn90ctof starts every list afresh.
struct Attrs : SpecPart {
  attrlist list{};
  uint32_t mask = 0;
  arrspec *spec = nullptr;

  void SetUp() override
  {
    // The base set-up runs first, so the module kind set after it is the one in force. PUBLIC and
    // PRIVATE depend on it: UnitChecks shows PUBLIC raising 617 in a main program.
    SpecPart::SetUp();
    cur_unit_kind = SC_MODULE;
  }

  // The list after the type's ",": the token after it current, "::" counted as the reader does.
  int parse(const char *text)
  {
    fillstmt("", text);
    dcoloncount = strstr(text, "::") ? 1 : 0;
    gettok();
    return pn90ctof(&list, &mask, &spec);
  }
};

TEST_F(Attrs, ListsAndTheirEnds)
{
  struct c { const char *text; int result; int msg; int count; uint32_t mask; };
  // The count is that of the entries kept. In POINTER,ALLOCATABLE the second conflicts with the
  // first, so 627 is raised, POINTER alone stays and the result is still 0.
  const c cases[] = {
    {"SAVE,SAVE::X",               0, 608, 1, SA_SAVE},
    {"SAVE,FOO::X",                0, 607, 1, SA_SAVE},
    {"PROTECTED::X",               0, 0,   1, 0},
    {"CONTIGUOUS,SAVE::X",         0, 0,   2, SA_SAVE},
    {"SHARED(1),SAVE::X",          0, 607, 1, SA_SAVE},
    {"FOO",                        2, 0,   0, 0},
    {"POINTER,ALLOCATABLE::A",     0, 627, 1, SA_POINTER},
    {"SAVE",                      -2, 0,   1, SA_SAVE},
    {"SAVE,::X",                   0, 640, 1, SA_SAVE},
    {"BIND(C,NAME='f')::A,B",     -2, 857, 0, 0},
    {"BIND(C,NAME='f')::A",        0, 0,   1, 0},
    {"BIND(C),SAVE::A",           -2, 862, 2, SA_SAVE},
    {"INTENT(INOUT)::N",           0, 621, 0, 0},
    {"PUBLIC,PRIVATE::N",          0, 631, 1, SA_PUBLIC},
    {"EXTERNAL,INTRINSIC::F",      0, 629, 1, SA_EXTERNAL},
    {"PARAMETER,TARGET::K",        0, 625, 1, SA_PARAMETER},
    {"AUTOMATIC,STATIC::K",        0, 780, 1, SA_STATIC},
  };
  for (const c &k : cases) {
    clearmsgs();
    EXPECT_EQ(parse(k.text), k.result) << k.text;
    if (k.msg) {
      EXPECT_EQ(countmsg(k.msg), 1) << k.text;
    } else {
      // The streamed text is evaluated only when the check fails, so index 0 is read only from a
      // list that has a message.
      EXPECT_TRUE(raisedmsgs().empty()) << k.text << ": message " << raisedmsgs()[0].number;
    }
    EXPECT_EQ(list.count, k.count) << k.text;
    // A list that did not end normally has no mask to rely on, so the mask column counts only in
    // rows with result 0.
    if (k.result == 0) {
      EXPECT_EQ(mask, k.mask) << k.text;
    }
  }
}

TEST_F(Attrs, NameAfterTheListInFreeForm)
{
  freeform = 1;
  EXPECT_EQ(parse("SAVE X"), -2);
  EXPECT_EQ(countmsg(616), 1);
}

TEST_F(Attrs, DimensionSpecification)
{
  EXPECT_EQ(parse("POINTER,DIMENSION(:)::P"), 0);
  // A fatal check, because the next line dereferences spec.
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->shape, SHAPE_DEFERRED);
  EXPECT_EQ(mask, SA_POINTER | SA_DEFSHAPE);
  clearmsgs();
  // An explicit bound of 10 conflicts with POINTER, yet the list is read to its end and gives 0.
  EXPECT_EQ(parse("POINTER,DIMENSION(10)::P"), 0);
  EXPECT_EQ(countmsg(623), 1);
  clearmsgs();
  EXPECT_EQ(parse("DIMENSION::P"), -2);
  EXPECT_EQ(countmsg(17), 1);
}

TEST_F(Attrs, UnitChecks)
{
  cur_unit_kind = SC_PROG;
  EXPECT_EQ(parse("INTENT(IN)::N"), 0);
  EXPECT_EQ(countmsg(621), 1);
  EXPECT_EQ(mask, 0u) << "no intent without a procedure";
  clearmsgs();
  EXPECT_EQ(parse("PUBLIC::R"), 0);
  EXPECT_EQ(countmsg(617), 1);
  clearmsgs();
  cur_unit_kind = SC_SUB;
  f2003rules = 0;
  typedefpush(nullptr);
  EXPECT_EQ(parse("TARGET::R"), 0);
  EXPECT_EQ(countmsg(644), 1) << "Fortran 95 rules inside a definition";
}

TEST_F(Attrs, EntityChecks)
{
  cur_unit_kind = SC_SUB;
  locsym *n = loc_lookup("N", 1, LK_INSERT, 0), *d = loc_lookup("D", 1, LK_INSERT, 0);
  d->usage |= QB_DUM;
  ASSERT_EQ(parse("INTENT(OUT),OPTIONAL::N"), 0);
  uint32_t word = applyattrs(n, &list, mask);
  EXPECT_EQ(countmsg(632), 2) << "INTENT and OPTIONAL need a dummy";
  EXPECT_EQ(word, 0u);
  EXPECT_TRUE(n->usage & QB_BADUSE);
  clearmsgs();
  word = applyattrs(d, &list, mask);
  EXPECT_TRUE(raisedmsgs().empty());
  EXPECT_EQ(word, SA_INTENT_OUT | SA_OPTIONAL);
  // VALUE is checked against what the symbol already carries, so the INTENT(OUT) word has to be
  // stored before the second list is applied.
  d->attrs = word;
  clearmsgs();
  ASSERT_EQ(parse("VALUE::D"), 0);
  applyattrs(d, &list, mask);
  EXPECT_EQ(countmsg(865), 1) << "VALUE on an INTENT(OUT) dummy";
}

} // namespace
