// The semantic checks of intrinsic arguments beyond their types: pointer and target attributes,
// optional dummies, the shapes and lengths the date, time, command and HPF inquiry routines
// need, and MOVE_ALLOC's FROM and TO.
#include "expr.h"

#include "../reader/reader.h"

#include <cctype>

// Checks one intrinsic argument at a time: intrchk sends index 0 to firstarg and higher indexes to
// laterarg, and both switch on the class of the form. A result of 0 refuses the argument, while
// many violations just issue a message and still give 1. MOVE_ALLOC needs its arguments in order,
// because index 0 leaves FROM and its rank in two globals that moveto reads when TO arrives. A
// class without a case passes unchecked.
locsym *movealloc_from;
// Meaningful just while movealloc_from is set; moveto tests that pointer before it compares ranks.
int32_t movealloc_rank;

static int32_t charlen(const actarg *arg)
{
  // 0 stands both for a type other than CHARACTER and for an unknown length, so callers test for
  // it before comparing.
  return arg->op.type.code == DT_CHAR ? PGetQCharsize(&arg->op.type) : 0;
}

// 726 when a known CHARACTER length is below the minimum.
static void shortchar(const intrdesc *form, int index, const actarg *arg, int32_t minimum)
{
  int32_t len = charlen(arg);
  // With a minimum of 10, length 8 gives the message and length 10 passes.
  if (len <= 0 || len >= minimum) return;
  msgargs[0].setstr(intrkwat(form, index));
  msgargs[1].setint(minimum);
  errmsg(726, "sd");
}

static int rank1(int32_t rank)
{
  if (rank == 1) return 1;
  errmsg(700, "");
  return 0;
}

static void needchar(const actarg *arg)
{
  if (arg->op.type.code != DT_CHAR) errmsg(154, "");
}

static void needint(const actarg *arg)
{
  if (typgeneric(arg->op.type.code) != DT_INT) errmsg(646, "");
}

static void needlogical(const actarg *arg)
{
  if (typgeneric(arg->op.type.code) != DT_LOG) errmsg(866, "");
}

// DATE and TIME fill 9 or 8 characters.
static void datetime(const actarg *arg, int32_t want)
{
  static typedesc need;
  // The object is static, so the previous call's contents are wiped before the new length goes in.
  need = typedesc{};
  need.code = DT_CHAR;
  PSetQCharsize(&need, want);
  const locsym *s = arg->op.sym;
  if (arg->op.type.code == DT_CHAR) {
    int32_t len = charlen(arg);
    if (len <= 0 || len == want) return;
    msgargs[0].settype(&arg->op.type);
    msgargs[1].settype(&need);
    // CHARACTER must match exactly: for DATE's 9, length 8 gives 282 and length 12 gives 281.
    errmsg(len < want ? 282 : 281, "qq");
    return;
  }
  // Storage of another type just needs enough bytes: with want 9, two 4-byte elements make 8 and
  // draw 55, three make 12 and pass. A product of 0 or less cannot be judged and passes.
  int64_t bytes = elemsize(&arg->op.type) * (s && s->dims ? elemcount(s) : 1);
  if (bytes <= 0 || bytes >= want) return;
  msgargs[0].settype(&arg->op.type);
  msgargs[1].settype(&need);
  errmsg(55, "qq");
}

static int firstarg(const actarg *arg, int32_t rank, const intrdesc *form)
{
  locsym *s = arg->op.sym;
  switch (form->cls) {
  case 17:
    if (!s || !(s->attrs & SA_POINTER)) {
      msgargs[0].setsym(s);
      if (s) errmsg(666, "y");
      return 0;
    }
    if (s->usage & QB_NULL) {
      // allocguard excuses one pointer of null status: it is cleared in place of the message, so
      // the next one is reported unless the guard is set again.
      if (allocguard) allocguard = false;
      else msgargs[0].setsym(s), errmsg(817, "y");
    }
    return 1;
  case 19: shortchar(form, 0, arg, 8); return 1;
  case 30:
    if (!s || !(s->usage & QB_DUM) || !(s->attrs & SA_OPTIONAL)) {
      errmsg(704, "");
      return 0;
    }
    return 1;
  case 49: datetime(arg, 9); return 1;
  case 50: datetime(arg, 8); return 1;
  case 65:
    if (s && !(s->attrs & SA_SAVE) && !(s->flags & CP_COMBLK)) errmsg(771, "");
    return 1;
  case 69:
    // Eight elements draw the message and nine do not; an array without a positive count passes.
    if (s && s->dims && rank > 0 && elemcount(s) > 0 && elemcount(s) < 9) errmsg(772, "");
    return 1;
  case 74: case 81: case 83: case 85: needchar(arg); return 1;
  case 82: needint(arg); return 1;
  case 88:
    if (!s || !(s->attrs & SA_ALLOCATABLE)) {
      msgargs[0].setsym(s);
      if (s) errmsg(883, "y");
    }
    // Stored even after 883, and even when null: a FROM without a symbol thus clears what an
    // earlier MOVE_ALLOC left, and moveto skips the rank test.
    movealloc_from = s;
    movealloc_rank = rank;
    return 1;
  default: return 1;
  }
}

// MOVE_ALLOC(FROM, TO): TO must be able to take FROM's allocation.
static void moveto(actarg *arg, int32_t rank)
{
  locsym *to = arg->op.sym;
  if (!to) return;
  if (!(to->attrs & SA_ALLOCATABLE)) {
    msgargs[0].setsym(to);
    errmsg(883, "y");
  }
  if (movealloc_from && rank != movealloc_rank) {
    msgargs[0].setstr("FROM entity");
    errmsg(676, "s");
  }
  // Runs after 883 or 676 as well, since neither message returns.
  if (movealloc_from) use_copy_over(movealloc_from, to, localpool);
}

// The argument is a procedure named alone (no reference of it), the target of a procedure pointer.
static bool procedurename(const actarg *arg, const locsym *s)
{
  if (isprocptr(s) || (s->sclass != SC_FUNC && s->sclass != SC_SUB && s->sclass != SC_EXT)) return false;
  if (arg->pos == ARGSUPPLIED) return false;
  // The scan passes over the name to the character behind it: F before a comma is the procedure
  // itself, while F(X) is a reference whose result still needs the pointer and target checks.
  int p = int(arg->pos);
  while (p < stmtlen && (isalnum(stmtbuf[p]) || stmtbuf[p] == '_' || stmtbuf[p] == '$')) p++;
  return p >= stmtlen || stmtbuf[p] != '(';
}

static int laterarg(int index, actarg *arg, int32_t rank, const intrdesc *form)
{
  locsym *s = arg->op.sym;
  switch (form->cls) {
  case 17:
    // A procedure is the target of a procedure pointer.
    if (!s || procedurename(arg, s)) return 1;
    // Either attribute will do. The message does not end the case, so the status is still tested,
    // and null status is reported in preference to never set.
    if (!(s->attrs & (SA_POINTER | SA_TARGET))) errmsg(670, "");
    msgargs[0].setsym(s);
    if (s->usage & QB_NULL) errmsg(817, "y");
    else if (!(s->usage & QB_SET)) errmsg(818, "y");
    return 1;
  case 19:
    if (index == 1) shortchar(form, index, arg, 10);
    else if (index == 2) shortchar(form, index, arg, 5);
    else if (index == 3) {
      if (!rank1(rank)) return 0;
      // A wrong rank refuses the argument, but a vector of 7 elements is reported and still
      // accepted.
      if (s && s->dims && elemcount(s) > 0 && elemcount(s) < 8) {
        msgargs[0].setstr(intrkwat(form, index));
        msgargs[1].setint(8);
        errmsg(727, "sd");
      }
    }
    return 1;
  case 31: return intriskw(form, index, "SIZE") ? 1 : rank1(rank);
  case 58: return index >= 1 && index <= 4 ? rank1(rank) : 1;
  case 59:
    if (index != 1 && index != 2 && index != 4) return 1;
    if (!rank1(rank)) return 0;
    if (index == 1) shortchar(form, index, arg, 9);
    return 1;
  case 60:
    if (index < 2 || index > 5) return 1;
    if (!rank1(rank)) return 0;
    if (index == 4) shortchar(form, index, arg, 10);
    return 1;
  case 74: case 81: needint(arg); return 1;
  case 82: intriskw(form, index, "VALUE") ? needchar(arg) : needint(arg); return 1;
  case 83:
    // latertype gives DT_UNK for this class, so the type is tested here. The keyword goes before
    // the position: VALUE wants CHARACTER even at index 2, 3 or 4.
    if (intriskw(form, index, "VALUE")) needchar(arg);
    else if (index == 4) needlogical(arg);
    else if (index == 2 || index == 3) needint(arg);
    return 1;
  case 85:
    if (intriskw(form, index, "CMDMSG")) needchar(arg);
    else if (intriskw(form, index, "WAIT")) needlogical(arg);
    else needint(arg);
    return 1;
  case 88: moveto(arg, rank); return 1;
  default: return 1;
  }
}

int intrchk(int index, int32_t rank, actarg *chain, actarg *arg, const intrdesc *form)
{
  (void)chain;
  if (!arg || !form || index < 0) return 1;
  int saved = argcheckmode;
  // A mode of -1 is left alone; any other becomes 1 during the check. The saved mode is put back
  // before the single return below, so the change does not outlast this argument.
  if (argcheckmode != -1) argcheckmode = 1;
  int ok = index == 0 ? firstarg(arg, rank, form) : laterarg(index, arg, rank, form);
  argcheckmode = saved;
  return ok;
}
