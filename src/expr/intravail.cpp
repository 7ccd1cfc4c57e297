// Availability of intrinsic forms under the language level, the source dialect and the HPF
// setting, the first available form of a name, and the class predicates of the argument work.
#include "expr.h"

#include "../driver/driver.h"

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

static bool inclasses(uint32_t cls, const uint8_t *list, int n)
{
  for (int i = 0; i < n; i++)
    if (list[i] == cls) return true;
  return false;
}

bool intrissub(uint32_t cls)
{
  static const uint8_t subs[] = {19, 28, 31, 39, 45, 47, 48, 49, 50, 51, 52, 58, 59, 60,
                                 65, 67, 68, 69, 70, 74, 77, 78, 81, 82, 83, 85, 88};
  return inclasses(cls, subs, sizeof subs);
}

bool intrnoref(uint32_t cls)
{
  static const uint8_t inquiries[] = {16, 17, 22, 33, 36, 37, 84, 87};
  return inclasses(cls, inquiries, sizeof inquiries);
}
