// The construct stack with the DO, END DO, IF family, GO TO and END handlers, in the form the
// statement loop needs until their analysis is built: statement order, the labels they name and
// the stack entries that keep label and DO-termination checks in step.
#include "statements.h"

#include "../driver/driver.h"
#include "../reader/reader.h"
#include "../symbols/symbols.h"

nestent nesttab[NESTCOD];
int nestdepth;
int nestmax;
uint32_t blkserctr;
uint32_t curblkser = 1;

int nestpush()
{
  nestdepth++;
  if (nestdepth > nestmax) nestmax = nestdepth;
  if (nestdepth < NESTCOD) {
    nesttab[nestdepth] = nestent{};
    return 1;
  }
  outstr("INTERNAL OVERFLOW - exceeded NESTCOD max of ");
  outint(NESTCOD);
  outstr("\n");
  local_checks_on = false;
  intovflcnt++;
  nestdepth = NESTCOD - 1;
  return 0;
}

// Gives the entry just pushed its kind and a fresh serial of its class.
void nestopen(int kind, int cls, labelrec *dolabel)
{
  nestent &e = nesttab[nestdepth];
  e.kind = (uint8_t)kind;
  e.dolabel = dolabel;
  blkserctr += 5;
  e.serial = blkserctr + (uint32_t)cls;
  e.ctname = ctname;
  curblkser = e.serial;
}

void nestpop()
{
  if (nestdepth <= 0) return;
  nestdepth--;
  curblkser = nesttab[nestdepth].serial;
}

bool nesttop(int kind) { return nestdepth > 0 && nesttab[nestdepth].kind == kind; }

// The label token at the scan position with the given use; false when the token is no label.
static bool uselabeltok(int use)
{
  gettok();
  if (tokkind != TT_INT) return false;
  if (local_checks_on) uselabel(getlabel(), use);
  return true;
}

void shdo()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  if (!local_checks_on) return;
  gettok();
  labelrec *label = nullptr;
  if (tokkind == TT_INT) {
    label = getlabel();
    uselabel(label, LBL_DO);
  }
  if (nestpush()) nestopen(label ? NEST_LABDO : NEST_DO, BLK_DO, label);
}

void shenddo(labelrec *label)
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC) || !local_checks_on) return;
  bool aos = dialect & 4;
  if (nesttop(NEST_DO) || (!aos && nesttop(NEST_LABDO) && label && nesttab[nestdepth].dolabel == label)) {
    flow_event(FLOW_EV_ENDDO, nullptr);
    nestpop();
  }
}

// The rest of the statement after the condition of IF or ELSE IF is the word THEN.
static bool thenfollows()
{
  int n = stmtlen - stmtpos;
  return n >= 4 && stmtbuf[stmtpos] == 'T' && stmtbuf[stmtpos + 1] == 'H' && stmtbuf[stmtpos + 2] == 'E' &&
         stmtbuf[stmtpos + 3] == 'N' && (n == 4 || !isnamechar(stmtbuf[stmtpos + 4]) || stmtflg[stmtpos + 4]);
}

static int shifcond(int kind)
{
  if (explpar(1)) return 0;
  skipparen();
  if (stmtpos < stmtlen && stmtbuf[stmtpos] >= '0' && stmtbuf[stmtpos] <= '9') {
    // Arithmetic IF: up to three branch labels.
    for (int i = 0; i < 3 && uselabeltok(LBL_BRANCH); i++) {
      gettok();
      if (tokchar != ',') break;
    }
    return 0;
  }
  if (!thenfollows()) {
    if (kind != SK_IF) return 0;
    if (local_checks_on && nestpush()) nestopen(NEST_LOGIF, BLK_IF, nullptr);
    return 1;
  }
  if (!local_checks_on) return 0;
  if (kind == SK_IF) {
    if (nestpush()) nestopen(NEST_IF, BLK_IF, nullptr);
  } else if (nesttop(NEST_IF) || nesttop(NEST_ELSEIF)) {
    const char *name = nesttab[nestdepth].ctname;
    nesttab[nestdepth].kind = NEST_ELSEIF;
    blkserctr += 5;
    nesttab[nestdepth].serial = blkserctr + BLK_IF;
    if (nestpush()) {
      nestopen(NEST_IF, BLK_IF, nullptr);
      nesttab[nestdepth].ctname = name;
    }
  }
  return 0;
}

int shif(int kind)
{
  if (kind != SK_ELSE && kind != SK_ENDIF && !stmtorder(SECT_EXEC, SECT_EXEC)) return 0;
  if (kind == SK_IF || kind == SK_ELSEIF) return shifcond(kind);
  if (!local_checks_on) return 0;
  if (kind == SK_ELSE && (nesttop(NEST_IF) || nesttop(NEST_ELSEIF))) {
    nesttab[nestdepth].kind = NEST_ELSE;
    blkserctr += 5;
    nesttab[nestdepth].serial = blkserctr + BLK_IF;
    curblkser = nesttab[nestdepth].serial;
  } else if (kind == SK_ENDIF && (nesttop(NEST_IF) || nesttop(NEST_ELSE))) {
    do nestpop();
    while (nesttop(NEST_ELSEIF));
  }
  return 0;
}

void poplogif()
{
  if (local_checks_on && nesttop(NEST_LOGIF)) nestpop();
}

void shgoto()
{
  if (!stmtorder(SECT_EXEC, SECT_EXEC)) return;
  if (uselabeltok(LBL_BRANCH)) return;
  if (tokchar != '(') return;
  // Computed GO TO: the labels of the list.
  while (uselabeltok(LBL_BRANCH)) {
    gettok();
    if (tokchar != ',') break;
  }
}

void shend(int endstmt)
{
  (void)endstmt;
  if (intf_state != INTF_NONE) {
    intfbodyend();
    return;
  }
  if (cur_unit && (cur_unit->attrs & SA_HASCONTAINS)) {
    cur_unit_kind = cur_unit->sclass;
    stmt_section = SECT_CONTAINS;
  }
  if (!stmtorder(SECT_END, SECT_END)) return;
  stmt_section = SECT_END;
  if (cur_unit && !(cur_unit->attrs & SA_HASCONTAINS)) cur_unit->lastline = (uint32_t)stmtline;
  if (unit_depth > 0) unit_depth--;
}
