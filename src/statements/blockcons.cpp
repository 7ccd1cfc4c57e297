// The constructs with a scope of their own and the BLOCK and CRITICAL statements: the stack of open
// BLOCK, ASSOCIATE and SELECT TYPE constructs, kept in every pass, with the scoping level each opens
// for its names; their entries on the construct stack; and a BLOCK's own specification part.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

int consdepth;
static scopecons constab[SCOPECONS];

void consreset() { consdepth = 0; }

scopecons *constop() { return consdepth > 0 && consdepth <= SCOPECONS ? &constab[consdepth - 1] : nullptr; }

// A level for the construct's names, while one is left; past the deepest they join the enclosing
// level's, as the names of the construct around them would.
static bool levelopen()
{
  if (scopelevel < 1 || scopelevel >= MAXSCOPE) return false;
  locsym *unit = loc_current_unit();
  increase_scoping_level();
  setlevelunit(unit);
  return true;
}

bool consopen(int kind)
{
  if (++consdepth > SCOPECONS) return false;
  scopecons &c = constab[consdepth - 1];
  c = scopecons{};
  c.kind = (uint8_t)kind;
  c.casedepth = casedepth;
  c.section = (uint8_t)stmt_section;
  if (kind != NEST_SELTYPE && !depscan) c.level = levelopen();
  return true;
}

void consguardlevel(scopecons *c, bool open)
{
  if (c->level) drop_construct_level();
  c->level = open && levelopen();
}

void consclose()
{
  if (consdepth <= 0) return;
  if (scopecons *c = constop()) {
    if (c->level) drop_construct_level();
    if (c->kind == NEST_BLOCK) stmt_section = c->section;
  }
  consdepth--;
}

void conscloseall()
{
  while (consdepth > 0) consclose();
}

bool consspec()
{
  for (int d = consdepth < SCOPECONS ? consdepth : SCOPECONS; d >= 1; d--)
    if (constab[d - 1].kind == NEST_BLOCK) return true;
  return false;
}

// The construct's entry is a block of its own for the label checks, of the IF block's class: a
// branch into it from outside gets the IF block's message. Allocations inside it stay those of
// the block around it (allocserial), which it never leaves unexecuted.
void nestscope(int kind)
{
  if (!local_checks_on || !nestpush()) return;
  nestopen(kind, BLK_IF, nullptr);
}

bool isscopekind(int kind) { return kind == NEST_BLOCK || kind == NEST_ASSOC || kind == NEST_CRITICAL; }

void optctname(int *gpos, int *glen)
{
  *gpos = *glen = 0;
  gettok();
  if (tokkind != TT_NAME) return;
  *gpos = tokpos;
  *glen = toklen;
  gettok();
}

// The closing statement of a construct entry: its optional name, then the end of the statement;
// the entry is popped when it is the top one (nothing is closed otherwise), and the scoped
// construct dropped when it is the innermost one of that kind.
void consend(int kind, int stmtkind)
{
  scopecons *c = constop();
  bool scoped = kind != NEST_CRITICAL && consdepth > 0 && (!c || c->kind == kind);
  int gpos, glen;
  optctname(&gpos, &glen);
  expeos(0);
  if (local_checks_on && nesttop(kind)) {
    ctnamecheck(stmtkind, gpos, glen, nestdepth - 1, true, true);
    nestpop();
  }
  if (scoped) consclose();
}

// ======================================================================================
// BLOCK and END BLOCK
// ======================================================================================

// The BLOCK's specification part reads like a unit's: its declarations come before its first
// executable statement, and name entities of its own.
void shblock()
{
  blockunpaired++;
  // The dependency scan reads the USE statements of a BLOCK too: it keeps the sections alone.
  if (depscan) {
    stmtorderkind(curkind);
    if (consopen(NEST_BLOCK)) stmt_section = SECT_HEAD;
    return;
  }
  if (!stmtorderkind(curkind)) return;
  expeos(1);
  nestscope(NEST_BLOCK);
  if (consopen(NEST_BLOCK)) stmt_section = SECT_HEAD;
}

void shendblock()
{
  blockunpaired--;
  if (depscan) consclose();
  else if (stmtorderkind(curkind)) consend(NEST_BLOCK, SK_ENDBLOCK);
}

// ======================================================================================
// CRITICAL and END CRITICAL
// ======================================================================================

void shcritical()
{
  if (!stmtorderkind(curkind)) return;
  expeos(1);
  nestscope(NEST_CRITICAL);
}

void shendcritical()
{
  if (stmtorderkind(curkind)) consend(NEST_CRITICAL, SK_ENDCRITICAL);
}
