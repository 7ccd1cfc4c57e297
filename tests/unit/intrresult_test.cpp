// Result types and ranks of intrinsic references from their forms and hand-built argument
// chains, and the reordering of a chain into argument-index order.
#include "driver/driver.h"
#include "expr/expr.h"
#include "global/global.h"
#include "opvals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Argument records are built by hand and passed straight to the routines that give an intrinsic's
// result type, its rank and its argument order, so no statement is parsed. A chain owns its
// records in a vector, and their next pointers point into that same vector. It must therefore
// outlive every use of first(), and a copy would still link into the original. Forms come from the
// intrinsic table by name and position, which ties the tests to the order of forms within a row.
struct chain {
  std::vector<actarg> recs;
  chain(std::initializer_list<std::pair<uint32_t, opvalue>> args)
  {
    for (const auto &[idx, op] : args) {
      actarg a{};
      a.index = idx;
      a.op = op;
      recs.push_back(a);
    }
    // Linking waits until all records are in, since push_back can move the vector's storage and
    // leave earlier pointers dangling. Writing i + 1 < size() also keeps an empty chain from
    // wrapping below zero, and the last record keeps its null next.
    for (size_t i = 0; i + 1 < recs.size(); i++) recs[i].next = &recs[i + 1];
  }
  actarg *first() { return recs.empty() ? nullptr : &recs[0]; }
};

// The index is not checked, so it must be below the row's number of forms. An unknown name fails
// the test but still returns null to the caller.
const intrdesc *form(const char *name, size_t i = 0)
{
  const intrname *r = intrsearch(name);
  EXPECT_NE(r, nullptr) << name;
  return r ? r->forms[i] : nullptr;
}

// The operand has a type but no constant value, unlike those from ival and rval. The length is
// used for DT_CHAR only.
opvalue var(int code, int32_t len = 0)
{
  opvalue o{};
  o.type.code = int8_t(code);
  if (code == DT_CHAR) PSetQCharsize(&o.type, len);
  return o;
}

typedesc result(const char *name, size_t i, chain &c)
{
  typedesc t{};
  intrtype(c.first(), form(name, i), &t);
  return t;
}

TEST(IntrType, FromFormsAndArguments)
{
  chain k8{{0, var(DT_I8)}};
  EXPECT_EQ(result("ABS", 2, k8).code, DT_I8) << "a generic form keeps the argument's kind";
  chain s{{0, var(DT_CHAR, 12)}};
  typedesc t = result("ADJUSTL", 0, s);
  EXPECT_EQ(t.code, DT_CHAR);
  EXPECT_EQ(PGetQCharsize(&t), 12);
  t = result("TRIM", 0, s);
  EXPECT_EQ(PGetQCharsize(&t), 0) << "the trimmed length is not known";
  // The length is the product 3 * 4 = 12, which can be worked out because the copy count is a
  // constant.
  chain rep{{0, var(DT_CHAR, 3)}, {1, ival(4)}};
  t = result("REPEAT", 0, rep);
  EXPECT_EQ(PGetQCharsize(&t), 12);
  chain code{{0, ival(66)}};
  t = result("CHAR", 0, code);
  EXPECT_EQ(t.code, DT_CHAR);
  EXPECT_EQ(PGetQCharsize(&t), 1);
  t = result("ACHAR", 1, code);
  EXPECT_EQ(PGetQCharsize(&t), 1);
  chain r8{{0, var(DT_REAL)}, {1, ival(8)}};
  EXPECT_EQ(result("REAL", 3, r8).code, DT_R8) << "KIND= gives the kind's type";
  chain a4{{0, rval(-2.7, DT_R4)}};
  EXPECT_EQ(result("AINT", 0, a4).code, DT_R4) << "AINT and ANINT take the argument's type";
  EXPECT_EQ(result("ANINT", 0, a4).code, DT_R4);
  chain a8{{0, rval(-2.7, DT_R4)}, {1, ival(8)}};
  EXPECT_EQ(result("AINT", 0, a8).code, DT_R8) << "and a KIND= of the argument's family";
  chain r1{{0, ival(2)}};
  EXPECT_EQ(result("REAL", 2, r1).code, dfltcode(DT_REAL)) << "the first argument is no kind";
  chain mm{{0, var(DT_LOG)}, {1, var(DT_LOG)}};
  EXPECT_EQ(result("MATMUL", 0, mm).code, dfltcode(DT_LOG));
  // The COMPLEX operand decides the type although it comes second.
  chain mix{{0, var(DT_REAL)}, {1, var(DT_CPX)}};
  EXPECT_EQ(result("DOT_PRODUCT", 0, mix).code, DT_CPX);
  // The result takes its type from the second argument, the mold, and not from the source.
  chain tr{{0, var(DT_REAL)}, {1, var(DT_DBLE)}};
  EXPECT_EQ(result("TRANSFER", 0, tr).code, DT_DBLE);
  chain none{};
  t = typedesc{};
  intrtype(nullptr, form("SIN"), &t);
  EXPECT_EQ(t.code, DT_UNK) << "nothing without the arguments the form expects";
  // The dialect is a global shared with other tests, so it is put back below. A failed EXPECT does
  // not return, so the restore is still reached.
  int keep = dialect;
  dialect = 0x4002;
  chain any{{0, var(DT_REAL)}};
  EXPECT_EQ(result("SIZEOF", 0, any).code, DT_I8);
  dialect = keep;
}

TEST(IntrRank, ByClass)
{
  locsym sym{};
  sym.qual = SQ_INTRINSIC;
  struct Case {
    const char *name;
    size_t form;
    std::vector<int> present, ranks;
    int32_t rank;
    uint32_t elemental;
  };
  // present and ranks run in parallel by argument index. SUM over rank 3 gives 0 without DIM and 3
  // - 1 = 2 with it, SPREAD gives 2 + 1 = 3, and MOD takes the higher of 1 and 3. The elemental
  // flag is 1 only in the rows where an array argument passes its rank to an elemental intrinsic,
  // so ABS of a scalar has 0.
  const Case cases[] = {
    {"SIN", 0, {1}, {2}, 2, 1},
    {"ABS", 0, {1}, {0}, 0, 0},
    {"MOD", 0, {1, 1}, {1, 3}, 3, 1},
    {"MAXLOC", 0, {1}, {2}, 1, 0},
    {"MAXLOC", 0, {1, 1}, {2, 0}, 1, 0},
    {"MAXLOC", 0, {1, 1}, {1, 0}, 0, 0},
    {"SUM", 0, {1}, {3}, 0, 0},
    {"SUM", 0, {1, 1}, {3, 0}, 2, 0},
    {"LBOUND", 0, {1}, {2}, 1, 0},
    {"LBOUND", 0, {1, 1}, {2, 0}, 0, 0},
    {"MATMUL", 0, {1, 1}, {2, 2}, 2, 0},
    {"MATMUL", 0, {1, 1}, {2, 1}, 1, 0},
    {"SPREAD", 0, {1, 1, 1}, {2, 0, 0}, 3, 0},
    {"RESHAPE", 0, {1, 1}, {1, 3}, 3, 0},
    {"TRANSFER", 0, {1, 1}, {1, 0}, 0, 0},
    {"TRANSFER", 0, {1, 1, 1}, {1, 0, 0}, 1, 0},
    {"TRANSPOSE", 0, {1}, {2}, 2, 0},
    {"BESSEL_JN", 0, {1, 1, 1}, {0, 0, 0}, 1, 0},
    {"CSHIFT", 0, {1, 1}, {3, 0}, 3, 0},
    {"LEN", 0, {1}, {1}, 0, 0},
  };
  for (const Case &c : cases) {
    uint8_t present[INTRPOSMAX] = {};
    int32_t ranks[INTRPOSMAX] = {};
    for (size_t i = 0; i < c.present.size(); i++) present[i] = uint8_t(c.present[i]), ranks[i] = c.ranks[i];
    // Neither expected value is 7, so the check on el also proves that intrrank stored something.
    uint32_t el = 7;
    EXPECT_EQ(intrrank(&sym, form(c.name, c.form), present, ranks, &el), c.rank) << c.name;
    EXPECT_EQ(el, c.elemental) << c.name;
  }
  uint8_t present[INTRPOSMAX] = {1};
  int32_t ranks[INTRPOSMAX] = {2};
  uint32_t el;
  // The form and arguments are those of the first SIN row, which gave rank 2; only the symbol's
  // qualifier differs.
  sym.qual = SQ_EXTERNAL;
  EXPECT_EQ(intrrank(&sym, form("SIN"), present, ranks, &el), 0) << "only for intrinsics";
}

TEST(ArgReorder, IndexOrder)
{
  qlist *pool = qcreate(1, "reorder test");
  chain inorder{{0, ival(1)}, {1, ival(2)}, {2, ival(3)}};
  EXPECT_EQ(argreorder(inorder.first(), pool), inorder.first());
  // A single record has nothing to be sorted against, so it comes back as it is even though its
  // index is 1.
  chain one{{1, ival(5)}};
  EXPECT_EQ(argreorder(one.first(), pool), one.first());
  chain kw{{1, ival(3)}, {0, ival(7)}};
  actarg *r = argreorder(kw.first(), pool);
  ASSERT_NE(r, kw.first());
  EXPECT_EQ(r->index, 0u);
  EXPECT_EQ(r->op.value.i, 7);
  ASSERT_NE(r->next, nullptr);
  EXPECT_EQ(r->next->op.value.i, 3);
  EXPECT_EQ(r->next->next, nullptr);
  EXPECT_EQ(kw.recs[0].next, &kw.recs[1]) << "the given chain is left alone";
  // Index 1 is absent, and the sorted chain links 0 directly to 2 without a filler record.
  chain gap{{2, ival(9)}, {0, ival(1)}};
  r = argreorder(gap.first(), pool);
  EXPECT_EQ(r->index, 0u);
  EXPECT_EQ(r->next->index, 2u);
  chain far{{31, ival(1)}, {0, ival(2)}};
  EXPECT_EQ(argreorder(far.first(), pool), far.first()) << "an index out of range keeps the chain";
  // The match is on the index field and not on the position: index 0 sits in the second record. An
  // index that no record has gives null.
  EXPECT_EQ(argbyidx(kw.first(), 0), &kw.recs[1]);
  EXPECT_EQ(argbyidx(kw.first(), 4), nullptr);
  // The pool goes last because the reordered chain is still read through r above.
  qdelete(pool);
}

} // namespace
