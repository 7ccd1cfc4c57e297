// The result rank of each function the analysed sources define or declare by an interface body,
// by global number. The store's record of a function holds its dummies but not the shape of its
// result, and a reference made where neither the definition nor an interface is in sight (a host
// before its CONTAINS, a sibling procedure) needs it to tell an array value from a scalar one.
#include "global.h"

#include <vector>

constexpr int MAXRESULTRANK = UINT8_MAX; // a rank is kept in one byte; declarators stop far below

static std::vector<uint8_t> ranks; // for the run: the collection pass fills it for the reporting pass

void setresultrank(uint32_t number, int rank)
{
  if (!number || rank < 0 || rank > MAXRESULTRANK) return;
  if (ranks.size() <= number) {
    if (!rank) return;
    ranks.resize((size_t)number + 1, 0);
  }
  ranks[number] = (uint8_t)rank;
}

int resultrank(uint32_t number) { return number < ranks.size() ? ranks[number] : 0; }
