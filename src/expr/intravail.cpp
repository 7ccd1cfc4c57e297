// Availability of intrinsic forms under the language level, the source dialect and the HPF
// setting, the first available form of a name, and the class predicates of the argument work.
#include "expr.h"

#include "../driver/driver.h"

#include <cstddef>

constexpr uint32_t DIA_ANSI90 = 0x1000; // under SGI at Fortran 90 only forms that ANSI90 has too
constexpr uint32_t DIA_SGIBIT = 0x100;
constexpr uint32_t DIA_DECBIT = 0x2;    // the DEC family keeps FINDLOC, MAXLOC and MINLOC under HPF
constexpr uint32_t CLS_LOCATION = 24;   // FINDLOC, MAXLOC, MINLOC

int intravail(const intrdesc *d)
{
  if (!(d->levels & uint32_t(langlevel)) || !(d->dialects & uint32_t(dialect))) return 0;
  if (langlevel == 1) return 1;
  if ((dialect & DIA_SGIBIT) && !(d->dialects & DIA_ANSI90)) return 0;
  if (hpflevel && !(dialect & DIA_DECBIT) && d->cls == CLS_LOCATION && !ansimaxloc) return 0;
  return 1;
}

const intrdesc *intrfirst(const intrname *row)
{
  if (!row) return nullptr;
  for (const intrdesc *const *e = row->forms; *e; e++)
    if (intravail(*e)) return *e;
  return nullptr;
}

// A set of class ids as bits, built from its list at compile time: the predicates are asked for
// every argument of an intrinsic reference.
struct classbits {
  uint64_t w[4];
};

template <size_t N> static constexpr classbits classset(const uint8_t (&ids)[N])
{
  classbits s{};
  for (uint8_t id : ids) s.w[id >> 6] |= uint64_t(1) << (id & 63);
  return s;
}

static bool inclasses(const classbits &s, uint32_t cls) { return cls < 256 && (s.w[cls >> 6] >> (cls & 63) & 1); }

static constexpr uint8_t subclasses[] = {19, 28, 31, 39, 45, 47, 48, 49, 50, 51, 52, 58, 59, 60,
                                         65, 67, 68, 69, 70, 74, 77, 78, 81, 82, 83, 85, 88};
static constexpr uint8_t inquiryclasses[] = {16, 17, 22, 33, 36, 37, 84, 87};
static constexpr classbits subs = classset(subclasses);
static constexpr classbits inquiries = classset(inquiryclasses);

bool intrissub(uint32_t cls) { return inclasses(subs, cls); }

bool intrnoref(uint32_t cls) { return inclasses(inquiries, cls); }
