// The parent type of each extended type, by global number. A structure record of the store holds
// the parent component like any other component, but not that it is one; the argument checks
// across units walk these links to tell an extension of a dummy's type from a different type.
#include "global.h"

#include <unordered_map>

constexpr int MAXGLOEXTDEPTH = 1000; // ancestors followed; a longer chain (a cycle) ends the walk

static std::unordered_map<uint32_t, uint32_t> parents; // for the run, filled as types are merged

void setglotypeparent(uint32_t type, uint32_t parent)
{
  if (type && parent && type != parent) parents[type] = parent;
}

uint32_t glotypeparent(uint32_t type)
{
  auto it = parents.find(type);
  return it == parents.end() ? 0 : it->second;
}

bool gloextends(uint32_t type, uint32_t base)
{
  if (!base) return false;
  for (int n = 0; type && n < MAXGLOEXTDEPTH; n++, type = glotypeparent(type))
    if (type == base || samestruct_GG(type, base) == 2) return true;
  return false;
}
