// The bytes of sources the file-list scan read whole, kept for the first pass that reads each
// file: that pass takes its lines from here and makes no system call for them. The bytes lie in
// one region, reserved once and filled from its start, whose pages the system may give in large
// pieces; past its size a file is read again from its descriptor, as when nothing is kept.
#include "base.h"

#include <cstring>
#include <sys/mman.h>

constexpr size_t KEPTMAX = (size_t)32 << 20;  // the kept bytes of a run: a million lines of source and more
constexpr size_t KEPTALIGN = (size_t)2 << 20; // the region starts where a large page may

static char *mapped;    // the mapping, KEPTMAX + KEPTALIGN bytes
static char *region;    // its first large-page boundary
static size_t keptused; // bytes of the region handed out
static bool nomap;      // the mapping failed: nothing is kept

static bool mapregion()
{
  if (nomap) return false;
  void *p = mmap(nullptr, KEPTMAX + KEPTALIGN, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    nomap = true;
    return false;
  }
  mapped = (char *)p;
  region = mapped + (KEPTALIGN - (uintptr_t)mapped % KEPTALIGN) % KEPTALIGN;
#ifdef MADV_HUGEPAGE
  madvise(region, KEPTMAX, MADV_HUGEPAGE); // a hint: small pages serve as well, only slower
#endif
  return true;
}

char *keeptext(const char *text, size_t n)
{
  if (n >= KEPTMAX - keptused) return nullptr;
  if (!region && !mapregion()) return nullptr;
  char *p = region + keptused;
  memcpy(p, text, n);
  p[n] = 0;
  keptused += n + 1;
  return p;
}

void dropkepttexts()
{
  if (mapped) munmap(mapped, KEPTMAX + KEPTALIGN);
  mapped = region = nullptr;
  keptused = 0;
}
