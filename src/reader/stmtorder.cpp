// Statement order: the sections of a program unit in the order the standard requires, the work
// due at the first executable statement, and the implicit main program opened by statements
// that stand outside any unit.
#include "reader.h"

#include "../driver/driver.h"
#include "../statements/statements.h"
#include "../symbols/symbols.h"

int stmt_section = SECT_OPTION;
int sectline[SECT_END + 1];
int firstexecline;
int execendline;
int unitfirstline;
int unitlastline;

constexpr int DLG_HPF = 0x8000; // added to the source dialect while HPF directives are on

static const char *const sectname[SECT_END + 1] = {
  "",
  "option statement",
  "program type declaration",
  "use statement",
  "implicit none statement",
  "implicit statement",
  "specification statement",
  "statement function definition",
  "executable statement",
  "contains statement",
  "end statement",
};

void stmtorderinit()
{
  stmt_section = SECT_OPTION;
  for (int &l : sectline) l = 0;
  firstexecline = execendline = unitfirstline = unitlastline = 0;
  labelsreset();
}

// The work due once the declarations of the unit are complete.
static void firstexec()
{
  if (typedefdepth > 0) {
    msgloc(stmtbody);
    errmsg(267, "");
    typedefdepth = 0;
  }
  procintfsseen(false);
  unitsizes();
  if (dialect & DLG_HPF) hpfalignres();
  if (reportpass) {
    chkequiv();
    chkdata();
  }
}

// A statement of a section that must stand before the one reached: answers 0 to refuse it.
static int outoforder(int latest)
{
  for (int s = latest + 1; s <= SECT_EXEC; s++) {
    if (!sectline[s]) continue;
    if (!reportpass || blockunpaired > 0) return 0;
    msgargs[0].setstr(sectname[s]);
    msgargs[1].setint(sectline[s]);
    errmsg(74, "sd");
    return 0;
  }
  return 1;
}

int stmtorder(int latest, int own)
{
  if (intf_state != INTF_NONE) {
    if (own == SECT_STMTFN || own == SECT_CONTAINS) {
      errmsg(692, "");
      return 0;
    }
    if (own == SECT_EXEC) {
      errmsg(186, "");
      return 0;
    }
  }
  if (cur_unit_kind == SC_MODULE && (own == SECT_STMTFN || own == SECT_EXEC)) {
    errmsg(own == SECT_STMTFN ? 699 : 186, "");
    return 0;
  }
  if (cur_unit_kind == 0 && own >= SECT_USE && !hostcontains) {
    if (intf_state != INTF_NONE) {
      errmsg(66, "");
      return 0;
    }
    implmain();
    if (skipprocs) return 0;
  }
  if (own == SECT_EXEC) {
    if (cur_unit_kind == SC_BLKD) {
      errmsg(186, "");
      return 0;
    }
    // An ELSE IF begins a branch of its own: the code before it says nothing of its reachability.
    if (!isstmt(SK_ELSEIF) && flow_unreachable()) errmsg(103, "");
  }
  // A BLOCK's declarations end at its first executable statement: its own names are settled then.
  if (own >= SECT_EXEC && stmt_section <= SECT_STMTFN && !depscan) {
    if (consspec()) unitsizes();
    else firstexec();
  }
  if (stmt_section > latest && !outoforder(latest)) return 0;
  if (stmt_section < own) stmt_section = own;

  if (stmt_section >= 0 && stmt_section <= SECT_END && !sectline[stmt_section])
    sectline[stmt_section] = stmtline;
  if (own == SECT_EXEC && !firstexecline) firstexecline = stmtline;
  if (!unitfirstline) unitfirstline = stmtline;
  unitlastline = stmtline;

  if (depscan && stmt_section >= SECT_IMPNONE && stmt_section <= SECT_EXEC)
    return isstmt(SK_INTERFACE);
  return 1;
}

int stmtorderkind(int kind)
{
  const stmtkey *row = kindkey(kind);
  return row ? stmtorder(row->latest, row->own) : stmtorder(SECT_EXEC, SECT_EXEC);
}

void implmain()
{
  if (scopelevel >= MAXSCOPE) {
    // No level is left for the implicit main program: refused like a heading, up to its END.
    errmsg(66, "");
    skipprocs = 1;
    return;
  }
  unit_depth++;
  if (unit_depth > 1) errmsg(660, "");
  // Level 1 opened by a lookup before any unit is the main program's.
  bool opened = false;
  if (!(scopelevel > 0 && scopelevel == unit_depth && !scopes[scopelevel].unit)) {
    increase_scoping_level();
    opened = true;
  }
  char name[24] = "Program";
  if (++mainpgmctr > 1) snprintf(name + 7, sizeof name - 7, "%u", mainpgmctr);
  int len = 0;
  while (name[len]) len++;
  locsym *sym = loc_lookup(name, len, LK_INSERT | LK_NOLENCHK, 0);
  if (!sym) {
    unit_depth--;
    if (opened) decrease_scoping_level();
    return;
  }
  sym->sclass = SC_PROG;
  sym->firstline = (uint32_t)stmtline;
  sym->usage |= QB_SET;
  sym->owner = sym;
  cur_unit = sym;
  cur_unit_kind = SC_PROG;
  setlevelunit(sym);
  host_unit = nullptr;
  if (unit_depth > 1 && unit_depth < MAXUNITDEPTH && unitsyms[unit_depth - 1]) host_unit = unitsyms[unit_depth - 1];
  else unit_depth = 1;
  unitsyms[unit_depth] = sym;
  if (unit_depth == 1) top_unit = sym;
  if (local_checks_on) flow_event(FLOW_EV_START, nullptr);
  prnunithdr(SC_PROG, sym);
  if (reportpass) nmainprogs++;
}
