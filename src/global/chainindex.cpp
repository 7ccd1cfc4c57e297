// The name index of the global store's hash chains: for each bucket, the last record of every
// name in its chain, so that a lookup starts behind the last smaller name instead of walking the
// chain from its head (a bucket holds every name that shares its first 8 characters). The store
// tells the index of each change to a chain; whatever it cannot follow, it reads again.
#include "global.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {

struct bucketindex {
  std::map<std::string, uint32_t, std::less<>> last; // name -> its last record in the chain
  bool built;     // last mirrors the chain as it stood at generation gen with head head
  bool sorted;    // the chain is in name order, as the index needs
  uint64_t gen;
  int head;
};

bucketindex buckets[GLOHASH];
uint64_t generation = 1; // raised whenever a chain may have changed unseen

// The record linked but not yet written: the chain reaches a number the store does not hold yet.
struct pendinglink {
  uint32_t fresh;
  uint32_t succ;
  int bucket;
  char name[MAXNAME + 1];
};
pendinglink pending;

// A name as the chain orders it: cut at MAXNAME characters.
std::string_view cutname(const char *name) { return std::string_view(name, strnlen(name, MAXNAME)); }

// The stored head of record n, false when the store holds no record n.
bool headof(uint32_t n, glosym *head)
{
  if (n < 1 || (int64_t)n > symtcount()) return false;
  readsymt(n, (unsigned char *)head);
  head->namebuf[MAXNAME] = 0;
  return true;
}

// Reads the chain of bucket h into its index; a chain out of name order (or one that does not
// end) is marked unsorted and walked by the lookup itself.
void rebuild(int h)
{
  bucketindex &b = buckets[h];
  b.last.clear();
  b.built = true;
  b.sorted = true;
  b.gen = generation;
  b.head = glohash[h];
  alignas(glosym) unsigned char rec[SYMTREC];
  glosym *g = (glosym *)rec;
  int64_t steps = 0;
  for (uint32_t r = (uint32_t)glohash[h]; r && headof(r, g); r = g->chainnext) {
    std::string_view key = cutname(g->namebuf);
    if (++steps > symtcount() || (!b.last.empty() && key < std::string_view(b.last.rbegin()->first))) {
      b.sorted = false;
      b.last.clear();
      return;
    }
    if (!b.last.empty() && key == std::string_view(b.last.rbegin()->first)) b.last.rbegin()->second = r;
    else b.last.emplace_hint(b.last.end(), std::string(key), r);
  }
}

bool usable(int h)
{
  if (pending.fresh && pending.bucket == h) return false;
  bucketindex &b = buckets[h];
  if (!b.built || b.gen != generation || b.head != glohash[h]) rebuild(h);
  return b.sorted;
}

void stale(int h) { buckets[h].built = false; }

} // namespace

void chainforget()
{
  generation++;
  pending.fresh = 0;
}

void chainclear()
{
  for (bucketindex &b : buckets) {
    b.last.clear();
    b.built = false;
  }
  chainforget();
}

bool chainpred(int h, const char *name, uint32_t *pred)
{
  if (!usable(h)) return false;
  const auto &last = buckets[h].last;
  std::string_view key = cutname(name);
  // A name longer than a stored one is greater than the record that holds its first MAXNAME
  // characters.
  auto it = strnlen(name, MAXNAME + 1) > MAXNAME ? last.upper_bound(key) : last.lower_bound(key);
  *pred = it == last.begin() ? 0 : std::prev(it)->second;
  return true;
}

void chainlinking(int h, int walked, uint32_t pred, uint32_t fresh, uint32_t succ, const char *name, bool stored)
{
  if (walked != h) {
    // The insertion point comes from another bucket's chain: both change in ways read again.
    stale(h);
    stale(walked);
    return;
  }
  bucketindex &b = buckets[h];
  if (!b.built || b.gen != generation || b.head != glohash[h] || !b.sorted) {
    stale(h);
    return;
  }
  alignas(glosym) unsigned char prec[SYMTREC], srec[SYMTREC];
  glosym *p = (glosym *)prec, *s = (glosym *)srec;
  std::string_view key = cutname(name);
  bool fits = pred ? headof(pred, p) && p->chainnext == succ && cutname(p->namebuf) <= key
                   : (uint32_t)glohash[h] == succ;
  bool samenext = false;
  if (fits && succ) {
    fits = headof(succ, s) && key <= cutname(s->namebuf);
    samenext = fits && key == cutname(s->namebuf);
  }
  if (!fits) {
    stale(h);
    return;
  }
  if (!samenext) b.last.insert_or_assign(std::string(key), fresh);
  if (!pred) b.head = (int)fresh;
  if (!stored) {
    pending.fresh = fresh;
    pending.succ = succ;
    pending.bucket = h;
    strcpyn(pending.name, name, sizeof pending.name);
  }
}

void chainwritten(uint32_t n, const char *name, uint32_t next)
{
  if (!pending.fresh) return;
  if (n != pending.fresh || next != pending.succ || cutname(name) != cutname(pending.name))
    stale(pending.bucket);
  pending.fresh = 0;
}

void chainnumbered()
{
  if (pending.fresh && (int64_t)pending.fresh <= glocount) {
    // The linked number went to something other than the record linked.
    stale(pending.bucket);
    pending.fresh = 0;
  }
}
