// The intrinsic name table: the forms of intrforms.def with the keyword lists of intrkw.def, each
// name's forms as one null-terminated list, and the sorted name rows, all built at compile time.
#include "expr.h"

#include "../global/global.h"

#define K(w) {#w, 0}
#define O(w) {#w, KW_OPTIONAL}
#define A(w) {#w, KW_ALIAS}
#define KWL(id, ...) static constexpr intrkw kw_##id[] = {__VA_OPT__(__VA_ARGS__, ) {nullptr, 0}};
#include "intrkw.def"
#undef KWL
#undef A
#undef O
#undef K

static constexpr intrdesc forms[] = {
#define IF(name, n, cls, at, rt, dia, lev, fold, kw, el) {n, cls, DT_##at, DT_##rt, dia, lev, fold, kw_##kw, el},
#include "intrforms.def"
#undef IF
};

static constexpr const char *formnames[] = {
#define IF(name, n, cls, at, rt, dia, lev, fold, kw, el) #name,
#include "intrforms.def"
#undef IF
};

constexpr int NFORMS = sizeof forms / sizeof forms[0];

static constexpr bool sameword(const char *a, const char *b)
{
  for (; *a && *a == *b; a++, b++) {}
  return *a == *b;
}

static constexpr int countnames()
{
  int n = 1;
  for (int i = 1; i < NFORMS; i++) n += !sameword(formnames[i], formnames[i - 1]);
  return n;
}

constexpr int NDISTINCT = countnames();
static_assert(NDISTINCT + 1 == NINTRNAMES, "the forms must name every intrinsic once, CMPLX aside");

// The name that has two rows: searches that continue after a row find it again.
constexpr const char TWINNAME[] = "CMPLX";

struct entrylists {
  const intrdesc *e[NFORMS + NDISTINCT];
};

static constexpr entrylists buildentries()
{
  entrylists t{};
  int k = 0;
  for (int i = 0; i < NFORMS; i++) {
    if (i && !sameword(formnames[i], formnames[i - 1])) t.e[k++] = nullptr;
    t.e[k++] = &forms[i];
  }
  t.e[k] = nullptr;
  return t;
}

static constexpr entrylists entries = buildentries();

struct namerows {
  intrname r[NINTRNAMES];
};

static constexpr namerows buildnames()
{
  namerows t{};
  int j = 0, k = 0;
  for (int i = 0; i < NFORMS; i++, k++) {
    if (i && sameword(formnames[i], formnames[i - 1])) continue;
    if (i) k++; // the terminator of the previous list
    t.r[j++] = {formnames[i], &entries.e[k]};
    if (sameword(formnames[i], TWINNAME)) t.r[j++] = {formnames[i], &entries.e[k]};
  }
  return t;
}

static constexpr namerows names = buildnames();

const intrname *const intrtable = names.r;
const intrname *const intrtable_end = names.r + NINTRNAMES;
