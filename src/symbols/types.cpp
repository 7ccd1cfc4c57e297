// Data types: the type table, the type descriptor's operations, type names for messages and
// listings, constant conversion between value classes and the type families.
#include "symbols.h"

static_assert(DT_REC90 == 26 && DT_I1 == 25, "the codes are numbered by their rows");

const dtrow dtinfo[NDTINFO] = {
#define DTYPE(id, shortname, longname, size, rank, vclass, mask) {shortname, longname, size, rank, vclass, mask},
#include "dtinfo.def"
#undef DTYPE
  {"", "", 0, 0, 0, 0}, // never indexed
};
