// Test helper: runs statements through the classifier, the label routines and the construct
// stack the way the statement loop and the DO, IF, GO TO and FORMAT handlers use them, so that the
// label and order rules can be checked on short statement sequences.
#pragma once

#include "driver/driver.h"
#include "reader/reader.h"
#include "statements/statements.h"
#include "stmtfill.h"
#include "symbols/symbols.h"

inline int driveline;

inline void unitreset()
{
  if (!localpool) localpool = qcreate(0, "local");
  indexkey();
  nestdepth = 0;
  nesttab[0] = {};
  nesttab[0].kind = NEST_UNIT;
  nesttab[0].serial = 1;
  curblkser = 1;
  blkserctr = 0;
  stmtorderinit();
  local_checks_on = true;
  driveline = 0;
}

// A SUBROUTINE U open on a fresh first level, its statements in the executable section.
inline locsym *opensubroutine()
{
  clearlevels();
  scopelevel = 0;
  increase_scoping_level();
  locsym *u = loc_lookup("U", 1, LK_INSERT | LK_NOLENCHK, 0);
  u->sclass = SC_SUB;
  setlevelunit(u);
  stmt_section = SECT_EXEC;
  return u;
}

inline void pushblock(int kind, int cls, labelrec *dolabel = nullptr)
{
  nestdepth++;
  nesttab[nestdepth] = {};
  nesttab[nestdepth].kind = (uint8_t)kind;
  nesttab[nestdepth].dolabel = dolabel;
  blkserctr += 5;
  nesttab[nestdepth].serial = blkserctr + (uint32_t)cls;
  curblkser = nesttab[nestdepth].serial;
}

inline void popblock()
{
  nestdepth--;
  curblkser = nesttab[nestdepth].serial;
}

inline labelrec *readlabel()
{
  gettok();
  return tokkind == TT_INT ? getlabel() : nullptr;
}

// One statement: its label (digits or ""), its text; returns the statement's label record.
inline labelrec *drive(const char *label, const char *text)
{
  fillstmt(label, text, ++driveline);
  labelrec *lab = nullptr;
  if (*label) {
    gettok();
    lab = getlabel();
    stmtpos = stmtbody;
  }
  clrstmt();
  const stmtkey *row = findkey();
  if (lab && isstmt(SK_FORMAT)) uselabel(lab, LBL_FORMAT);
  else if (lab && !isstmt(SK_ENDIF)) uselabel(lab, LBL_DEFINED);
  switch (row ? row->kind : SK_NONE) {
  case SK_DO: {
    int save = stmtpos;
    labelrec *target = readlabel();
    if (target) {
      uselabel(target, LBL_DO);
      pushblock(NEST_LABDO, BLK_DO, target);
    } else {
      stmtpos = save;
      pushblock(NEST_DO, BLK_DO);
    }
    break;
  }
  case SK_ENDDO: popblock(); break;
  case SK_IF: pushblock(NEST_IF, BLK_IF); break;
  case SK_ENDIF: popblock(); break;
  case SK_GOTO: uselabel(readlabel(), LBL_BRANCH); break;
  default: break;
  }
  if (lab && isstmt(SK_ENDIF)) uselabel(lab, LBL_DEFINED);
  if (lab) dotermlab(lab);
  return lab;
}
