// Intrinsic arguments by position and keyword: the index a keyword names in a form, the form the
// first argument selects, and the type each later argument must have.
#include "expr.h"

#include "../global/global.h"

#include <cstring>
#include <initializer_list>

// Works out which type an intrinsic argument must have, with intrkeyidx giving the index when the
// argument is written with a keyword. In intrsel, index 0 may move the caller's entry and form to
// one that suits the argument's type. Higher indexes leave both alone and read their requirement
// from that form, so the first argument has to be handled first. selreported is raised together
// with message 292 and is not cleared here.
int selreported;
int firstargtype;

int intrkeyidx(const char *keyword, int pos, const uint8_t *flags, const intrdesc *form)
{
  // -2 means no index: silently for missing input, with message 718 for an unknown word.
  if (!keyword || !flags || !form) return -2;
  // An alias is listed right after the word it stands for and shares its index: with the word at 1
  // and its alias at 2, both give 1.
  int i = 0;
  for (const intrkw *k = form->keywords; k->keyword; k++, i++)
    if (!strcmp(k->keyword, keyword)) return (k->flags & KW_ALIAS) && i > 0 ? i - 1 : i;
  msgloc(pos);
  msgargs[0].setstr(keyword);
  errmsg(718, "s");
  return -2;
}

static bool inlist(uint32_t cls, std::initializer_list<uint32_t> list)
{
  for (uint32_t c : list)
    if (c == cls) return true;
  return false;
}

static int argcode(const intrdesc *d) { return dfltcode(d->argtype); }

// The first available form from e on whose argument type is the type, or (common) shares its family.
static const intrdesc *const *findform(const intrdesc *const *e, int code, bool common, bool avail)
{
  // The list must end with a null pointer, which is the sole stop when nothing fits.
  for (; *e; e++) {
    int fc = argcode(*e);
    bool fits = common ? typcommon(fc, code) != 0 : fc == code;
    if (fits && (!avail || intravail(*e))) return e;
  }
  return nullptr;
}

static int selectform(int report, const typedesc *type, const intrname *row, const intrdesc *const **entry,
                      const intrdesc **form)
{
  int code = dfltcode(type->code);
  // An exact match is sought from the current entry onwards, but the family match restarts at the
  // row's first form, so it can go back to a form before the entry.
  const intrdesc *const *e = findform(*entry, code, false, true);
  if (!e) e = findform(row->forms, code, true, true);
  int ok = e != nullptr;
  if (!e) {
    if (report) {
      msgargs[0].settype(type);
      errmsg(292, "q");
      selreported = 1;
    }
    // A failed selection still leaves a form to work with: availability is dropped first, then the
    // exact type, and at last the row's first form is taken, so a row needs at least one. The
    // result stays 0.
    e = findform(row->forms, code, false, false);
    if (!e) e = findform(row->forms, code, true, false);
    if (!e) e = row->forms;
  }
  *entry = e;
  *form = *e;
  return ok || !report ? ok : 0;
}

// FINDLOC (ARRAY, VALUE, DIM, MASK, KIND, BACK): a numeric VALUE of any numeric type, else one of
// ARRAY's type.
static int findloctype(uint32_t index, int own, int firstcode)
{
  switch (index) {
  // An INTEGER array with a REAL value keeps REAL, while a CHARACTER array with an INTEGER value
  // demands CHARACTER.
  case 1: return typnumeric(own) && typnumeric(firstcode) ? own : firstcode;
  case 2: case 4: return dfltcode(DT_INT);
  default: return dfltcode(DT_LOG);
  }
}

// The required type of a later argument: a class rule, or the form's argument type.
static int latertype(const intrdesc *form, uint32_t index, actarg *chain, const typedesc *type)
{
  // Returning own accepts the argument as it is, since the requirement then equals the type given;
  // returning firstcode ties it to the first argument.
  int own = type->code, inttype = dfltcode(DT_INT), logtype = dfltcode(DT_LOG);
  actarg *first = argbyidx(chain, 0);
  int firstcode = first ? first->op.type.code : own;
  actarg *a1 = argbyidx(chain, 1);
  int rank1 = a1 ? a1->op.rank : 0;
  bool last = true;
  // Stays true when no argument in the chain has a higher index than this one. Classes 56 and 63
  // use it to recognise a trailing logical argument.
  for (actarg *a = chain; a; a = a->next) last = last && a->index <= index;
  switch (form->cls) {
  case 7: case 10: return inttype;
  // REAL is kept at index 2, and any other type there is measured against INTEGER.
  case 11: return index == 2 ? (dfltcode(own) == dfltcode(DT_REAL) ? own : inttype) : argcode(form);
  case 12: case 55: return index == 2 ? logtype : argcode(form);
  case 13: case 14: case 32: case 36: case 37: case 53: case 57: case 74: case 93: case 96:
    return index == 1 ? inttype : argcode(form);
  case 17: return own;
  case 18: return index == 2 ? inttype : argcode(form);
  case 21: case 34: return index == 2 ? logtype : index == 3 ? inttype : argcode(form); // BACK, KIND
  case 19: return index == 3 ? inttype : argcode(form);
  case 20: case 33: return index == 2 ? firstcode : argcode(form);
  case 23: case 46:
    // After a logical first argument the second must be logical too; otherwise its own type
    // stands, and productresult settles the mixture.
    if (index == 1) return typgeneric(firstcode) == DT_LOG ? logtype : own;
    return argcode(form);
  case 24:
    // Six arguments mark FINDLOC, whose VALUE at index 1 shifts DIM, MASK, KIND and BACK up by
    // one.
    if (form->nargs == 6) return findloctype(index, own, firstcode);
    return index == 1 || index == 3 ? inttype : index == 2 || index == 4 ? logtype : argcode(form);
  case 25: return index == 1 ? inttype : logtype;
  case 26: return index == 1 ? inttype : index == 2 ? logtype : argcode(form);
  case 27: return index == 1 ? firstcode : index == 2 ? logtype : argcode(form);
  case 29: case 42: return index == 1 ? logtype : index == 2 ? firstcode : argcode(form);
  case 40: return index == 1 ? own : index == 2 ? inttype : argcode(form);
  case 44: return inttype; // DIM and KIND
  case 61: return index == 1 ? inttype : index == 2 ? logtype : argcode(form);
  case 81: case 82: case 83: case 85: return DT_UNK; // each keyword's type is checked by intrchk
  case 51: return index == 2 ? dfltcode(DT_REAL) : argcode(form);
  case 54: return index >= 2 ? inttype : argcode(form);
  case 56:
    if (index == 1) return firstcode;
    // The rank of argument 1 tells how many index arguments follow it. With rank 2 they take
    // indexes 2 and 3, so a last argument at 4 is logical, while one at 3 keeps the form's type.
    if (index >= 3 && last && int(index) >= rank1 + 2) return logtype;
    return argcode(form);
  case 58: return index == 5 || index == 6 ? logtype : inttype;
  case 59: return index == 1 ? DT_CHAR : inttype;
  case 60: return index == 4 ? DT_CHAR : index == 7 ? logtype : inttype;
  case 62: return index >= 2 ? logtype : argcode(form);
  case 63:
    if (index == 2) return inttype;
    // The same count as in class 56, but the arguments before the logical one must be integers.
    if (index >= 3) return last && int(index) >= rank1 + 2 ? logtype : inttype;
    return argcode(form);
  case 94: // X has the real type of the form its own type chose
    return form->nargs == 3 && index == 1 ? inttype : argcode(form);
  default: return argcode(form);
  }
}

int intrsel(int report, uint32_t index, actarg *chain, const typedesc *type, const intrname **row,
            const intrdesc *const **entry, const intrdesc **form, int *reqtype)
{
  if (!type || !row || !*row || !entry || !*entry || !form || !*form || !reqtype) return 0;
  if (index > 0) {
    *reqtype = latertype(*form, index, chain, type);
    return 1;
  }
  uint32_t cls = (*form)->cls;
  // These classes take a first argument of any type here, so the form stays as it was. Class 94
  // belongs to them except in its three-argument form, which needs an INTEGER first.
  if (inlist(cls, {16, 17, 20, 22, 27, 29, 30, 33, 36, 37, 38, 40, 41, 42, 43, 55, 56, 58, 59, 60, 71, 72,
                   73, 79, 82, 83, 84, 85, 88, 93}) || (cls == 94 && (*form)->nargs != 3)) {
    *reqtype = type->code;
    return 1;
  }
  if (cls == 19) *reqtype = argcode(*form);
  else if (cls == 80) *reqtype = dfltcode(DT_LOG);
  else if (cls == 94) *reqtype = dfltcode(DT_INT);
  else {
    // selectform may replace the form, so the required type is read from it afterwards; it is
    // filled in even when the result is 0.
    int ok = selectform(report, type, *row, entry, form);
    *reqtype = argcode(*form);
    return ok;
  }
  return 1;
}
