// Usage marking of the designators passed to intrinsic procedures, by what each position does
// with its argument: inquired, referenced, set, or allocated and deallocated.
#include "expr.h"

#include <cstring>

const char *intrkwat(const intrdesc *form, int index)
{
  int i = 0;
  for (const intrkw *k = form->keywords; k->keyword; k++, i++)
    if (i == index) return k->keyword;
  return "";
}

bool intriskw(const intrdesc *form, int index, const char *word)
{
  const char *k = intrkwat(form, index);
  return *k && !strcmp(k, word);
}

// The bits beyond QB_ACT that the class gives the argument at index.
static uint64_t usagebits(const intrdesc *form, int index)
{
  switch (form->cls) {
  case 3: case 4: case 93: return QB_INQUIRED;
  case 5: return QB_INDET;
  case 6: case 7: return index == 0 ? 0 : QB_SET;
  case 8: return QB_SET | QB_REF;
  case 9: case 19: case 39: case 45: case 47: case 49: case 50: case 52: case 65: case 68: case 77: case 78:
  case 79: case 81:
    return QB_SET;
  case 28: return index == 3 ? QB_SET | QB_REF : QB_REF;
  case 31: return intriskw(form, index, "PUT") ? QB_REF : QB_SET;
  case 51: return index == 2 ? QB_SET : QB_SET | QB_REF;
  case 58: case 59: case 60: case 70: case 74: case 82: return index == 0 ? QB_REF : QB_SET;
  case 69: return index == 0 ? QB_SET | QB_REF : QB_REF;
  case 83: return intriskw(form, index, "NAME") || intriskw(form, index, "TRIM_NAME") ? QB_REF : QB_SET;
  case 85:
    if (intriskw(form, index, "COMMAND") || intriskw(form, index, "WAIT")) return QB_REF;
    return intriskw(form, index, "EXITSTAT") ? QB_SET : QB_SET | QB_REF;
  case 88: return index == 0 ? QB_DEALLOC | QB_REF : QB_SET | QB_ALLOC | QB_ALLOCATED; // TO is allocated afterwards
  default: return QB_REF;
  }
}

// An inquiry reads what the object is (its status, shape or type), not its value: the object is
// used, though never referenced before it is set. Through a component path the enclosing objects
// take the marks as well, as the component is reached through them.
void intrusage(int index, int pos, const intrdesc *form, const expresult &r)
{
  if (!r.sym || !form) return;
  uint64_t bits = QB_ACT | (intrnoref(form->cls) ? QB_INQUIRED : usagebits(form, index));
  markuse_path(r.sym, r.path, r.npath, int(r.pathstart), int(r.pathend), bits, pos);
}
